// The sample game's saves and settings as a person uses them: a save made during play and loaded
// from the title, and configuration changes that take effect and stay in the system data.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/data/save_slots.h"
#include "engine/script/script_state.h"
#include "tests/sample/game_driver.h"
#include "tests/support/build_dirs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"

namespace {

using sample_test::GameDriver;
using sample_test::Picture;
using testing_support::TempDir;

using namespace sample_test::at;
using sample_test::kConfigReady;
using sample_test::kMenuReady;
using sample_test::kSaveLoadReady;

constexpr int32_t kSlot0X = 200, kSlot0Y = 140;  // the first slot of the save/load page
constexpr int32_t kOkX = 617, kOkY = 573;        // the configuration's OK

std::vector<int32_t> Flags(const GameDriver& g) {
  std::vector<int32_t> flags;
  for (int32_t i = 0; i < kScriptFlagCount; ++i) flags.push_back(g.Flag(i));
  return flags;
}

TEST(SampleSaveLoad, ASaveMadeDuringPlayIsLoadedFromTheTitle) {
  TempDir dir;
  {
    GameDriver g(dir.File("saves"));
    ASSERT_TRUE(g.StartNewGame());
    // On the street after the date change: the calendar, the overslept flag and the music have moved.
    ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_SELECT; }, 20, "the first choice"));
    ASSERT_TRUE(g.RunUntilChoice());
    g.Click(400, 223);
    ASSERT_TRUE(g.ReadUntil([&] { return g.Scene() == "A/3/1" && g.PageWaits(); }, 20, "the street"));
    ASSERT_EQ(g.Flag(100), 1);
    ASSERT_TRUE(g.RestPointer());
    const Picture page = g.Frame();
    const std::vector<int32_t> flags = Flags(g);
    const int32_t music = g.App().Stages().stage_record.music;
    g.Shot("save-01-page");

    // Saved into the first slot through the system menu.
    g.Click(kMenuX, kMenuY);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SYSTEMMENU, kMenuReady, "the menu"));
    g.Click(kMenuSaveX, kMenuSaveY);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SAVELOAD, kSaveLoadReady, "the save screen"));
    ASSERT_TRUE(g.Run(20));
    const Picture empty_slots = g.Frame();
    g.Click(kSlot0X, kSlot0Y);
    ASSERT_TRUE(g.AnswerYes("the save question"));
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SAVELOAD, kSaveLoadReady, "the save screen after saving"));
    ASSERT_TRUE(g.RestPointer());
    g.Shot("save-02-saved");
    EXPECT_GT(g.Frame().Differs(empty_slots, 1, 95, 400, 184), 0.1) << "the saved slot looks empty";
    EXPECT_EQ(g.App().Scenario().settings.last_saved_slot, 0);
    g.Click(kBackX, kBackY);
    ASSERT_TRUE(g.RunUntil([&] { return g.PageWaits(); }, 300, "the page after saving"));

    // Played on to the timed choice, then back to the title.
    ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_SELECT; }, 20, "the timed choice"));
    ASSERT_TRUE(g.RunUntilChoice());
    g.Click(400, 165);  // the river
    ASSERT_TRUE(g.ReadUntil([&] { return g.Scene() == "A/5/0" && g.PageWaits(); }, 20, "the river"));
    EXPECT_NE(Flags(g), flags);
    ASSERT_TRUE(g.BackToTitle());

    // Loaded from the title: the scene, its page, the flags and the music come back.
    g.Click(kLoadX, kLoadY);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SAVELOAD, kSaveLoadReady, "the load screen"));
    ASSERT_TRUE(g.Run(20));
    g.Shot("save-03-load-screen");
    g.Click(kSlot0X, kSlot0Y);
    ASSERT_TRUE(g.AnswerYes("the load question"));
    const auto expect_saved_game = [&](const char* how) {
      SCOPED_TRACE(how);
      ASSERT_TRUE(g.RunUntilPageWaits());
      EXPECT_EQ(g.Scene(), "A/3/1");
      EXPECT_EQ(Flags(g), flags);
      EXPECT_EQ(g.App().Stages().stage_record.music, music);
      ASSERT_TRUE(g.RestPointer());
      g.Shot(std::string("save-") + how);
      // The text and the scene as saved; the text now in the colour of read text, and a
      // character's sway may stand at another phase.
      EXPECT_LT(g.Frame().LightDiffers(page, 20, 440, 335, 560), 0.02) << "the page's text is not the saved one";
      EXPECT_LT(g.Frame().Differs(page), 0.05) << "the page does not look like the saved one";
    };
    expect_saved_game("loaded");

    // Back to the title once more: "continue" loads the last save at once.
    ASSERT_TRUE(g.BackToTitle());
    g.Click(kContinueX, kContinueY);
    expect_saved_game("continued");
  }
  bool ok = false;
  const std::string dump = sample_test::SaveDump(dir.File("saves/") + kSaveFileName, &ok);
  ASSERT_TRUE(ok) << dump;
  EXPECT_NE(dump.find("record 0 slot 0\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("scene act 0 scene 3 jump 1"), std::string::npos) << dump;
  EXPECT_NE(dump.find(" 100=1"), std::string::npos) << dump;
}

// A quick save while another run of the game (here `morvane-tool play`) quick-saves in the same
// folder: each takes the quick-save slot after the newest one in the file, so neither overwrites
// the other's, and the rotation goes on over both.
TEST(SampleSaveLoad, QuickSavesOfTwoRunsInOneFolderTakeTurnsOverTheSlots) {
  TempDir dir;
  const std::string saves = dir.File("saves");
  const std::string input =
      dir.Write("quick-save.txt",
                "wait stage 3 110\n+0 click 566 327\nwait page within 900\n+5 key F3\n+40 click 336 197\n+100 end\n");
  GameDriver g(saves);
  ASSERT_TRUE(g.StartNewGame());
  ASSERT_TRUE(g.RunUntilPageWaits());
  // This run's saves are told apart from the other's by a flag the sample never sets.
  constexpr int32_t kMarkFlag = 900;
  const auto quick_save = [&](int32_t mark) {
    g.App().SPTSetFlagValue(kMarkFlag, mark);
    g.Key("F3");
    ASSERT_TRUE(g.AnswerYes("the quick save question"));
    ASSERT_TRUE(g.RunUntilPageWaits());
  };
  const auto other_run_quick_saves = [&] {
    int status = -1;
    const std::string said = testing_support::RunTool("play " + std::string(testing_support::BinaryDir()) +
                                                          "/sample --save-dir '" + saves + "' --input '" + input + "'",
                                                      &status, true);
    ASSERT_EQ(status, 0) << said;
  };
  const auto mark_in = [&](int32_t slot) {
    SaveSlotPayload payload;
    if (LoadSlotFromFile(saves, slot, &payload) != SlotFileResult::kOk) return -1;
    return payload.flags[kMarkFlag];
  };

  quick_save(1);
  other_run_quick_saves();
  quick_save(2);
  other_run_quick_saves();
  // 90: this run, 91: the other, 92: this run, 93: the other; none after.
  const int32_t expected[] = {1, 0, 2, 0, -1};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(mark_in(kQuickSaveFirstSlot + i), expected[i]) << "slot " << 90 + i;
  EXPECT_EQ(g.App().Scenario().settings.quick_save_index, 2);

  // Quick load brings back this run's own last quick save, not the other run's newer one.
  g.App().SPTSetFlagValue(kMarkFlag, 7);
  g.Key("F4");
  ASSERT_TRUE(g.AnswerYes("the quick load question"));
  ASSERT_TRUE(g.RunUntilPageWaits());
  EXPECT_EQ(g.Flag(kMarkFlag), 2);
}

// Frames the next page spends typing, from the click that turns to it until it is complete.
int64_t FramesTypingNextPage(GameDriver& g) {
  g.Click(300, 500);
  if (!g.Run(2)) return -1;
  int64_t typing = 0;
  const bool complete = g.RunUntil(
      [&] {
        typing += g.Stage() == GAMESTAGE_SCRIPT && g.SubState(GAMESTAGE_SCRIPT) == SCRIPT_PAGE_TYPING;
        return g.PageWaits();
      },
      1500, "the next page complete");
  return complete ? typing : -1;
}

// Drags nothing: a click on a slider's track puts its knob under the pointer.
bool ClickSlider(GameDriver& g, int32_t x, int32_t y) {
  g.Click(x, y);
  return g.Run(5);
}

TEST(SampleConfig, ChangesTakeEffectAndStayAndCancelPutsThemBack) {
  TempDir dir;
  double window_before = 0, window_after = 0;
  {
    GameDriver g(dir.File("saves"));
    ASSERT_TRUE(g.StartNewGame());
    // At the default speed (10 frames a character) the second page types for a while.
    const int64_t typed_slowly = FramesTypingNextPage(g);
    EXPECT_GT(typed_slowly, 100);
    ASSERT_TRUE(g.RestPointer());
    window_before = g.Frame().Brightness(20, 440, 360, 560);

    // The text speed slider moved to its right end ("at once"), kept with OK.
    g.Click(kConfigX, kConfigY);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_CONFIG, kConfigReady, "the configuration"));
    ASSERT_TRUE(ClickSlider(g, 742, 490));
    g.Shot("config-01-text-speed");
    EXPECT_EQ(g.App().Scenario().settings.text_speed, 0);
    // The graphics page: the window's opacity slider to its left end.
    g.Click(767, 32);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_CONFIG, 250, "the graphics page"));
    ASSERT_TRUE(ClickSlider(g, 464, 420));
    g.Shot("config-02-opacity");
    EXPECT_EQ(g.App().Scenario().settings.window_opacity, 0);
    g.Click(kOkX, kOkY);
    ASSERT_TRUE(g.RunUntil([&] { return g.PageWaits(); }, 300, "the page after the configuration"));
    ASSERT_TRUE(g.RestPointer());
    g.Shot("config-03-page-after");
    window_after = g.Frame().Brightness(20, 440, 360, 560);
    EXPECT_LE(FramesTypingNextPage(g), 1) << "the page still types at the old speed";

    // Changed again and cancelled: the setting stays as it was kept.
    g.Click(kConfigX, kConfigY);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_CONFIG, kConfigReady, "the configuration"));
    ASSERT_TRUE(ClickSlider(g, 464, 490));
    EXPECT_EQ(g.App().Scenario().settings.text_speed, 29);
    g.Click(kBackX, kBackY);
    ASSERT_TRUE(g.RunUntil([&] { return g.PageWaits(); }, 300, "the page after cancelling"));
    EXPECT_EQ(g.App().Scenario().settings.text_speed, 0);
    EXPECT_LE(FramesTypingNextPage(g), 1);
  }
  // A window drawn with no opacity lets the scene through: the window area changes.
  EXPECT_GT(std::abs(window_after - window_before), 10.0) << window_before << " -> " << window_after;
  bool ok = false;
  const std::string dump = sample_test::SaveDump(dir.File("saves/system.dat"), &ok);
  ASSERT_TRUE(ok) << dump;
  EXPECT_EQ(sample_test::DumpValue(dump, "text_speed"), "0") << dump;
  EXPECT_EQ(sample_test::DumpValue(dump, "window_opacity"), "0") << dump;
}

}  // namespace
