// The script stage driven frame by frame: set-up, batches, message pages at each text speed, the
// reader's clicks, auto and skip mode, read marks, waits and scene ends.
#include "tests/script/interpreter_fixture.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/sound_render.h"

namespace script_test {
namespace {

constexpr char kOnePage[] = R"(
act A
text: ナレ一
text: 　ミナ
text: 二行目の台詞
scene 1/0 next=A/2 jumps=0
  flag 100 1
  mes 0 0 0 1
  mes 1 7 1 2
  flag 101 1
scene 2/0 next=end
  end
)";

TEST_F(InterpreterTest, SetUpSceneStartAndBatchTrace) {
  Begin(kOnePage);
  std::vector<int32_t> trace;
  for (int i = 0; i < 6; ++i) {
    Frame();
    trace.push_back(Sub());
  }
  // Set-up, scene start, the batch up to the first page, then build, voice and typing.
  EXPECT_EQ(trace, (std::vector<int32_t>{50, 100, 110, 120, 150, 150}));
  EXPECT_EQ(App().SPTGetFlagValue(100), 1);
  EXPECT_EQ(App().Scenario().message_window.visible, 1);
  EXPECT_EQ(Line(0), "ナレ一");
  EXPECT_EQ(App().Scenario().backlog.GetCount(), 1);
}

TEST_F(InterpreterTest, TheMessageContextFollowsTheWindow) {
  Begin(kOnePage);
  Frame();
  CButtonManager& buttons = App().Ui().button_manager;
  EXPECT_STREQ(buttons.GetContextName(), "Message");
  EXPECT_TRUE(buttons.IsEnabled());
  App().ShowMessageWindow(false);
  EXPECT_FALSE(buttons.IsEnabled());
  App().ShowMessageWindow(true);
  EXPECT_TRUE(buttons.IsEnabled());
  // Another screen's context on top is not the window's to switch.
  buttons.Push("Popup");
  App().ShowMessageWindow(false);
  EXPECT_TRUE(buttons.IsEnabled());
  buttons.Pop();
  // Setting up again (after a choice) does not stack a second "Message" context.
  App().SetSubState(GAMESTAGE_SCRIPT, 0);
  Frame();
  EXPECT_EQ(buttons.GetContextCount(), 2u);
}

// Each text speed in its own process: the application object is one per process.
struct SpeedCase {
  int speed;
  int frames;  // frame count after the first frame that waits, less the typing start
};

class PageReveal : public InterpreterTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(PageReveal, TypesOneCharacterEverySpeedFrames) {
  const SpeedCase c = GetParam();
  Begin(kOnePage);
  App().Scenario().script_state.settings.text_speed = c.speed;
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_BUILD), 0);
  Frame();  // builds the page
  const uint32_t start = App().Scenario().message_window.typing_start;
  int shown_before = 0;
  while (Sub() != SCRIPT_PAGE_WAIT) {
    Frame();
    const int shown = App().Scenario().message_window.characters_shown;
    EXPECT_GE(shown, shown_before);
    shown_before = shown;
    ASSERT_LT(App().GetFrameCount() - start, 100u);
  }
  EXPECT_EQ(static_cast<int>(App().GetFrameCount() - start), c.frames);
  EXPECT_EQ(App().Scenario().message_window.page_complete, 1);
  EXPECT_EQ(App().Scenario().message_window.characters_shown, 3);
}

// "ナレ一" is three characters.
INSTANTIATE_TEST_SUITE_P(Speeds, PageReveal,
                         ::testing::Values(SpeedCase{0, 3}, SpeedCase{1, 4}, SpeedCase{3, 10}, SpeedCase{10, 31}),
                         [](const auto& param_info) { return "speed" + std::to_string(param_info.param.speed); });

}  // namespace
}  // namespace script_test

namespace script_test {
namespace {

constexpr uint32_t kInputSkip = 0x2000000;

constexpr char kWaits[] = R"(
act A
text: ナレ
scene 1/0
  wait 500
  flag 100 1
  wait -500
  flag 101 1
  wait 10
  flag 102 1
  wait 0
  flag 103 1
)";

TEST_F(InterpreterTest, TimedWaits) {
  Begin(kWaits);
  ASSERT_GE(FramesUntil(SCRIPT_TIMED_WAIT), 0);
  // 500 ms: 30 frames, not skippable; the batch goes on in the first frame past the deadline.
  const uint32_t deadline = App().Scenario().script_state.wait_deadline;
  const uint32_t started = App().GetFrameCount() - 1;
  EXPECT_EQ(deadline, started + 30);
  while (App().GetFrameCount() <= deadline) {
    Click();
    ASSERT_EQ(Sub(), SCRIPT_TIMED_WAIT) << App().GetFrameCount();
  }
  Frame();  // the frame whose counter is past the deadline
  EXPECT_EQ(Sub(), SCRIPT_BATCH);
  Frame();  // the next batch reaches the skippable wait
  EXPECT_EQ(App().SPTGetFlagValue(100), 1);
  ASSERT_EQ(Sub(), SCRIPT_TIMED_WAIT);
  Frame(kInputMouse0);
  EXPECT_EQ(Sub(), SCRIPT_TIMED_WAIT);
  Frame(0);  // released: cut short
  EXPECT_EQ(Sub(), SCRIPT_BATCH);
  Frame();
  EXPECT_EQ(App().SPTGetFlagValue(101), 1);
  // 10 ms is no frame: over in the next frame.
  ASSERT_EQ(Sub(), SCRIPT_TIMED_WAIT);
  Frame();
  EXPECT_EQ(Sub(), SCRIPT_BATCH);
  Frame();
  EXPECT_EQ(App().SPTGetFlagValue(102), 1);
  // 0 waits for the reader as at the end of a page.
  EXPECT_EQ(Sub(), SCRIPT_PAGE_WAIT);
  for (int i = 0; i < 200; ++i) Frame();
  EXPECT_EQ(Sub(), SCRIPT_PAGE_WAIT);
  Click();
  EXPECT_EQ(Sub(), SCRIPT_BATCH);
}

TEST_F(InterpreterTest, ClicksCompleteThenAdvancePagesAndHoldingStopsAuto) {
  Begin(kThreePages);
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_TYPING), 0);
  App().Scenario().script_state.auto_mode = true;
  App().Scenario().script_state.skip_mode = true;
  Frame(kInputMouse0);  // held while typing: both modes off
  EXPECT_FALSE(App().Scenario().script_state.auto_mode);
  EXPECT_FALSE(App().Scenario().script_state.skip_mode);
  EXPECT_EQ(App().Scenario().message_window.page_complete, 0);
  Frame(0);  // released: the page is complete at once
  EXPECT_EQ(App().Scenario().message_window.page_complete, 1);
  EXPECT_EQ(Sub(), SCRIPT_PAGE_WAIT);
  Frame();
  EXPECT_EQ(Sub(), SCRIPT_PAGE_WAIT);
  Click();  // the next page
  EXPECT_EQ(Sub(), SCRIPT_BATCH);
  Frame();
  EXPECT_EQ(Sub(), SCRIPT_PAGE_BUILD);
  Frame();
  EXPECT_EQ(Line(0), "に");
}

TEST_F(InterpreterTest, AutoModeAdvancesOneFrameAfterTheDeadline) {
  Begin(kThreePages);
  App().Scenario().script_state.settings.text_speed = 0;
  App().Scenario().script_state.settings.auto_wait = 20;
  App().Scenario().script_state.auto_mode = true;
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  const uint32_t deadline = App().Scenario().script_state.auto_deadline;
  EXPECT_EQ(deadline, App().GetFrameCount() - 1 + 20);
  while (App().GetFrameCount() <= deadline) {
    Frame();
    ASSERT_EQ(Sub(), SCRIPT_PAGE_WAIT);
  }
  Frame();
  EXPECT_EQ(Sub(), SCRIPT_BATCH);
}

TEST_F(InterpreterTest, SkipPassesReadPagesOnlyAndReadMarksGrow) {
  Begin(kThreePages);
  App().Scenario().script_state.settings.text_speed = 0;
  // First reading: every page is unread; skip mode stops at each.
  App().Scenario().script_state.skip_mode = true;
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_EQ(App().Scenario().message_window.page_read, 0);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Sub(), SCRIPT_PAGE_WAIT);
  EXPECT_EQ(App().Scenario().script_flags.GetReadMark(0), 1);
  App().Scenario().script_state.skip_mode = false;
  Click();
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_EQ(App().Scenario().script_flags.GetReadMark(0), 2);
  // The scene end marks the furthest position; the scene runs again (its successor is itself).
  Click();
  Click();
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_EQ(Line(0), "さん");
  Click();
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_EQ(App().Scenario().script_flags.GetReadMark(0), 4);
  EXPECT_EQ(Line(0), "いち");
  EXPECT_EQ(App().Scenario().message_window.page_read, 1);
  EXPECT_EQ(App().Scenario().message_window.text_colour, 0xF5E2D0);
  // Holding the skip key passes every read page without a click, back round to the first.
  std::vector<std::string> seen;
  for (int frames = 0; seen.size() < 3 || seen.back() != "いち"; ++frames) {
    Frame(kInputSkip);
    if (Sub() == SCRIPT_PAGE_VOICE && (seen.empty() || seen.back() != Line(0))) seen.push_back(Line(0));
    ASSERT_LT(frames, 60);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"に", "さん", "いち"}));
}

TEST_F(InterpreterTest, BacklogKeepsTheNewestHundredPages) {
  Begin(R"(
act A
text: ページ
scene 1/0
top:
  mes 0 0 0 1
  func 1 0 100 1 1
  func 0 0 100 0 -1
  comp 1 0 100 1 101
  goto -1 @top -1
  end
)");
  App().Scenario().script_state.settings.text_speed = 0;
  App().Scenario().script_state.settings.skip_unread = true;
  App().Scenario().script_state.skip_mode = true;
  ASSERT_GE(FramesUntil(SCRIPT_SCENE_END, 3000), 0);
  EXPECT_EQ(App().SPTGetFlagValue(100), 101);
  EXPECT_EQ(App().Scenario().backlog.GetCount(), 100);
}

TEST_F(InterpreterTest, GameWideFlagsGoToTheMaskedCells) {
  std::string source = "act A\ntext: x\nscene 1/0\n";
  for (int f = 0; f < 22; ++f) source += "  flag " + std::to_string(f) + " " + std::to_string(100 + f) + "\n";
  source += "  end\n";
  Begin(source);
  ASSERT_GE(FramesUntil(SCRIPT_SCENE_END), 0);
  for (int f = 0; f < 22; ++f) {
    const int32_t cell = App().Scenario().persistent_cells.Get(PersistentCells::kFlagBase + f);
    if (f < 20) {
      EXPECT_EQ(cell, 100 + f) << f;
    } else {
      EXPECT_EQ(App().SPTGetFlagValue(f), 100 + f) << f;
    }
  }
  // Cells beyond the flags' are untouched by flags 20 and 21.
  EXPECT_EQ(App().Scenario().persistent_cells.Get(PersistentCells::kFlagBase - 1), 0);
}

}  // namespace
}  // namespace script_test

namespace script_test {
namespace {

TEST_F(InterpreterTest, OptionNoticeShowsForSixtyFramesAndIsNotExtended) {
  Begin("act A\nscene 1/0\n  wait 0\n");
  App().StartOptionNotice();
  const uint32_t started = App().GetFrameCount();
  EXPECT_EQ(App().Scenario().message_window.option_notice, 1);
  Frame();
  App().StartOptionNotice();  // running: not extended
  while (App().GetFrameCount() <= started + 60) {
    Frame();
    ASSERT_EQ(App().Scenario().message_window.option_notice, 1) << App().GetFrameCount() - started;
  }
  Frame();
  EXPECT_EQ(App().Scenario().message_window.option_notice, 0);
  EXPECT_FALSE(App().StopOptionNotice());
}

}  // namespace
}  // namespace script_test

namespace script_test {
namespace {

// Speech pages of mina (character 1), voice 7: one plain, then two that advance by themselves.
constexpr char kVoicedPages[] = R"(
act A
text: 　ミナ
text: 台詞
scene 1/0 next=end
  mes 1 7 0 2
  flag 40 1
  mes 1 7 0 2
  flag 40 1
  mes 1 7 0 2
  wait 0
)";

void SwitchMinaVoice(CMorvane& app, bool off) {
  app.Scenario().settings.voice_off[CMorvane::GetVoiceSettingIndex(1)] = off ? 1 : 0;
}

TEST_F(InterpreterTest, AutoModeWaitsTheAutoWaitOnAPageWhoseVoiceIsSwitchedOff) {
  Begin(kVoicedPages);
  SwitchMinaVoice(App(), true);
  App().Scenario().script_state.settings.text_speed = 0;
  App().Scenario().script_state.settings.auto_wait = 20;
  App().Scenario().script_state.auto_mode = true;
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  const uint32_t deadline = App().Scenario().script_state.auto_deadline;
  while (App().GetFrameCount() <= deadline) {
    Frame();
    ASSERT_EQ(Sub(), SCRIPT_PAGE_WAIT);
  }
  Frame();
  EXPECT_EQ(Sub(), SCRIPT_BATCH);
  EXPECT_TRUE(Boxes().empty()) << "a voice switched off is not even opened";
}

TEST_F(InterpreterTest, ANoWaitPageWaitsForItsVoiceOnlyWhileThatVoiceIsOn) {
  h_.WriteInstallFile("CV01.FPK",
                      testing_support::ArchiveBytes(
                          {{"0007.ogg", testing_support::MakeOggTone(22050, 1, 11025, 440.0), fpk::Packing::kStored}}));
  Begin(kVoicedPages);
  App().Scenario().script_state.settings.text_speed = 0;
  App().Scenario().script_state.settings.stop_voice_on_page = false;
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  Click();
  // The second page advances by itself once its voice has played out.
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  ASSERT_EQ(App().SPTGetFlagValue(40), 1);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Sub(), SCRIPT_PAGE_WAIT);
  testing_support::RenderSound(&App().Sound().sound_device, 44100);
  Frame();
  EXPECT_EQ(Sub(), SCRIPT_BATCH);
  EXPECT_EQ(App().SPTGetFlagValue(40), 0);

  // The third page is mina's too, but her voice is switched off now: a page without voice, which
  // advances at once, whatever voice still sounds from before (skip mode speaks no new one).
  ASSERT_EQ(App().PlayVoice(1, 7), 0);
  SwitchMinaVoice(App(), true);
  App().Scenario().script_state.skip_mode = true;
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  ASSERT_TRUE(App().Sound().voice_channel.IsPlaying());
  Frame();
  EXPECT_EQ(Sub(), SCRIPT_BATCH);
  EXPECT_EQ(App().SPTGetFlagValue(40), 0);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace script_test
