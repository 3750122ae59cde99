// The choice screen on an assembled scenario: a choice picked by mouse, by keyboard and by timeout
// leads to its scene; what the bars, markers and the gauge show; quick save and quick load from the
// choice; a replay answers from the auto-choice list; the screen's own faults.
#include "platform/system/file.h"
#include "tests/script/interpreter_fixture.h"

namespace screens_test {
namespace {

struct ScreenPointXY {
  int32_t x, y;
};

// Scene A/1 asks; its destinations are A/5 jumps 0..2, each marking flag 100 with its number.
std::string ChoiceScenario(int timed_seconds) {
  return R"(
act A
text: 問い
text: 一つ目
text: 二つ目
text: 三つ目
scene 1/0 type=choice param=)" +
         std::to_string(timed_seconds) + R"( next=A/5 jumps=0,1,2
  mes 0 0 0 1
  mes 0 0 1 1
  mes 0 0 2 1
  mes 0 0 3 1
scene 5/0 next=end
  flag 100 1
  wait 100
scene 5/1 next=end
  flag 100 2
  wait 100
scene 5/2 next=end
  flag 100 3
  wait 100
)";
}

class ChoiceTest : public script_test::InterpreterTest {
 protected:
  void BeginChoice(int timed_seconds) {
    Begin(ChoiceScenario(timed_seconds));
    // The data set has no sound effects, whose absence each click would report in a box.
    App().Scenario().settings.effects_muted = 1;
    for (int n = 0; n < 20 && !(h_.Stage() == GAMESTAGE_SELECT && (ChoiceSub() == 100 || ChoiceSub() == 150)); ++n)
      Frame();
    ASSERT_EQ(h_.Stage(), GAMESTAGE_SELECT);
  }
  int32_t ChoiceSub() { return h_.SubState(GAMESTAGE_SELECT); }
  // The destination's mark once the script stage has run it (0 when none came).
  int32_t Destination(int limit = 30) {
    for (int n = 0; n < limit && App().SPTGetFlagValue(100) == 0; ++n) Frame();
    return App().SPTGetFlagValue(100);
  }
  void Press(uint32_t input) {
    Frame(input);
    Frame(0);
  }
  // The bank-1 sprite from the message chip or the choice sheet resting at (x, y), or null.
  const SpriteSlot* SpriteAt(int32_t texture, int32_t x, int32_t y) {
    for (int32_t i = 0; i < 400; ++i) {
      const SpriteSlot* s = App().GetSprite(1, i);
      if (s != nullptr && s->in_use != 0 && s->texture == texture && s->x == x && s->y == y) return s;
    }
    return nullptr;
  }
};

constexpr int32_t kChoiceSheet = 6;
constexpr int32_t kMessageChip = 5;

SpriteRect Marker(int32_t choice, int32_t chip) {
  return {292 + 26 * choice, 168 + 26 * chip, 318 + 26 * choice, 194 + 26 * chip};
}

TEST_F(ChoiceTest, AChoiceClickedWithTheMouseLeadsToItsScene) {
  BeginChoice(0);
  EXPECT_EQ(ChoiceSub(), 100);
  ASSERT_EQ(App().Scenario().choice_set.count, 3);
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), kSelectContextName);
  EXPECT_EQ(plat::Cp932ToUtf8Lenient(App().Ui().button_manager.FindButton(14).text.GetString()), "二つ目");
  h_.MouseMove(300, 230);  // the three-bar layout: bar 2 spans y 223..279
  Frame();
  Press(kInputMouse0);
  EXPECT_EQ(Destination(), 2);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_NE(std::string(App().Ui().button_manager.GetContextName()), kSelectContextName);
}

struct KeyCase {
  std::vector<uint32_t> keys;
  int32_t destination;
};

class ChoiceKeyTest : public ChoiceTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ChoiceKeyTest, TheKeyboardCursorWalksTheBarsAndThePageKeyPicks) {
  BeginChoice(0);
  for (uint32_t key : GetParam().keys) Press(key);
  Frame();  // the pointer reaches the bar
  Press(kInputMesPg);
  EXPECT_EQ(Destination(), GetParam().destination);
}

INSTANTIATE_TEST_SUITE_P(Keys, ChoiceKeyTest,
                         ::testing::Values(KeyCase{{INPUT_UP}, 3},  // up from no cursor: the last bar
                                           KeyCase{{INPUT_DOWN, INPUT_DOWN}, 2},
                                           // past the last bar: the first again
                                           KeyCase{{INPUT_DOWN, INPUT_DOWN, INPUT_DOWN, INPUT_DOWN}, 1}),
                         [](const ::testing::TestParamInfo<KeyCase>& param_info) {
                           return "ToDestination" + std::to_string(param_info.param.destination);
                         });

TEST_F(ChoiceTest, ATimedChoiceShowsOneBarLessAndTakesTheLastDestinationWhenTimeRunsOut) {
  BeginChoice(1);
  EXPECT_EQ(ChoiceSub(), 150);
  EXPECT_EQ(App().Scenario().choice_set.count, 2);
  EXPECT_EQ(App().Ui().button_manager.FindButton(15).id, -1);
  EXPECT_EQ(App().Ui().button_manager.FindButton(1).id, -1) << "no window function while the time runs";
  for (int n = 0; n < 50; ++n) Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SELECT);
  EXPECT_EQ(Destination(20), 3);
}

TEST_F(ChoiceTest, ATimedChoiceWithOnlyItsTimeoutHasNoBarForTheKeysAndStillEnds) {
  Begin(R"(
act A
text: 問い
scene 1/0 type=choice param=1 next=A/5 jumps=0
  mes 0 0 0 1
scene 5/0 next=end
  flag 100 1
  wait 100
)");
  for (int n = 0; n < 10 && ChoiceSub() != 150; ++n) Frame();
  ASSERT_EQ(ChoiceSub(), 150);
  EXPECT_EQ(App().Scenario().choice_set.count, 0);
  Press(INPUT_UP);
  Press(INPUT_DOWN);
  EXPECT_EQ(Destination(80), 1);
}

// Three bars use their own marker places; the marker of the bar under the pointer shows its hover
// chip, and its pressed chip while the button is held.
TEST_F(ChoiceTest, ThreeChoicesUseTheirOwnMarkerPlacesAndTheMarkersFollowThePointer) {
  BeginChoice(0);
  const ScreenPointXY kThree[3] = {{25, 179}, {25, 237}, {25, 295}};
  for (int32_t i = 0; i < 3; ++i) {
    const SpriteSlot* marker = SpriteAt(kChoiceSheet, kThree[i].x, kThree[i].y);
    ASSERT_NE(marker, nullptr) << "marker " << i;
    EXPECT_EQ(marker->source, Marker(i, 0)) << "marker " << i;
  }
  EXPECT_EQ(SpriteAt(kChoiceSheet, 25, 151), nullptr) << "the layout of other counts";
  // The keyboard's second point lies on the second bar of this layout.
  Press(INPUT_DOWN);
  Press(INPUT_DOWN);
  Frame();
  EXPECT_EQ(SpriteAt(kChoiceSheet, 25, 237)->source, Marker(1, 1));
  EXPECT_EQ(SpriteAt(kChoiceSheet, 25, 179)->source, Marker(0, 0));
  Frame(kInputMouse0);
  EXPECT_EQ(SpriteAt(kChoiceSheet, 25, 237)->source, Marker(1, 2));
  h_.MouseMove(300, 290);  // the third bar, the button still held
  Frame(kInputMouse0);
  EXPECT_EQ(SpriteAt(kChoiceSheet, 25, 237)->source, Marker(1, 0));
  EXPECT_EQ(SpriteAt(kChoiceSheet, 25, 295)->source, Marker(2, 2));
}

// An answer whose scene has been read before is offered in the read colour; the others in white.
TEST_F(ChoiceTest, AnAnswerChosenBeforeIsShownInTheReadColour) {
  BeginChoice(0);
  for (int32_t id = 13; id < 16; ++id) EXPECT_EQ(App().Ui().button_manager.FindButton(id).text_color, 0xFFFFFFu);
  h_.MouseMove(300, 230);
  Frame();
  Press(kInputMouse0);
  ASSERT_EQ(Destination(), 2);
  for (int n = 0; n < 30; ++n) Frame();  // to the end of the destination's scene

  ASSERT_TRUE(App().Scenario().script.Jump(0, 1, 0));
  App().SetStage(GAMESTAGE_SCRIPT);
  App().SetSubState(GAMESTAGE_SCRIPT, 0);
  for (int n = 0; n < 20 && ChoiceSub() != 100; ++n) Frame();
  ASSERT_EQ(ChoiceSub(), 100);
  EXPECT_EQ(App().Ui().button_manager.FindButton(13).text_color, 0xFFFFFFu);
  EXPECT_EQ(App().Ui().button_manager.FindButton(14).text_color, 0xF5E2D0u);
  EXPECT_EQ(App().Ui().button_manager.FindButton(15).text_color, 0xFFFFFFu);
}

// A timed choice of ten seconds: two bars with the markers of the other layout, and a gauge whose
// bar shortens from the left while the seconds and hundredths count down.
TEST_F(ChoiceTest, TheTimedGaugeShortensAndCountsDownTheSeconds) {
  BeginChoice(10);
  ASSERT_EQ(ChoiceSub(), 150);
  EXPECT_NE(SpriteAt(kChoiceSheet, 25, 151), nullptr);
  EXPECT_NE(SpriteAt(kChoiceSheet, 25, 209), nullptr);
  EXPECT_EQ(SpriteAt(kChoiceSheet, 25, 179), nullptr);
  const SpriteSlot* frame = SpriteAt(kMessageChip, 26, 113);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->source, (SpriteRect{0, 1070, 752, 1108}));

  const auto large = [](int32_t d) { return SpriteRect{754 + 27 * d, 1024, 781 + 27 * d, 1066}; };
  const auto small = [](int32_t d) { return SpriteRect{754 + 16 * d, 1066, 770 + 16 * d, 1088}; };
  constexpr SpriteRect kBlank = {1023, 1023, 1024, 1024};
  struct Moment {
    uint32_t after;  // frames since the screen was built
    int32_t bar;     // width of the bar
    SpriteRect digits[4];
  };
  const Moment moments[] = {
      {4, 596 * 620 / 600, {kBlank, large(9), small(9), small(3)}},    // 9.93 s
      {60, 540 * 620 / 600, {kBlank, large(9), small(0), small(0)}},   // 9.00 s
      {301, 299 * 620 / 600, {kBlank, large(4), small(9), small(8)}},  // 4.98 s
      {594, 6 * 620 / 600, {kBlank, large(0), small(1), small(0)}},    // 0.10 s
  };
  const uint32_t built = App().GetFrameCount();
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.after);
    while (App().GetFrameCount() - built < m.after) Frame();
    ASSERT_EQ(ChoiceSub(), 150);
    const SpriteSlot* bar = nullptr;
    for (int32_t i = 0; i < 400 && bar == nullptr; ++i) {
      const SpriteSlot* s = App().GetSprite(1, i);
      if (s->in_use != 0 && s->texture == kMessageChip && s->y == 119) bar = s;
    }
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->source, (SpriteRect{620 - m.bar, 1108, 620, 1134}));
    EXPECT_EQ(bar->x, 32 + 620 - m.bar) << "the right end stays";
    const ScreenPointXY places[4] = {{672, 105}, {697, 105}, {735, 124}, {750, 124}};
    for (int32_t i = 0; i < 4; ++i) {
      const SpriteSlot* digit = SpriteAt(kMessageChip, places[i].x, places[i].y);
      ASSERT_NE(digit, nullptr) << "digit " << i;
      EXPECT_EQ(digit->source, m.digits[i]) << "digit " << i;
    }
  }
}

// Quick save and quick load offered by the choice share the page's: the index moves only once the
// slot holds the save, so a save that fails leaves the last good one to load; a quick load brings
// back the game at the choice.
TEST_F(ChoiceTest, QuickSaveAndQuickLoadFromTheChoice) {
  BeginChoice(0);
  ASSERT_EQ(ChoiceSub(), 100);
  App().Scenario().settings.quick_save_unasked = 1;
  App().SPTSetFlagValue(300, 1);
  Press(INPUT_QSAVE);
  Frame();
  ASSERT_EQ(ChoiceSub(), 100);
  EXPECT_EQ(App().Scenario().settings.quick_save_index, 0);
  EXPECT_TRUE(App().Scenario().save_slot_summaries[90].used);

  // The next quick save cannot be put in place: the index stays on the save that holds.
  App().SPTSetFlagValue(300, 2);
  h_.ClearBoxes();
  plat::SetFileFaultHook([](plat::FileOp op, const char*, void*) { return op == plat::FileOp::kMove; }, nullptr);
  Press(INPUT_QSAVE);
  Frame();
  plat::SetFileFaultHook(nullptr, nullptr);
  EXPECT_EQ(Boxes().size(), 1u) << "the failure is reported";
  EXPECT_EQ(App().Scenario().settings.quick_save_index, 0);
  EXPECT_FALSE(App().Scenario().save_slot_summaries[91].used);
  EXPECT_EQ(ChoiceSub(), 100);

  // Quick load asks (the question is a box in this data set) and brings back the first save.
  h_.ClearBoxes();
  Press(INPUT_QLOAD);
  for (int n = 0; n < 20 && !(h_.Stage() == GAMESTAGE_SELECT && ChoiceSub() == 100); ++n) Frame();
  EXPECT_EQ(Boxes().size(), 1u) << "only the question";
  ASSERT_EQ(h_.Stage(), GAMESTAGE_SELECT);
  EXPECT_EQ(App().SPTGetFlagValue(300), 1);
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), kSelectContextName);
  // The loaded game goes on: its choice can be answered.
  h_.MouseMove(300, 290);
  Frame();
  Press(kInputMouse0);
  EXPECT_EQ(Destination(), 3);
}

TEST_F(ChoiceTest, AQuickLoadThatFailsSaysSoAndOpensTheTitle) {
  BeginChoice(0);
  // With no quick save at all, the key does nothing.
  App().Scenario().settings.quick_save_index = -1;
  h_.ClearBoxes();
  Press(INPUT_QLOAD);
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SELECT);
  EXPECT_EQ(ChoiceSub(), 100);
  EXPECT_TRUE(Boxes().empty());

  App().Scenario().settings.quick_save_index = 4;  // its slot holds nothing
  Press(INPUT_QLOAD);
  for (int n = 0; n < 30 && h_.Stage() != GAMESTAGE_TITLE; ++n) Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_TITLE);
  // The question, the save file's own complaint (no save was ever made), then the way out.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"よろしいですか？", "セーブデータ(gamesave.sav)が開けませんでした",
                                               "セーブデータが読み込めませんのでタイトルに戻ります"}));
}

TEST_F(ChoiceTest, AReplayAnswersFromTheAutoChoiceListWithoutShowingTheScreen) {
  Begin(ChoiceScenario(0));
  App().Scenario().script_state.replay = true;
  App().Scenario().script_flags.SetAutoChoice(0, 1);
  App().Scenario().script_flags.SetAutoChoice(1, 7);  // names no destination: the reader is asked
  EXPECT_EQ(Destination(), 2);
  EXPECT_EQ(App().Ui().button_manager.FindButton(13).id, -1);
  // The same choice again takes entry 1, which is out of range: the bars are shown.
  App().SPTSetFlagValue(100, 0);
  ASSERT_TRUE(App().Scenario().script.Jump(0, 1, 0));
  App().SetStage(GAMESTAGE_SCRIPT);
  App().SetSubState(GAMESTAGE_SCRIPT, 0);
  for (int n = 0; n < 20 && ChoiceSub() != 100; ++n) Frame();
  EXPECT_EQ(ChoiceSub(), 100);
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), kSelectContextName);
}

TEST_F(ChoiceTest, SavingIsRefusedDuringAReplay) {
  Begin(ChoiceScenario(0));
  App().Scenario().script_state.replay = true;
  for (int n = 0; n < 20 && ChoiceSub() != 100; ++n) Frame();
  ASSERT_EQ(ChoiceSub(), 100);
  App().Scenario().settings.right_click_function = 5;  // save/load
  Press(INPUT_MOUSE1);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SELECT);
  EXPECT_EQ(ChoiceSub(), 100);
}

}  // namespace
}  // namespace screens_test
