// The application object's system data and slot listing, driven through the frame harness: the
// start-up load and write, recovery with its box, the write at exit, and the slot operations.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <type_traits>

#include "tests/save/save_fixture.h"
#include "tests/support/frame_harness.h"

namespace {

using save_test::ReadBytes;
using testing_support::FrameHarness;
using testing_support::Sjis;

std::string SaveFolder(const FrameHarness& h) {
  const std::string folder = h.DataHome() + "/HOLLYWICK/TOBIRUNA";
  std::filesystem::create_directories(folder);
  return folder;
}

// A system.dat image of MarkedState(mark).
std::string MarkedFile(int32_t mark) {
  save_test::SystemState state = save_test::MarkedState(mark);
  const std::vector<uint8_t> bytes = EncodeSystemData(state.settings, *state.cells, 0, 0x1000 + mark);
  return std::string(bytes.begin(), bytes.end());
}

int32_t MarkOfFile(const std::string& bytes) {
  save_test::SystemState state = save_test::DefaultState();
  if (DecodeSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &state.settings, *state.cells) !=
      SystemDataStatus::kOk) {
    return -2;
  }
  return save_test::MarkOf(state);
}

TEST(SystemSaveApp, FirstStartWritesDefaultsAtOnce) {
  FrameHarness h;
  const std::string folder = SaveFolder(h);
  ASSERT_TRUE(h.Start());
  EXPECT_TRUE(h.Boxes().empty());
  ASSERT_EQ(std::filesystem::path(h.App().Scenario().ini_config.save_folder), std::filesystem::path(folder));
  const std::string file = ReadBytes(folder + "/system.dat");
  ASSERT_EQ(file.size(), 18856u);
  EXPECT_EQ(MarkOfFile(file), -1);
  const SettingsBlock& s = h.App().Scenario().settings;
  EXPECT_EQ(s.music_volume, 75);
  EXPECT_EQ(s.last_saved_slot, -1);
  EXPECT_NE(s.user_name[0], 0);  // the user's name is filled in
  // No backup of defaults replaces anything: there was nothing to keep.
  EXPECT_FALSE(std::filesystem::exists(folder + "/system.da0"));
}

TEST(SystemSaveApp, StartUpLoadsAndWritesBackTheSameState) {
  FrameHarness h;
  const std::string folder = SaveFolder(h);
  save_test::WriteBytes(folder + "/system.dat", MarkedFile(21));
  ASSERT_TRUE(h.Start());
  EXPECT_TRUE(h.Boxes().empty());
  EXPECT_EQ(h.App().Scenario().settings.play_time, 1021);
  EXPECT_EQ(h.App().Scenario().persistent_cells.Get(kCellGlobalFlags + 19), 63);
  EXPECT_EQ(h.App().SPTGetFlagValue(19), 63);
  EXPECT_EQ(h.App().Scenario().script_flags.Values()[19], 63);  // the flag array holds it too
  EXPECT_EQ(h.App().Scenario().script_state.settings.text_speed, 21);
  EXPECT_EQ(MarkOfFile(ReadBytes(folder + "/system.dat")), 21);
  EXPECT_EQ(MarkOfFile(ReadBytes(folder + "/system.da0")), 21);  // the loaded file, as backup 0
  EXPECT_EQ(MarkOfFile(ReadBytes(folder + "/system.da_")), 21);
}

TEST(SystemSaveApp, DamagedFileShowsItsBoxAndTheNewestGoodBackupIsTaken) {
  FrameHarness h;
  const std::string folder = SaveFolder(h);
  save_test::WriteBytes(folder + "/system.dat", std::string(18856, 'x'));
  save_test::WriteBytes(folder + "/system.da_", "broken");
  save_test::WriteBytes(folder + "/system.da0", MarkedFile(8));
  save_test::WriteBytes(folder + "/system.da1", MarkedFile(7));
  ASSERT_TRUE(h.Start());
  ASSERT_EQ(h.Boxes().size(), 1u);
  EXPECT_EQ(h.Boxes()[0].text, Sjis("SystemDataが破損しています"));
  EXPECT_EQ(h.Boxes()[0].caption, Sjis("システムエラー"));
  EXPECT_EQ(h.App().Scenario().settings.play_time, 1008);
  // Written back at once: the recovered state is current, the damaged file is kept as backup 0
  // and every good backup is still there.
  EXPECT_EQ(MarkOfFile(ReadBytes(folder + "/system.dat")), 8);
  EXPECT_EQ(ReadBytes(folder + "/system.da0"), std::string(18856, 'x'));
  EXPECT_EQ(MarkOfFile(ReadBytes(folder + "/system.da1")), 8);
  EXPECT_EQ(MarkOfFile(ReadBytes(folder + "/system.da2")), 7);
  EXPECT_EQ(MarkOfFile(ReadBytes(folder + "/system.da_")), 8);
}

TEST(SystemSaveApp, ExitWritesThePlayTimeAndAFailedWriteShowsItsBox) {
  FrameHarness h;
  const std::string folder = SaveFolder(h);
  h.SetClock(50000);
  save_test::WriteBytes(folder + "/system.dat", MarkedFile(3));
  ASSERT_TRUE(h.Start());
  h.App().Scenario().settings.text_speed = 0;
  h.App().Scenario().persistent_cells.Set(kCellEndingMarks + 5, 1);
  h.AdvanceClock(61500);
  h.App().Exit();
  save_test::SystemState state = save_test::DefaultState();
  const std::string file = ReadBytes(folder + "/system.dat");
  ASSERT_EQ(DecodeSystemData(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &state.settings, *state.cells),
            SystemDataStatus::kOk);
  EXPECT_EQ(state.settings.play_time, 1003 + 61);  // whole seconds since the start
  EXPECT_EQ(state.settings.text_speed, 0);
  EXPECT_EQ((*state.cells)[kCellEndingMarks + 5].Get(), 1);
  EXPECT_EQ(h.App().Scenario().settings.play_time, 1003);  // the live total does not advance

  h.ClearBoxes();
  {
    save_test::FaultHook hook([](plat::FileOp op, int64_t, const std::string&) { return op == plat::FileOp::kFlush; });
    EXPECT_FALSE(h.App().SaveSysSave(nullptr));
  }
  ASSERT_EQ(h.Boxes().size(), 1u);
  // The file and the reason follow (none from the system for the hook's failure).
  const std::string told =
      "SystemDataの書き出しに失敗しました\nファイル: " + plat::MapPath((folder + "/system.dat").c_str()) +
      "\n理由: 不明";
  EXPECT_EQ(h.Boxes()[0].text, Sjis(told.c_str()));
  EXPECT_EQ(ReadBytes(folder + "/system.dat"), file);
}

// The last good copy that cannot be written at start-up is told as every save file is: its box
// names "system.da_" and the reason, and the game goes on with the state loaded.
TEST(SystemSaveApp, ALastGoodCopyThatCannotBeWrittenShowsItsBox) {
  FrameHarness h;
  const std::string folder = SaveFolder(h);
  save_test::WriteBytes(folder + "/system.dat", MarkedFile(5));
  static std::string last_good;
  last_good = plat::MapPath((folder + "/system.da_").c_str());
  plat::SetFileFaultHook(
      [](plat::FileOp op, const char* path, void*) { return op == plat::FileOp::kMove && last_good == path; }, nullptr);
  const bool started = h.Start();
  plat::SetFileFaultHook(nullptr, nullptr);
  ASSERT_TRUE(started);
  ASSERT_EQ(h.Boxes().size(), 1u);
  const std::string told = "SystemDataの書き出しに失敗しました\nファイル: " + last_good + "\n理由: 不明";
  EXPECT_EQ(h.Boxes()[0].text, Sjis(told.c_str()));
  EXPECT_EQ(h.App().Scenario().settings.play_time, 1005);
  EXPECT_FALSE(std::filesystem::exists(folder + "/system.da_"));
  h.App().GetMainWnd().DestroyWindow();
  h.App().CApp::ExitInstance();
}

// A system.dat that cannot be read is told at start-up with the file and the system's reason, and
// its content is never lost.
TEST(SystemSaveApp, AFileThatCannotBeReadIsToldWithItsNameAndTheReason) {
  static const struct {
    const char* name;
    int64_t fail_at;
    int error_number;
    const char* told;
    const char* reason;
  } rows[] = {
      {"no read permission", -1, EACCES,
       "SystemData(system.dat)"
       "が読み込めません\nこのファイルは書き換えずに残します\nファイルの読み取り権限を確かめてください",
       "アクセスが許可されていません"},
      {"EIO part-way", 4096, EIO, "SystemDataの読み込みが失敗しました", "ディスクの読み書きに失敗しました"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FrameHarness h;
    const std::string folder = SaveFolder(h);
    const std::string file = MarkedFile(3);
    save_test::WriteBytes(folder + "/system.dat", file);
    static const std::remove_reference_t<decltype(row)>* current;
    current = &row;
    plat::SetReadFailureHook(
        [](const char* path, int64_t* fail_at, int* error_number, void*) {
          if (std::string(path).find("/system.dat") == std::string::npos) return false;
          *fail_at = current->fail_at;
          *error_number = current->error_number;
          return true;
        },
        nullptr);
    const bool started = h.Start();
    plat::SetReadFailureHook(nullptr, nullptr);
    ASSERT_TRUE(started);
    ASSERT_FALSE(h.Boxes().empty());
    const std::string named = "\nファイル: " + plat::MapPath((folder + "/system.dat").c_str()) + "\n理由: ";
    EXPECT_EQ(h.Boxes()[0].text, Sjis((row.told + named + row.reason).c_str()));
    // A file that cannot be opened is left where it is; one read in part is kept as the first backup.
    EXPECT_EQ(ReadBytes(folder + (row.fail_at < 0 ? "/system.dat" : "/system.da0")), file);
    h.App().GetMainWnd().DestroyWindow();
    h.App().CApp::ExitInstance();
  }
}

TEST(SystemSaveApp, SlotListingShowsDamageButKeepsTheSoundSlots) {
  FrameHarness h;
  const std::string folder = SaveFolder(h);
  ASSERT_EQ(SaveSlotToFile(folder, 3, save_test::MarkedPayload(3)), SlotFileResult::kOk);
  ASSERT_EQ(SaveSlotToFile(folder, 4, save_test::MarkedPayload(4)), SlotFileResult::kOk);
  ASSERT_TRUE(h.Start());
  EXPECT_TRUE(h.App().ReadSaveSlots());
  for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
    EXPECT_EQ(h.App().Scenario().save_slot_summaries[slot].used, slot == 3 || slot == 4) << slot;
  }

  std::string file = ReadBytes(folder + "/gamesave.sav");
  file[212] ^= 0x40;  // record 0 (slot 3)
  save_test::WriteBytes(folder + "/gamesave.sav", file);
  h.ClearBoxes();
  EXPECT_FALSE(h.App().ReadSaveSlots());
  ASSERT_EQ(h.Boxes().size(), 1u);
  EXPECT_EQ(h.Boxes()[0].text, Sjis("セーブデータ(gamesave.sav)が異常です"));
  EXPECT_FALSE(h.App().Scenario().save_slot_summaries[3].used);
  EXPECT_TRUE(h.App().Scenario().save_slot_summaries[4].used);
  EXPECT_STREQ(h.App().Scenario().save_slot_summaries[4].title, "slot title 4");

  SettingsBlock& s = h.App().Scenario().settings;
  s.last_saved_slot = 4;
  s.quick_save_index = 2;
  s.save_load_page = 6;
  h.App().DeleteSaveFile();
  EXPECT_FALSE(std::filesystem::exists(folder + "/gamesave.sav"));
  EXPECT_EQ(s.last_saved_slot, -1);
  EXPECT_EQ(s.quick_save_index, -1);
  EXPECT_EQ(s.save_load_page, 0);
  h.ClearBoxes();
  EXPECT_FALSE(h.App().ReadSaveSlots());  // no file: every slot empty, nothing shown
  EXPECT_TRUE(h.Boxes().empty());
  EXPECT_FALSE(h.App().Scenario().save_slot_summaries[4].used);
}

}  // namespace

// A player who deletes "system.dat" starts afresh, though good backups lie beside it; they stay
// as they were, and the next save rotates them as usual.
TEST(SystemSaveApp, AMissingFileStartsFromTheDefaultsWithoutABox) {
  FrameHarness h;
  const std::string folder = SaveFolder(h);
  save_test::WriteBytes(folder + "/system.da_", MarkedFile(8));
  save_test::WriteBytes(folder + "/system.da0", MarkedFile(8));
  save_test::WriteBytes(folder + "/system.da1", MarkedFile(7));
  ASSERT_TRUE(h.Start());
  EXPECT_TRUE(h.Boxes().empty());
  EXPECT_EQ(h.App().Scenario().settings.music_volume, 75);
  EXPECT_EQ(h.App().SPTGetFlagValue(19), 0);
  EXPECT_EQ(MarkOfFile(ReadBytes(folder + "/system.dat")), -1);
  EXPECT_FALSE(std::filesystem::exists(folder + "/system.da0"));  // there was no file to keep
  EXPECT_EQ(MarkOfFile(ReadBytes(folder + "/system.da1")), 8);
  EXPECT_EQ(MarkOfFile(ReadBytes(folder + "/system.da2")), 7);
  EXPECT_EQ(MarkOfFile(ReadBytes(folder + "/system.da_")), 8);
}
