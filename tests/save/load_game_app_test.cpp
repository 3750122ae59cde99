// Loading a saved slot into the running game: a round trip with saving, the scene rebuilt after
// it, and slots that are damaged or name a scene that is not there, refused before anything of
// the running game changes.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/save/save_fixture.h"
#include "tests/script/interpreter_fixture.h"

namespace {

using V = std::vector<int32_t>;

// Picture ids: 0 a background, 1..4 characters.
constexpr char kPictureTable[] = "BG01.BMP\rA.KG\rB.KG\rC.KG\rD.KG\r";

// Characters placed in slots 0, 1, 2, the first taken off again and its slot refilled, so the
// drawing order (1, 2, 0) differs from the slot order; then two pages.
constexpr char kScene[] = R"(
act A
text: one
text: two
scene 1/0 next=end title="first"
  cg 0
  cg 3 5
  cg 1 1
  cg 2 2
  cgoff 3
  cg 4 6
  flag 700 7
  mes 0 0 0 1
  mes 0 0 1 1
  end
scene 2/0
  nop
)";

class LoadGameApp : public script_test::InterpreterTest {
 protected:
  void SetUp() override {
    auto members = testing_support::ScenarioMembers(kScene);
    testing_support::PutMember(&members, "charaid.tbl", script_test::kCharacterTable);
    testing_support::PutMember(&members, "bmp.tbl", kPictureTable);
    for (const char* table : {"se.tbl", "bgm.tbl", "movie.tbl"}) testing_support::PutMember(&members, table, "");
    h_.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));
    h_.WriteInstallFile("kg.fpk", testing_support::CharacterArchive({"A.KG", "B.KG", "C.KG", "D.KG"}));
    ASSERT_TRUE(h_.Start());
    App().Scenario().script_state.settings.text_speed = 0;
    App().InitNewGame();
    ASSERT_TRUE(App().Scenario().script.Jump(0, 1, 0));
    App().SetStage(GAMESTAGE_SCRIPT);
    App().SetSubState(GAMESTAGE_SCRIPT, 0);
    ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);  // the first page shows
    ASSERT_EQ(App().Scenario().script.GetPosition(), 8);
  }
  std::string Folder() { return App().Scenario().ini_config.save_folder; }
  V Ids() {
    const StageRecord& r = App().Stages().stage_record;
    return {r.character_ids[0], r.character_ids[1], r.character_ids[2]};
  }
  V Positions() {
    const StageRecord& r = App().Stages().stage_record;
    return {r.positions[0], r.positions[1], r.positions[2]};
  }
  V Order() {
    const StageRecord& r = App().Stages().stage_record;
    return {r.order[0], r.order[1], r.order[2]};
  }
  // Everything of the running game a refused load must leave alone.
  struct Running {
    V ids, positions, order;
    int32_t background, music, cut_in, position, scene;
    std::vector<int32_t> flags;
    bool operator==(const Running&) const = default;
  };
  Running Now() {
    const StageRecord& r = App().Stages().stage_record;
    const int32_t* f = App().Scenario().script_flags.Values();
    return {Ids(),
            Positions(),
            Order(),
            r.background,
            r.music,
            r.shown_cg,
            App().Scenario().script.GetPosition(),
            App().Scenario().script.GetCurrentSceneIndex(),
            std::vector<int32_t>(f, f + kFlagCount)};
  }
};

TEST_F(LoadGameApp, ASavedGameComesBackWithItsCharactersFlagsAndPage) {
  ASSERT_EQ(Ids(), (V{4, 1, 2}));
  ASSERT_EQ(Order(), (V{1, 2, 0}));
  App().SPTSetFlagValue(5, 11);
  App().SPTSetFlagValue(999, -9);
  App().Stages().stage_record.shown_cg = -1;
  ASSERT_TRUE(App().SaveGame(12, nullptr));

  // Play on: another page, other flags, other characters.
  Click();
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  App().SPTSetFlagValue(5, 22);
  App().SPTSetFlagValue(700, 1);
  App().SPTSetFlagValue(999, 4);
  App().ClearKG(1);

  App().ResetStageState();
  App().InitNewGame();
  ASSERT_EQ(App().SPTGetFlagValue(700), 0);
  ASSERT_TRUE(App().LoadGame(12));
  EXPECT_TRUE(h_.Boxes().empty());
  // The characters are placed again in the order they were placed, so the slots follow that order.
  EXPECT_EQ(Ids(), (V{1, 2, 4}));
  EXPECT_EQ(Positions(), (V{1, 2, 6}));
  EXPECT_EQ(Order(), (V{0, 1, 2}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(App().Scene().character_slots[i].used, 1);
  EXPECT_EQ(App().Stages().stage_record.background, 0);
  EXPECT_EQ(App().SPTGetFlagValue(700), 7);
  EXPECT_EQ(App().SPTGetFlagValue(999), -9);
  // Game-wide flags keep their running values.
  EXPECT_EQ(App().SPTGetFlagValue(5), 22);
  // The page that was showing is shown again.
  EXPECT_EQ(App().Scenario().script.GetPosition(), 7);

  ASSERT_TRUE(App().RestoreScene());
  EXPECT_EQ(App().Stages().stage_record.stage, GAMESTAGE_SCRIPT);
  EXPECT_EQ(App().GetStackedStage(0), GAMESTAGE_BOOT);
  EXPECT_EQ(App().Handoff().Switches(), (RenderSwitches{true, true, true, true, true, true}));
  App().SetSubState(GAMESTAGE_SCRIPT, SCRIPT_BATCH);
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_EQ(Line(0), "one");
  EXPECT_EQ(App().Scenario().script.GetPosition(), 8);
}

TEST_F(LoadGameApp, ADamagedSlotIsRefusedBeforeAnythingChangesAndHidesOnlyItself) {
  ASSERT_TRUE(App().SaveGame(12, nullptr));
  App().SPTSetFlagValue(700, 8);
  ASSERT_TRUE(App().SaveGame(13, nullptr));
  // The key of slot 13's record (the second in the file) spoilt: it unscrambles to nonsense.
  const std::string file = Folder() + "/gamesave.sav";
  std::string bytes = save_test::ReadBytes(file);
  bytes[kSaveRecordsOffset + kSaveRecordSize + kSavePayloadSize] ^= 0x5A;
  save_test::WriteBytes(file, bytes);

  App().SPTSetFlagValue(700, 9);
  App().ClearKG(2);
  const Running before = Now();
  EXPECT_FALSE(App().LoadGame(13));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"セーブデータ(gamesave.sav)が異常です"});
  h_.ClearBoxes();
  EXPECT_TRUE(Now() == before);

  // The other slot still loads and is still listed; the damaged one is not.
  ASSERT_TRUE(App().LoadGame(12));
  EXPECT_EQ(App().SPTGetFlagValue(700), 7);
  h_.AnswerBoxesWith(plat::kAnswerOk);
  App().ReadSaveSlots();
  h_.ClearBoxes();
  EXPECT_TRUE(App().Scenario().save_slot_summaries[12].used);
  EXPECT_FALSE(App().Scenario().save_slot_summaries[13].used);
}

TEST_F(LoadGameApp, ASlotWhoseSceneOrPageIsNotThereIsRefusedBeforeAnythingChanges) {
  const Running before = Now();
  SaveSlotPayload p = save_test::MarkedPayload(3);
  p.act = 0;
  p.scene = 77;  // no such scene
  p.jump = 0;
  p.position = 1;
  ASSERT_EQ(SaveSlotToFile(Folder(), 20, p), SlotFileResult::kOk);
  p.scene = 2;
  p.position = 5;  // the scene has one command
  ASSERT_EQ(SaveSlotToFile(Folder(), 21, p), SlotFileResult::kOk);

  EXPECT_FALSE(App().LoadGame(20));
  std::vector<std::string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "セーブデータ(gamesave.sav)が異常です");
  h_.ClearBoxes();
  EXPECT_TRUE(Now() == before);

  EXPECT_FALSE(App().LoadGame(21));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"セーブデータ(gamesave.sav)が異常です"});
  h_.ClearBoxes();
  EXPECT_TRUE(Now() == before);

  // The same slot pointing at the command after the last one loads (the scene's end).
  p.position = 2;
  ASSERT_EQ(SaveSlotToFile(Folder(), 21, p), SlotFileResult::kOk);
  EXPECT_TRUE(App().LoadGame(21));
  EXPECT_EQ(App().Scenario().script.GetPosition(), 1);
}

TEST_F(LoadGameApp, WithoutAFileOrTheSlotNothingIsLoaded) {
  const Running before = Now();
  EXPECT_FALSE(App().LoadGame(3));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"セーブデータ(gamesave.sav)が開けませんでした"});
  h_.ClearBoxes();
  ASSERT_TRUE(App().SaveGame(12, nullptr));
  const Running saved = Now();
  EXPECT_FALSE(App().LoadGame(5));
  EXPECT_FALSE(App().LoadGame(100));
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"セーブデータ(gamesave.sav)が異常です", "セーブデータ(gamesave.sav)が異常です"}));
  EXPECT_TRUE(Now() == saved);
  EXPECT_TRUE(before == saved);
}

// The save/load screen reached from a replayed scene may load a slot: the loaded game is no replay.
TEST_F(LoadGameApp, ASlotLoadedDuringAReplayIsTheReadersGameAgain) {
  ASSERT_TRUE(App().SaveGame(12, nullptr));
  App().Scenario().script_state.replay = true;
  EXPECT_FALSE(App().LoadGame(5));
  EXPECT_TRUE(App().Scenario().script_state.replay) << "a refused load changes nothing";
  h_.ClearBoxes();
  ASSERT_TRUE(App().LoadGame(12));
  EXPECT_FALSE(App().Scenario().script_state.replay);
}

TEST_F(LoadGameApp, ANewGameStartsFromTheGameWideFlagsOnly) {
  App().SPTSetFlagValue(7, 70);
  App().SPTSetFlagValue(500, 5);
  App().SPTSetFlagValue(21, 4);
  App().Stages().stage_record.music = 3;
  App().Scenario().script_flags.SetAutoChoice(0, 2);
  App().Scenario().script_state.auto_mode = true;
  App().InitNewGame();
  for (int f = 0; f < kFlagCount; ++f) {
    const int32_t expected = f == 7 ? 70 : f == 21 ? 9 : f == 22 ? 1 : 0;
    ASSERT_EQ(App().SPTGetFlagValue(f), expected) << f;
  }
  EXPECT_EQ(Ids(), (V{-1, -1, -1}));
  EXPECT_EQ(Order(), (V{-1, -1, -1}));
  EXPECT_EQ(App().Stages().stage_record.background, kBackgroundBlack);
  EXPECT_EQ(App().Stages().stage_record.music, -1);
  EXPECT_EQ(App().Scenario().script_flags.NextAutoChoice(), -1);
  EXPECT_FALSE(App().Scenario().script_state.auto_mode);
  EXPECT_EQ(App().Scenario().backlog.GetCount(), 0);
}

}  // namespace
