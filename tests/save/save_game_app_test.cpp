// Saving the running game and the system data writes of the script stage, on an assembled scenario
// through the frame harness.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>

#include "tests/save/save_fixture.h"
#include "tests/script/interpreter_fixture.h"

namespace {

using script_test::kThreePages;

class SaveGameApp : public script_test::InterpreterTest {
 protected:
  std::string Folder() { return App().Scenario().ini_config.save_folder; }
  int32_t ReadMarkOnDisk(int32_t scene) {
    const std::string file = save_test::ReadBytes(Folder() + "/system.dat");
    save_test::SystemState state = save_test::DefaultState();
    if (DecodeSystemData(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &state.settings, *state.cells) !=
        SystemDataStatus::kOk) {
      return -1;
    }
    return (*state.cells)[kCellReadMarks + scene].Get();
  }
};

TEST_F(SaveGameApp, SceneEndWritesTheReadMarksToTheSystemData) {
  Begin(kThreePages);
  App().Scenario().script_state.settings.text_speed = 0;
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_EQ(ReadMarkOnDisk(0), 0);  // the set-up wrote the file before any page
  for (int page = 0; page < 3; ++page) {
    Click();
    ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  }
  // The scene has ended once and started again: its read mark is on disk.
  EXPECT_EQ(App().Scenario().script_flags.GetReadMark(0), 4);
  EXPECT_EQ(ReadMarkOnDisk(0), 4);
}

TEST_F(SaveGameApp, SaveGameStoresTheRunningStateAndItsSummary) {
  Begin(kThreePages);
  App().Scenario().script_state.settings.text_speed = 0;
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  Click();
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);  // the second page is showing
  h_.SetDate(2026, 12, 14, 9, 41);
  App().SPTSetFlagValue(21, 5);
  App().SPTSetFlagValue(22, 12);
  App().SPTSetFlagValue(50, 77);
  App().SPTSetFlagValue(3, 1);
  App().SPTSetFlagValue(999, -9);
  StageRecord& r = App().Stages().stage_record;
  r.background = 120;
  r.character_ids[1] = 33;
  r.positions[1] = 2;
  r.order[0] = 1;
  r.music = 4;
  r.shown_cg = 7;
  const int32_t position = App().Scenario().script.GetPosition();
  const int32_t play_time = App().Scenario().settings.play_time;

  ASSERT_TRUE(App().SaveGame(42,
                             "\x83"
                             "e\x83X\x83g"));  // "テスト"
  EXPECT_TRUE(h_.Boxes().empty());
  SaveSlotPayload p;
  ASSERT_EQ(LoadSlotFromFile(Folder(), 42, &p), SlotFileResult::kOk);
  EXPECT_STREQ(p.title,
               "\x83"
               "e\x83X\x83g");
  EXPECT_EQ(p.saved_at.year, 2026);
  EXPECT_EQ(p.saved_at.hour, 9);
  EXPECT_EQ(p.saved_at.minute, 41);
  EXPECT_EQ(p.game_date, 512);
  EXPECT_GE(p.play_time, play_time);
  EXPECT_EQ(p.background, 120);
  EXPECT_EQ(p.character_kg[1], 33);
  EXPECT_EQ(p.character_position[1], 2);
  EXPECT_EQ(p.fill_order[0], 1);
  EXPECT_EQ(p.quick_save_number, -1);  // only quick saves are numbered
  EXPECT_EQ(p.reserved[1], -1);
  EXPECT_EQ(p.music, 4);
  EXPECT_EQ(p.cut_in, 7);
  EXPECT_EQ(p.act, 0);
  EXPECT_EQ(p.scene, 1);
  EXPECT_EQ(p.jump, 0);
  EXPECT_EQ(p.position, position);
  EXPECT_EQ(p.flags[3], 1);
  EXPECT_EQ(p.flags[999], -9);
  const SaveSlotSummary& summary = App().Scenario().save_slot_summaries[42];
  EXPECT_TRUE(summary.used);
  EXPECT_EQ(summary.game_date, 512);
  EXPECT_EQ(summary.flag50, 77);
  EXPECT_EQ(App().Scenario().settings.last_saved_slot, 42);

  // Without a title the scene's own is taken; the running game is not changed by saving.
  ASSERT_TRUE(App().SaveGame(7, nullptr));
  EXPECT_EQ(App().Scenario().script.GetPosition(), position);
  EXPECT_EQ(App().SPTGetFlagValue(50), 77);
  ASSERT_EQ(LoadSlotFromFile(Folder(), 7, &p), SlotFileResult::kOk);
  EXPECT_STREQ(p.title, App().Scenario().script.GetCurrentScene()->title);
  EXPECT_FALSE(App().SaveGame(100, nullptr));
  EXPECT_TRUE(h_.Boxes().empty());
}

TEST_F(SaveGameApp, AFileThatCannotBeUsedIsLeftAloneWithItsBox) {
  Begin(kThreePages);
  ASSERT_TRUE(App().SaveGame(1, "one"));
  std::string file = save_test::ReadBytes(Folder() + "/gamesave.sav");
  file[0] = 'X';
  save_test::WriteBytes(Folder() + "/gamesave.sav", file);
  EXPECT_FALSE(App().SaveGame(2, "two"));
  ASSERT_EQ(h_.Boxes().size(), 1u);
  const std::string refused =
      "セーブデータ(gamesave.sav)が開けませんでした\nファイル: " + plat::MapPath((Folder() + "/gamesave.sav").c_str()) +
      "\n理由: セーブデータの見出しが正しくありません";
  EXPECT_EQ(h_.Boxes()[0].text, testing_support::Sjis(refused.c_str()));
  EXPECT_EQ(save_test::ReadBytes(Folder() + "/gamesave.sav"), file);
  EXPECT_FALSE(App().Scenario().save_slot_summaries[2].used);
  EXPECT_EQ(App().Scenario().settings.last_saved_slot, 1);

  // A write that fails keeps the old file whole and shows the other box.
  file[0] = 'Q';
  save_test::WriteBytes(Folder() + "/gamesave.sav", file);
  h_.ClearBoxes();
  {
    save_test::FaultHook hook([](plat::FileOp op, int64_t, const std::string&) { return op == plat::FileOp::kWrite; });
    EXPECT_FALSE(App().SaveGame(2, "two"));
  }
  ASSERT_EQ(h_.Boxes().size(), 1u);
  // Followed by the file and the reason (none from the system for the hook's failure).
  const std::string told = "セーブデータ(gamesave.sav)の書き出しに失敗しました\nファイル: " +
                           plat::MapPath((Folder() + "/gamesave.sav").c_str()) + "\n理由: 不明";
  EXPECT_EQ(h_.Boxes()[0].text, testing_support::Sjis(told.c_str()));
  EXPECT_EQ(save_test::ReadBytes(Folder() + "/gamesave.sav"), file);
  EXPECT_FALSE(App().Scenario().save_slot_summaries[2].used);
}

// A "gamesave.sav" that holds nothing a save can be read from (no byte, or zeros alone, as a crash
// of the system may leave it) blocks no save: the slot save and the quick save are made in a new
// file, the old one kept under the name the box gives, with why. A save that fails after all puts
// it back.
TEST_F(SaveGameApp, AFileThatHoldsNothingIsSetAsideAndTheSaveMadeWithItsBox) {
  Begin(kThreePages);
  const std::string file = Folder() + "/gamesave.sav";
  const std::string shown = plat::MapPath(file.c_str());
  const struct {
    const char* what;
    std::string bytes;
    const char* why;
  } rows[] = {
      {"no byte", "", "空のファイルです"},
      {"zeros over a whole file's length", std::string(212 + 3 * 4148, '\0'), "中身がすべて0です"},
      {"zeros shorter than a header", std::string(100, '\0'), "中身がすべて0です"},
  };
  int set_aside = 0;
  for (const auto& row : rows) {
    for (const bool quick : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (quick ? ", a quick save" : ", a slot save"));
      save_test::WriteBytes(file, row.bytes);
      h_.ClearBoxes();
      ASSERT_TRUE(quick ? App().QuickSave() : App().SaveGame(5, "five"));
      const std::string name = "gamesave.sav." + std::to_string(++set_aside);
      ASSERT_EQ(h_.Boxes().size(), 1u);
      const std::string told = "セーブデータ(gamesave.sav)が異常です\nファイル: " + shown + "\n理由: " + row.why +
                               "\nこのファイルは " + name + " として残し、新しいファイルに保存しました";
      EXPECT_EQ(h_.Boxes()[0].text, testing_support::Sjis(told.c_str()));
      EXPECT_EQ(save_test::ReadBytes(Folder() + "/" + name), row.bytes);
      const int32_t slot = quick ? kQuickSaveFirstSlot + App().Scenario().settings.quick_save_index : 5;
      SaveSlotPayload p;
      EXPECT_EQ(LoadSlotFromFile(Folder(), slot, &p), SlotFileResult::kOk);
      EXPECT_TRUE(App().Scenario().save_slot_summaries[slot].used);
      // The next save goes into the new file, with no box.
      h_.ClearBoxes();
      EXPECT_TRUE(App().SaveGame(6, "six"));
      EXPECT_TRUE(h_.Boxes().empty());
      EXPECT_EQ(LoadSlotFromFile(Folder(), slot, &p), SlotFileResult::kOk);
    }
  }

  save_test::WriteBytes(file, "");
  h_.ClearBoxes();
  {
    save_test::FaultHook hook([](plat::FileOp op, int64_t, const std::string&) { return op == plat::FileOp::kWrite; });
    EXPECT_FALSE(App().SaveGame(7, "seven"));
  }
  ASSERT_EQ(h_.Boxes().size(), 1u);
  EXPECT_NE(h_.Boxes()[0].text.find(testing_support::Sjis("書き出しに失敗しました")), std::string::npos);
  struct stat st;
  ASSERT_EQ(::lstat(file.c_str(), &st), 0) << "the file was not put back";
  EXPECT_EQ(st.st_size, 0);
  EXPECT_NE(::lstat((file + "." + std::to_string(set_aside + 1)).c_str(), &st), 0);

  // A file that cannot be moved aside stays where it is, and the save is refused saying why.
  h_.ClearBoxes();
  {
    save_test::FaultHook hook(
        [](plat::FileOp op, int64_t, const std::string&) { return op == plat::FileOp::kMoveAway; });
    EXPECT_FALSE(App().SaveGame(7, "seven"));
  }
  ASSERT_EQ(h_.Boxes().size(), 1u);
  EXPECT_NE(h_.Boxes()[0].text.find(testing_support::Sjis("書き出しに失敗しました")), std::string::npos);
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_NE(::lstat((file + "." + std::to_string(set_aside + 1)).c_str(), &st), 0);
}

// Every file the game writes, when the system refuses the write (here the file-size limit of a
// shell's `ulimit -f`, the error a full disk gives in the same way): the box says the file could
// not be written, names it and gives the system's reason, never a read or damage text.
TEST_F(SaveGameApp, AWriteThatFailsSaysItCouldNotWriteWithTheFileAndTheReason) {
  Begin(kThreePages);
  ASSERT_TRUE(App().SaveGame(1, "one"));
  ASSERT_TRUE(App().QuickSave());
  struct Row {
    const char* what;
    std::function<bool(CMorvane&)> write;
    const char* file;
    const char* told;  // UTF-8
  };
  const Row rows[] = {
      {"a save slot", [](CMorvane& app) { return app.SaveGame(2, "two"); }, "gamesave.sav",
       "セーブデータ(gamesave.sav)の書き出しに失敗しました"},
      {"a quick save", [](CMorvane& app) { return app.QuickSave(); }, "gamesave.sav",
       "セーブデータ(gamesave.sav)の書き出しに失敗しました"},
      {"the system data (settings, marks)", [](CMorvane& app) { return app.SaveSysSave(nullptr); }, "system.dat",
       "SystemDataの書き出しに失敗しました"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = Folder() + "/" + row.file;
    const std::string before = save_test::ReadBytes(path);
    h_.ClearBoxes();
    bool written;
    {
      struct rlimit old_limit;
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
      void (*old_handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = old_limit;
      limit.rlim_cur = 0;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
      written = row.write(App());
      ::setrlimit(RLIMIT_FSIZE, &old_limit);
      ::signal(SIGXFSZ, old_handler);
    }
    EXPECT_FALSE(written);
    ASSERT_EQ(h_.Boxes().size(), 1u);
    const std::string told =
        std::string(row.told) + "\nファイル: " + plat::MapPath(path.c_str()) + "\n理由: ファイルが大きすぎます";
    EXPECT_EQ(h_.Boxes()[0].text, testing_support::Sjis(told.c_str()));
    EXPECT_EQ(save_test::ReadBytes(path), before) << "the old file is kept";
  }
}

// A read error after the first piece of the file is a failure of the whole read: the save is refused
// with its box and the file keeps every slot, and a load is refused the same way rather than taking
// a record that was never read for an empty one.
TEST_F(SaveGameApp, AReadErrorPartWayRefusesSavingAndLoadingAndKeepsTheFile) {
  Begin(kThreePages);
  for (int32_t slot : {1, 2, 3}) ASSERT_TRUE(App().SaveGame(slot, nullptr));
  const std::string file = save_test::ReadBytes(Folder() + "/gamesave.sav");
  ASSERT_GT(file.size(), 2 * 4096u) << "slot 3 lies past the first piece read";
  const std::string told =
      "セーブデータ(gamesave.sav)が開けませんでした\nファイル: " + plat::MapPath((Folder() + "/gamesave.sav").c_str()) +
      "\n理由: ディスクの読み書きに失敗しました";
  const std::string cannot_open = testing_support::Sjis(told.c_str());
  const int32_t position = App().Scenario().script.GetPosition();
  int reads = 0;
  {
    save_test::FaultHook hook(
        [&reads](plat::FileOp op, int64_t, const std::string&) { return op == plat::FileOp::kRead && ++reads > 1; });
    EXPECT_FALSE(App().SaveGame(4, nullptr));
    ASSERT_EQ(h_.Boxes().size(), 1u);
    EXPECT_EQ(h_.Boxes()[0].text, cannot_open);
    reads = 0;
    App().SPTSetFlagValue(150, 5);
    EXPECT_FALSE(App().LoadGame(3));
    ASSERT_EQ(h_.Boxes().size(), 2u);
    EXPECT_EQ(h_.Boxes()[1].text, cannot_open);
  }
  EXPECT_GT(reads, 1) << "the read went past its first piece";
  EXPECT_EQ(save_test::ReadBytes(Folder() + "/gamesave.sav"), file);
  EXPECT_FALSE(App().Scenario().save_slot_summaries[4].used);
  EXPECT_EQ(App().SPTGetFlagValue(150), 5);
  EXPECT_EQ(App().Scenario().script.GetPosition(), position);
  SaveSlotPayload p;
  for (int32_t slot : {1, 2, 3}) EXPECT_EQ(LoadSlotFromFile(Folder(), slot, &p), SlotFileResult::kOk) << slot;
}

}  // namespace

namespace {

// Scripts may put anything into the date flags; the date of the slot wraps as the summary's does.
TEST_F(SaveGameApp, TheDateOfAnyMonthAndDayFlagsWrapsInsteadOfOverflowing) {
  Begin(kThreePages);
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  struct Case {
    int32_t month, day;
  } cases[] = {{9, 1}, {INT32_MAX, 7}, {INT32_MIN, -1}, {-30000000, INT32_MIN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month);
    App().SPTSetFlagValue(21, c.month);
    App().SPTSetFlagValue(22, c.day);
    ASSERT_TRUE(App().SaveGame(3, nullptr));
    const int32_t expected = static_cast<int32_t>(static_cast<uint32_t>(c.month) * 100u + static_cast<uint32_t>(c.day));
    SaveSlotPayload p;
    ASSERT_EQ(LoadSlotFromFile(Folder(), 3, &p), SlotFileResult::kOk);
    EXPECT_EQ(p.game_date, expected);
    EXPECT_EQ(App().Scenario().save_slot_summaries[3].game_date, expected);
  }
}

}  // namespace
