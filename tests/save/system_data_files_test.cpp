// "system.dat" in its folder: round trips, backup rotation, recovery from the newest good backup,
// and no loss when any file operation of a save fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/data/safe_file.h"
#include "engine/data/save_texts.h"
#include "tests/save/save_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using save_test::MarkOf;
using save_test::ReadBytes;

// The mark stored in one file of `dir`, -1 when it is missing or unreadable.
int32_t MarkIn(const testing_support::TempDir& dir, const std::string& name) {
  const std::string bytes = ReadBytes(dir.File(name));
  save_test::SystemState state = save_test::DefaultState();
  if (DecodeSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &state.settings, *state.cells) !=
      SystemDataStatus::kOk) {
    return -1;
  }
  return MarkOf(state);
}

// Saves marks 1..`last` in `dir` and loads once, as a start does: "system.dat" then holds `last`,
// the backups the marks before it, and the last good copy `last`.
::testing::AssertionResult SaveMarksAndLoad(const testing_support::TempDir& dir, int32_t last) {
  for (int32_t mark = 1; mark <= last; ++mark) {
    save_test::SystemState state = save_test::MarkedState(mark);
    if (!SaveSystemDataFile(dir.path(), nullptr, state.settings, *state.cells, 0)) {
      return ::testing::AssertionFailure() << "mark " << mark << " was not saved";
    }
  }
  save_test::SystemState state = save_test::DefaultState();
  const std::string from = LoadSystemDataFile(dir.path(), nullptr, &state.settings, *state.cells).loaded_from;
  if (from != "system.dat") return ::testing::AssertionFailure() << "loaded from '" << from << "'";
  return ::testing::AssertionSuccess();
}

class SystemDataFiles : public ::testing::Test {
 protected:
  bool Save(int32_t mark) {
    save_test::SystemState state = save_test::MarkedState(mark);
    return SaveSystemDataFile(dir_.path(), nullptr, state.settings, *state.cells, 0);
  }
  // Loads as a fresh start does (defaults first); the mark found, -1 for the defaults.
  int32_t Load(SystemDataLoad* result = nullptr) {
    save_test::SystemState state = save_test::DefaultState();
    SystemDataLoad load = LoadSystemDataFile(dir_.path(), nullptr, &state.settings, *state.cells);
    if (result != nullptr) *result = load;
    return MarkOf(state);
  }
  // The mark stored in one file of the folder, -1 when it is missing or unreadable.
  int32_t MarkIn(const std::string& name) {
    const std::string bytes = ReadBytes(dir_.File(name));
    save_test::SystemState state = save_test::DefaultState();
    if (DecodeSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &state.settings, *state.cells) !=
        SystemDataStatus::kOk) {
      return -1;
    }
    return MarkOf(state);
  }
  testing_support::TempDir dir_;
};

TEST_F(SystemDataFiles, RoundTripRotatesTenBackupsAndKeepsTheLastGoodCopy) {
  EXPECT_EQ(Load(), -1);  // nothing yet: defaults, and no file is made by loading
  EXPECT_FALSE(plat::FileExists(dir_.File("system.da_").c_str()));
  for (int32_t mark = 1; mark <= 12; ++mark) ASSERT_TRUE(Save(mark));
  EXPECT_EQ(ReadBytes(dir_.File("system.dat")).size(), 18856u);
  EXPECT_EQ(MarkIn("system.dat"), 12);
  // Backup 0 is the newest earlier file, 9 the oldest kept; mark 1 has been dropped.
  for (int n = 0; n < 10; ++n) EXPECT_EQ(MarkIn(SystemBackupName(n)), 11 - n) << n;
  EXPECT_EQ(testing_support::WriterTemporaries(dir_.path()), std::vector<std::string>{});

  SystemDataLoad result;
  save_test::SystemState state = save_test::DefaultState();
  result = LoadSystemDataFile(dir_.path(), nullptr, &state.settings, *state.cells);
  EXPECT_EQ(result.status, SystemDataStatus::kOk);
  EXPECT_EQ(result.loaded_from, "system.dat");
  save_test::SystemState expected = save_test::MarkedState(12);
  EXPECT_EQ(0, std::memcmp(&state.settings, &expected.settings, sizeof state.settings));
  for (int32_t i = 0; i < kPersistentCellCount; ++i) {
    if (i >= kCellUnstored && i < kCellReadMarks) continue;
    ASSERT_EQ((*state.cells)[i].Get(), (*expected.cells)[i].Get() & (i < kCellUnstored     ? 0xFF
                                                                     : i < kCellGameValues ? 0xFFFF
                                                                                           : -1))
        << "cell " << i;
  }
  EXPECT_EQ(ReadBytes(dir_.File("system.da_")), ReadBytes(dir_.File("system.dat")));
}

// A backup name the player emptied is where the turn stops: the backups below it move one step up
// into it, those above it stay where they are, and no state is dropped while a name is free.
TEST_F(SystemDataFiles, ASaveTurnsTheBackupsUpToTheFirstFreeNameOnly) {
  for (int gap : {0, 4}) {
    SCOPED_TRACE(SystemBackupName(gap) + " removed");
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) std::filesystem::remove(entry.path());
    // system.dat 12, backups 11 (system.da0) down to 2 (system.da9); then one gone.
    for (int32_t mark = 1; mark <= 12; ++mark) ASSERT_TRUE(Save(mark));
    ASSERT_TRUE(std::filesystem::remove(dir_.File(SystemBackupName(gap))));
    ASSERT_TRUE(Save(13));
    EXPECT_EQ(MarkIn("system.dat"), 13);
    for (int n = 0; n < kSystemBackupCount; ++n) {
      // Below the gap and in it, each one step older than before; above it, as they were.
      EXPECT_EQ(MarkIn(SystemBackupName(n)), n <= gap ? 12 - n : 11 - n) << SystemBackupName(n);
    }
  }
}

// A save killed between copying the old file to the first backup and putting the new file in
// place leaves that backup equal to the old file. The next save keeps the old file's state once:
// nothing turns, and a save refused at its last step leaves that copy where it is.
TEST_F(SystemDataFiles, AFileWhoseBytesTheNewestBackupHoldsIsNotTurnedUpASecondTime) {
  // system.dat 5, backups 4..1; then the killed save's steps: each backup one up, the copy.
  for (int32_t mark = 1; mark <= 5; ++mark) ASSERT_TRUE(Save(mark));
  for (int n = 3; n >= 0; --n)
    std::filesystem::rename(dir_.File(SystemBackupName(n)), dir_.File(SystemBackupName(n + 1)));
  std::filesystem::copy_file(dir_.File("system.dat"), dir_.File("system.da0"));
  auto chain = [&] {
    std::vector<int32_t> marks = {MarkIn("system.dat")};
    for (int n = 0; n < kSystemBackupCount; ++n) marks.push_back(MarkIn(SystemBackupName(n)));
    return marks;
  };
  const std::vector<int32_t> killed = {5, 5, 4, 3, 2, 1, -1, -1, -1, -1, -1};
  ASSERT_EQ(chain(), killed);
  {
    save_test::FaultHook hook([&](plat::FileOp op, int64_t, const std::string& path) {
      return op == plat::FileOp::kMove && std::filesystem::path(path).filename() == "system.dat";
    });
    EXPECT_FALSE(Save(6));
  }
  EXPECT_EQ(chain(), killed) << "a refused save changed the folder";
  ASSERT_TRUE(Save(6));
  EXPECT_EQ(chain(), (std::vector<int32_t>{6, 5, 4, 3, 2, 1, -1, -1, -1, -1, -1}));
  ASSERT_TRUE(Save(7));
  EXPECT_EQ(chain(), (std::vector<int32_t>{7, 6, 5, 4, 3, 2, 1, -1, -1, -1, -1}));
}

TEST_F(SystemDataFiles, ADamagedFileLoadsTheNewestGoodBackupAndAMissingOneTheDefaults) {
  for (int32_t mark = 1; mark <= 4; ++mark) ASSERT_TRUE(Save(mark));
  ASSERT_EQ(Load(), 4);  // system.da_ now holds mark 4; backups 0..2 hold 3, 2, 1
  const std::string garbage(18856, 'g');

  struct Case {
    const char* name;
    void (*damage)(const testing_support::TempDir& dir, const std::string& garbage);
    SystemDataStatus status;
    const char* loaded_from;
    int32_t mark;
    const char* passed_over;  // the backups there that could not be used, named
  };
  const Case cases[] = {
      {"damaged", [](auto& d, auto& g) { save_test::WriteBytes(d.File("system.dat"), g); }, SystemDataStatus::kDamaged,
       "system.da_", 4, ""},
      // A player who deletes the file means to start afresh: no backup is taken, none is touched.
      {"missing", [](auto& d, auto&) { std::remove(d.File("system.dat").c_str()); }, SystemDataStatus::kMissing, "", -1,
       ""},
      {"last good copy damaged too",
       [](auto& d, auto& g) {
         save_test::WriteBytes(d.File("system.dat"), "short");
         save_test::WriteBytes(d.File("system.da_"), g);
       },
       SystemDataStatus::kTooShort, "system.da0", 3, "system.da_"},
      {"newest backups damaged",
       [](auto& d, auto& g) {
         save_test::WriteBytes(d.File("system.dat"), g);
         save_test::WriteBytes(d.File("system.da_"), g);
         save_test::WriteBytes(d.File("system.da0"), g);
         std::remove(d.File("system.da1").c_str());
       },
       SystemDataStatus::kDamaged, "system.da2", 1, "system.da_ system.da0"},
  };
  for (const Case& c : cases) {
    const std::string before_dat = ReadBytes(dir_.File("system.dat"));
    const std::string before_last = ReadBytes(dir_.File("system.da_"));
    std::string backups[10];
    for (int n = 0; n < 10; ++n) backups[n] = ReadBytes(dir_.File(SystemBackupName(n)));

    c.damage(dir_, garbage);
    SystemDataLoad result;
    EXPECT_EQ(Load(&result), c.mark) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.loaded_from, c.loaded_from) << c.name;
    std::string passed_over;
    for (const SystemDataNote& note : result.passed_over) {
      const std::string file = plat::MapPath(note.file.c_str());
      passed_over += (passed_over.empty() ? "" : " ") + file.substr(file.rfind('/') + 1);
      EXPECT_FALSE(note.reason.empty()) << c.name << ": " << file;
    }
    EXPECT_EQ(passed_over, c.passed_over) << c.name;
    // The file taken becomes the last good copy; the backups themselves are not touched.
    EXPECT_EQ(MarkIn("system.da_"), c.mark == -1 ? 4 : c.mark) << c.name;
    for (int n = 0; n < 10 && std::string(c.name) != "newest backups damaged"; ++n) {
      EXPECT_EQ(ReadBytes(dir_.File(SystemBackupName(n))), backups[n]) << c.name << " backup " << n;
    }

    // Put the folder back as it was for the next case.
    save_test::WriteBytes(dir_.File("system.dat"), before_dat);
    save_test::WriteBytes(dir_.File("system.da_"), before_last);
    for (int n = 0; n < 10; ++n) {
      if (backups[n].empty())
        std::remove(dir_.File(SystemBackupName(n)).c_str());
      else
        save_test::WriteBytes(dir_.File(SystemBackupName(n)), backups[n]);
    }
  }
}

TEST_F(SystemDataFiles, StartUpWithEverythingDamagedFallsBackToDefaultsAndKeepsTheBadFiles) {
  const std::string garbage(18856, 'g');
  save_test::WriteBytes(dir_.File("system.dat"), garbage);
  save_test::WriteBytes(dir_.File("system.da_"), garbage + "_");
  for (int n = 0; n < 9; ++n) save_test::WriteBytes(dir_.File(SystemBackupName(n)), garbage + std::to_string(n));
  SystemDataLoad result;
  EXPECT_EQ(Load(&result), -1);
  EXPECT_EQ(result.loaded_from, "");
  // Start-up writes the defaults back at once: the damaged file becomes backup 0 and the others move
  // down; the last good copy is not replaced by the defaults.
  save_test::SystemState defaults = save_test::DefaultState();
  ASSERT_TRUE(SaveSystemDataFile(dir_.path(), nullptr, defaults.settings, *defaults.cells, 0));
  EXPECT_EQ(ReadBytes(dir_.File("system.da_")), garbage + "_");
  EXPECT_EQ(ReadBytes(dir_.File("system.da0")), garbage);
  for (int n = 0; n < 9; ++n) EXPECT_EQ(ReadBytes(dir_.File(SystemBackupName(n + 1))), garbage + std::to_string(n));
}

// Every file operation of a save fails in turn, once, or from then on (as when the program dies at
// that point). Afterwards a start finds the earlier state or the new one, never less, and every
// earlier backup is still somewhere in the folder.
TEST_F(SystemDataFiles, EveryFailingFileOperationLeavesTheEarlierStateReadable) {
  for (int32_t mark = 1; mark <= 3; ++mark) ASSERT_TRUE(Save(mark));
  ASSERT_EQ(Load(), 3);
  // The folder as it is now: marks 1..3 saved, 3 current.
  std::vector<std::pair<std::string, std::string>> start;
  for (const char* name : {"system.dat", "system.da_", "system.da0", "system.da1"}) {
    start.emplace_back(name, ReadBytes(dir_.File(name)));
  }
  auto fresh_folder = [&](const testing_support::TempDir& round) {
    for (const auto& [name, bytes] : start) save_test::WriteBytes(round.File(name), bytes);
  };
  int64_t operations = 0;
  {
    testing_support::TempDir round;
    fresh_folder(round);
    save_test::FaultHook counter([](plat::FileOp, int64_t, const std::string&) { return false; });
    save_test::SystemState state = save_test::MarkedState(4);
    ASSERT_TRUE(SaveSystemDataFile(round.path(), nullptr, state.settings, *state.cells, 0));
    operations = counter.operations();
  }
  ASSERT_GT(operations, 5);

  for (bool crash : {false, true}) {
    for (int64_t failing = 0; failing < operations; ++failing) {
      testing_support::TempDir round;
      fresh_folder(round);
      bool saved;
      {
        save_test::FaultHook hook([&](plat::FileOp, int64_t number, const std::string&) {
          return crash ? number >= failing : number == failing;
        });
        save_test::SystemState state = save_test::MarkedState(4);
        saved = SaveSystemDataFile(round.path(), nullptr, state.settings, *state.cells, 0);
      }
      save_test::SystemState state = save_test::DefaultState();
      LoadSystemDataFile(round.path(), nullptr, &state.settings, *state.cells);
      const int32_t mark = MarkOf(state);
      const std::string where = (crash ? "crash at operation " : "failure of operation ") + std::to_string(failing);
      if (saved) {
        EXPECT_EQ(mark, 4) << where;
      } else {
        EXPECT_TRUE(mark == 3 || mark == 4) << where << " loaded " << mark;
      }
      // Marks 1 and 2 stay in the backups (or, for 2, still as backup 0 when nothing rotated).
      bool has1 = false, has2 = false;
      for (int n = 0; n < 10; ++n) {
        const std::string bytes = ReadBytes(round.File(SystemBackupName(n)));
        save_test::SystemState b = save_test::DefaultState();
        if (DecodeSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &b.settings, *b.cells) ==
            SystemDataStatus::kOk) {
          has1 |= MarkOf(b) == 1;
          has2 |= MarkOf(b) == 2;
        }
      }
      EXPECT_TRUE(has1 && has2) << where;
      // A failure the save saw (not a crash) takes its temporary away.
      if (!crash) {
        EXPECT_EQ(testing_support::WriterTemporaries(round.path()), std::vector<std::string>{}) << where;
      }
    }
  }
}

// The marks of every file of `folder` that reads as system data, whatever its name.
std::vector<int32_t> MarksInFolder(const std::string& folder) {
  std::vector<int32_t> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = ReadBytes(entry.path());
    save_test::SystemState b = save_test::DefaultState();
    if (DecodeSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &b.settings, *b.cells) ==
        SystemDataStatus::kOk) {
      found.push_back(MarkOf(b));
    }
  }
  return found;
}

// Each rename of a full rotation fails in turn (by its target's name, so that putting a backup
// back under that name fails too). The save either keeps every state in a file (the old file's in
// a backup) or is refused, naming the file that failed and why, with the old file left in place:
// no state of the chain is ever dropped, the oldest included.
TEST_F(SystemDataFiles, AFailedRenameOfTheRotationLosesNoState) {
  // Marks 1..12: "system.dat" holds 12, backups 0..9 hold 11..2.
  for (int32_t mark = 1; mark <= 12; ++mark) ASSERT_TRUE(Save(mark));
  std::vector<std::pair<std::string, std::string>> start;
  for (int n = 0; n < kSystemBackupCount; ++n) {
    start.emplace_back(SystemBackupName(n), ReadBytes(dir_.File(SystemBackupName(n))));
  }
  start.emplace_back("system.dat", ReadBytes(dir_.File("system.dat")));
  // Backup n becomes n + 1: the rename onto each backup name, 1..9.
  for (int target = 1; target < kSystemBackupCount; ++target) {
    const std::string failing_target = SystemBackupName(target);
    SCOPED_TRACE("the renames onto " + failing_target + " fail");
    testing_support::TempDir round;
    for (const auto& [name, bytes] : start) save_test::WriteBytes(round.File(name), bytes);
    SystemDataWrite report;
    bool saved;
    int64_t failed_renames = 0;
    {
      save_test::FaultHook hook([&](plat::FileOp op, int64_t, const std::string& path) {
        const bool fail = op == plat::FileOp::kMove && path == round.File(failing_target);
        failed_renames += fail;
        return fail;
      });
      save_test::SystemState state = save_test::MarkedState(13);
      saved = SaveSystemDataFile(round.path(), nullptr, state.settings, *state.cells, 0, &report);
    }
    ASSERT_GE(failed_renames, 1) << "the rotation never came to the rename";
    // Every state the folder held is still in a file.
    const std::vector<int32_t> found = MarksInFolder(round.path());
    for (int32_t mark = 2; mark <= 12; ++mark) {
      EXPECT_TRUE(std::find(found.begin(), found.end(), mark) != found.end())
          << "state " << mark << " is in no file; the save " << (saved ? "was reported written" : "was refused");
    }
    if (saved) {
      save_test::SystemState state = save_test::DefaultState();
      LoadSystemDataFile(round.path(), nullptr, &state.settings, *state.cells);
      EXPECT_EQ(MarkOf(state), 13);
    } else {
      // Told: the file that failed and why, for the box; the old file is what a start loads.
      EXPECT_EQ(plat::MapPath(report.failed_file.c_str()), round.File(SystemBackupName(target - 1)));
      EXPECT_FALSE(report.reason.empty());
      save_test::SystemState state = save_test::DefaultState();
      EXPECT_EQ(LoadSystemDataFile(round.path(), nullptr, &state.settings, *state.cells).loaded_from, "system.dat");
      EXPECT_EQ(MarkOf(state), 12);
    }
    EXPECT_EQ(testing_support::WriterTemporaries(round.path()), std::vector<std::string>{});
  }
}

// Every file of a folder by name, as its size and a digest of its bytes (a folder in it as such).
std::map<std::string, std::string> FolderContent(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) {
      files[entry.path().filename()] = "(not a file)";
      continue;
    }
    const std::string bytes = ReadBytes(entry.path());
    files[entry.path().filename()] =
        std::to_string(bytes.size()) + " bytes, " + std::to_string(std::hash<std::string>{}(bytes));
  }
  return files;
}

// One file that may not be moved, replaced or removed (as an immutable file refuses), in a full
// folder and in one with room: every save is refused, naming that file, and however often the
// player saves again, every file of the folder stays as it was.
TEST_F(SystemDataFiles, ASaveRefusedTenTimesOverLeavesEveryFileAsItWas) {
  const struct {
    const char* folder;
    int32_t saves;  // marks 1..saves made before
  } folders[] = {{"every backup taken", 12}, {"room for two more backups", 8}};
  for (const auto& f : folders) {
    testing_support::TempDir folder;
    for (int32_t mark = 1; mark <= f.saves; ++mark) {
      save_test::SystemState state = save_test::MarkedState(mark);
      ASSERT_TRUE(SaveSystemDataFile(folder.path(), nullptr, state.settings, *state.cells, 0));
    }
    save_test::SystemState loaded = save_test::DefaultState();
    ASSERT_EQ(LoadSystemDataFile(folder.path(), nullptr, &loaded.settings, *loaded.cells).loaded_from, "system.dat");
    std::vector<std::string> names = {"system.dat"};
    for (int n = 0; n < std::min(f.saves - 1, kSystemBackupCount); ++n) names.push_back(SystemBackupName(n));
    for (const std::string& fixed : names) {
      SCOPED_TRACE(std::string(f.folder) + ", " + fixed + " cannot be moved");
      testing_support::TempDir round;
      std::filesystem::copy(folder.path(), round.path(), std::filesystem::copy_options::recursive);
      const std::map<std::string, std::string> before = FolderContent(round.path());
      const std::string fixed_path = round.File(fixed);
      save_test::FaultHook hook([&](plat::FileOp op, int64_t, const std::string& path) {
        return (op == plat::FileOp::kMoveAway || op == plat::FileOp::kMove || op == plat::FileOp::kDelete) &&
               path == fixed_path;
      });
      for (int attempt = 0; attempt < 10; ++attempt) {
        SystemDataWrite report;
        save_test::SystemState state = save_test::MarkedState(100 + attempt);
        EXPECT_FALSE(SaveSystemDataFile(round.path(), nullptr, state.settings, *state.cells, 0, &report))
            << "attempt " << attempt;
        EXPECT_EQ(plat::MapPath(report.failed_file.c_str()), fixed_path) << "attempt " << attempt;
      }
      EXPECT_EQ(FolderContent(round.path()), before);
    }
  }
}

// Two writers at once in one folder, each saving again and again: they take turns, so none is
// refused, no state goes missing between them and every backup holds a state older than the one
// above it.
TEST(SaveFolderWriters, TwoThreadsSavingAtOnceLoseNoStateAndRefuseNothing) {
  testing_support::TempDir dir;
  constexpr int32_t kSaves = 40;
  std::atomic<int> refused{0};
  std::string first_refusal;
  std::mutex refusal_mutex;
  auto writer = [&](int32_t first_mark) {
    for (int32_t i = 0; i < kSaves; ++i) {
      save_test::SystemState state = save_test::MarkedState(first_mark + i);
      SystemDataWrite report;
      if (!SaveSystemDataFile(dir.path(), nullptr, state.settings, *state.cells, 0, &report)) {
        std::lock_guard<std::mutex> lock(refusal_mutex);
        if (refused++ == 0) first_refusal = report.failed_file + ": " + report.reason;
      }
      // A start beside them, which writes the last good copy.
      save_test::SystemState loaded = save_test::DefaultState();
      const SystemDataLoad load = LoadSystemDataFile(dir.path(), nullptr, &loaded.settings, *loaded.cells);
      if (!load.last_good_file.empty()) {
        std::lock_guard<std::mutex> lock(refusal_mutex);
        if (refused++ == 0) first_refusal = load.last_good_file + ": " + load.last_good_failure;
      }
    }
  };
  std::thread a(writer, 1000);
  std::thread b(writer, 2000);
  a.join();
  b.join();
  EXPECT_EQ(refused.load(), 0) << first_refusal;
  // The file and its ten backups, newest first: each a state, never one twice, and each writer's
  // states in the order it saved them.
  std::vector<int32_t> chain = {MarkIn(dir, "system.dat")};
  for (int n = 0; n < kSystemBackupCount; ++n) chain.push_back(MarkIn(dir, SystemBackupName(n)));
  int32_t last_of[2] = {1 << 30, 1 << 30};
  for (size_t i = 0; i < chain.size(); ++i) {
    ASSERT_GE(chain[i], 1000) << "no state at " << (i == 0 ? std::string("system.dat") : SystemBackupName(i - 1));
    int32_t& last = last_of[chain[i] / 1000 - 1];
    EXPECT_LT(chain[i], last) << "position " << i;
    last = chain[i];
  }
  EXPECT_TRUE(chain[0] == 1000 + kSaves - 1 || chain[0] == 2000 + kSaves - 1) << chain[0];
  EXPECT_EQ(testing_support::WriterTemporaries(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(MarksInFolder(dir.path()).size(), 12u) << "the file, ten backups and the last good copy";
}

// Two writers of the slot file at once, each saving slots of its own: each reads the file and
// writes it back in its turn, so no slot saved by one is lost in the other's write.
TEST(SaveFolderWriters, TwoThreadsSavingSlotsAtOnceKeepEverySlot) {
  testing_support::TempDir dir;
  constexpr int32_t kSlots = 30;
  std::atomic<int> refused{0};
  auto writer = [&](int32_t first_slot) {
    for (int32_t slot = first_slot; slot < first_slot + kSlots; ++slot) {
      refused += SaveSlotToFile(dir.path(), slot, save_test::MarkedPayload(slot)) != SlotFileResult::kOk;
    }
  };
  std::thread a(writer, 0);
  std::thread b(writer, 50);
  a.join();
  b.join();
  EXPECT_EQ(refused.load(), 0);
  for (const int32_t first_slot : {0, 50}) {
    for (int32_t slot = first_slot; slot < first_slot + kSlots; ++slot) {
      SaveSlotPayload payload;
      ASSERT_EQ(LoadSlotFromFile(dir.path(), slot, &payload), SlotFileResult::kOk) << "slot " << slot;
      EXPECT_EQ(payload.play_time, save_test::MarkedPayload(slot).play_time) << "slot " << slot;
    }
  }
}

// A writer that keeps the folder past the wait: the save is refused, naming the file and telling
// that another writer is at work, and nothing is touched; once it is done the save goes through.
TEST(SaveFolderWriters, ASaveWaitsForTheOtherWriterAndIsRefusedWhenItKeepsTheFolder) {
  testing_support::TempDir dir;
  for (int32_t mark = 1; mark <= 3; ++mark) {
    save_test::SystemState state = save_test::MarkedState(mark);
    ASSERT_TRUE(SaveSystemDataFile(dir.path(), nullptr, state.settings, *state.cells, 0));
  }
  const std::map<std::string, std::string> before = FolderContent(dir.path());
  save_files::SetTurnWaitForTest(100);
  {
    save_files::FolderTurn other;
    ASSERT_TRUE(other.Take(dir.path()));
    SystemDataWrite report;
    save_test::SystemState state = save_test::MarkedState(4);
    EXPECT_FALSE(SaveSystemDataFile(dir.path(), nullptr, state.settings, *state.cells, 0, &report));
    EXPECT_EQ(plat::MapPath(report.failed_file.c_str()), dir.File("system.dat"));
    EXPECT_EQ(report.reason, save_texts::kReasonFolderBusy);
    EXPECT_EQ(FolderContent(dir.path()), before);
  }
  save_files::SetTurnWaitForTest(-1);
  // The other writer lets go while this one waits.
  auto other = std::make_unique<save_files::FolderTurn>();
  ASSERT_TRUE(other->Take(dir.path()));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    other.reset();
  });
  save_test::SystemState state = save_test::MarkedState(4);
  EXPECT_TRUE(SaveSystemDataFile(dir.path(), nullptr, state.settings, *state.cells, 0));
  release.join();
  EXPECT_EQ(MarkIn(dir, "system.dat"), 4);
  EXPECT_EQ(MarkIn(dir, "system.da0"), 3);
}

}  // namespace

// A "system.dat" that is there but cannot be read is the player's data all the same: it is
// reported, the game goes on from the newest backup, and no save replaces or rotates it away.
TEST_F(SystemDataFiles, AnUnreadableFileIsReportedAndNeverReplaced) {
  for (int32_t mark = 1; mark <= 3; ++mark) ASSERT_TRUE(Save(mark));
  ASSERT_EQ(Load(), 3);
  const std::string dat = ReadBytes(dir_.File("system.dat"));
  std::string backups[10];
  for (int n = 0; n < 10; ++n) backups[n] = ReadBytes(dir_.File(SystemBackupName(n)));

  static std::string unreadable;
  unreadable = dir_.File("system.dat");
  plat::SetFileFaultHook(
      [](plat::FileOp op, const char* path, void*) { return op == plat::FileOp::kOpen && unreadable == path; },
      nullptr);
  SystemDataLoad result;
  EXPECT_EQ(Load(&result), 3);  // from the last good copy
  EXPECT_EQ(result.status, SystemDataStatus::kUnreadable);
  EXPECT_NE(SystemDataMessage(result.status), nullptr);
  for (int launch = 0; launch < 12; ++launch) EXPECT_FALSE(Save(10 + launch));
  plat::SetFileFaultHook(nullptr, nullptr);

  EXPECT_EQ(ReadBytes(dir_.File("system.dat")), dat);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(ReadBytes(dir_.File(SystemBackupName(n))), backups[n]) << "backup " << n;
  EXPECT_EQ(Load(), 3);
}

namespace {

namespace fs = std::filesystem;

// What a player (or a damaged disk) may leave under one of the data file's names.
struct Obstacle {
  const char* what;
  void (*make)(const std::string& path);
  bool (*still_there)(const std::string& path);
};

bool IsFifo(const std::string& path) {
  std::error_code ec;
  return fs::is_fifo(fs::symlink_status(path, ec));
}
bool IsLinkToNull(const std::string& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec)) && fs::read_symlink(path, ec) == "/dev/null";
}
bool IsFolderWithItsFile(const std::string& path) {
  return save_test::ReadBytes(path + "/keep") == "mine";
}

const Obstacle kObstacles[] = {
    {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, IsFifo},
    {"a link to a character device", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/null", p.c_str()), 0); },
     IsLinkToNull},
    {"a folder with a file in it",
     [](const std::string& p) {
       fs::create_directory(p);
       save_test::WriteBytes(p + "/keep", "mine");
     },
     IsFolderWithItsFile},
};

// Whatever stands under the file's name or a backup's, every save writes "system.dat" and the
// next start loads it; the thing is never written through, removed or replaced; the earlier state
// stays in a backup; and each name passed over is reported with its reason.
TEST(SystemDataObstacles, NothingInAnyNameOfTheFilesKeepsTheSettingsFromBeingWritten) {
  std::vector<std::string> names = {"system.dat", "system.da_"};
  for (int n = 0; n < kSystemBackupCount; ++n) names.push_back(SystemBackupName(n));
  // Every backup exists, so the oldest too must turn over; made once, copied for each case.
  testing_support::TempDir full;
  ASSERT_TRUE(SaveMarksAndLoad(full, 12));
  for (const Obstacle& obstacle : kObstacles) {
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(obstacle.what) + " at " + name);
      testing_support::TempDir dir;
      for (const std::string& file : names) save_test::WriteBytes(dir.File(file), ReadBytes(full.File(file)));
      auto save = [&](int32_t mark, SystemDataWrite* report) {
        save_test::SystemState state = save_test::MarkedState(mark);
        return SaveSystemDataFile(dir.path(), nullptr, state.settings, *state.cells, 0, report);
      };
      std::remove(dir.File(name).c_str());
      obstacle.make(dir.File(name));
      if (HasFatalFailure()) return;

      for (int32_t mark = 13; mark <= 14; ++mark) {
        SystemDataWrite report;
        ASSERT_TRUE(save(mark, &report)) << report.failed_file << ": " << report.reason;
        const bool at_backup = name != "system.dat" && name != "system.da_";
        bool named = false;
        for (const SystemDataNote& note : report.notes) {
          named |= plat::MapPath(note.file.c_str()) == dir.File(name) && !note.reason.empty();
        }
        EXPECT_EQ(named, at_backup) << "mark " << mark;
      }
      struct stat st;
      ASSERT_EQ(::lstat(dir.File("system.dat").c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      save_test::SystemState state = save_test::DefaultState();
      const SystemDataLoad load = LoadSystemDataFile(dir.path(), nullptr, &state.settings, *state.cells);
      EXPECT_EQ(load.loaded_from, "system.dat");
      EXPECT_EQ(MarkOf(state), 14);
      EXPECT_EQ(load.last_good_file.empty(), name != "system.da_");

      // The thing is kept: where it stood, or, from the file's own name, moved to the first backup
      // and passed over there afterwards.
      const std::string kept = name == "system.dat" ? dir.File("system.da0") : dir.File(name);
      EXPECT_TRUE(obstacle.still_there(kept)) << kept;
      // The state before the last save is the newest backup that reads.
      int32_t newest = -1;
      for (int n = 0; n < kSystemBackupCount && newest < 0; ++n) {
        if (!fs::is_regular_file(dir.File(SystemBackupName(n)))) continue;  // a FIFO would hold the reader
        const std::string bytes = ReadBytes(dir.File(SystemBackupName(n)));
        save_test::SystemState b = save_test::DefaultState();
        if (DecodeSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &b.settings, *b.cells) ==
            SystemDataStatus::kOk) {
          newest = MarkOf(b);
        }
      }
      EXPECT_EQ(newest, 13);
    }
  }
}

// A folder, a FIFO or a device in the file's place is no fresh start: the player's data is not
// there to be read, as with a damaged file. The last good state is loaded (the last good copy, then
// the backups) with the box of a damaged file naming the thing, and the start's save keeps the
// thing as the first backup and writes that state anew.
TEST(SystemDataObstacles, SomethingInTheFilesPlaceLoadsTheLastGoodStateWithTheDamagedFilesBox) {
  testing_support::TempDir full;
  ASSERT_TRUE(SaveMarksAndLoad(full, 4));
  for (const Obstacle& obstacle : kObstacles) {
    // With the last good copy, and with it damaged too: the newest backup.
    for (const bool last_good_damaged : {false, true}) {
      SCOPED_TRACE(std::string(obstacle.what) + (last_good_damaged ? ", the last good copy damaged" : ""));
      testing_support::TempDir dir;
      fs::copy(full.path(), dir.path(), fs::copy_options::recursive);
      fs::remove(dir.File("system.dat"));
      obstacle.make(dir.File("system.dat"));
      if (HasFatalFailure()) return;
      if (last_good_damaged) save_test::WriteBytes(dir.File("system.da_"), std::string(18856, 'g'));
      const int32_t expected = last_good_damaged ? 3 : 4;

      save_test::SystemState state = save_test::DefaultState();
      const SystemDataLoad load = LoadSystemDataFile(dir.path(), nullptr, &state.settings, *state.cells);
      EXPECT_EQ(load.status, SystemDataStatus::kDamaged);
      EXPECT_STREQ(SystemDataMessage(load.status), save_texts::kSysDamaged);
      EXPECT_FALSE(load.read_failure.empty()) << "the box does not tell what stands there";
      EXPECT_EQ(load.loaded_from, last_good_damaged ? "system.da0" : "system.da_");
      EXPECT_EQ(MarkOf(state), expected);
      EXPECT_EQ(MarkIn(dir, "system.da_"), expected);

      // The start's save: the state loaded is written, the thing kept as the first backup.
      ASSERT_TRUE(SaveSystemDataFile(dir.path(), nullptr, state.settings, *state.cells, 0));
      EXPECT_EQ(MarkIn(dir, "system.dat"), expected);
      EXPECT_TRUE(obstacle.still_there(dir.File("system.da0")));
      for (int n = 1; n <= 3; ++n) EXPECT_EQ(MarkIn(dir, SystemBackupName(n)), 4 - n) << "backup " << n;
    }
  }
  // No file at all stays a first start: nothing recovered, nothing shown.
  testing_support::TempDir dir;
  fs::copy(full.path(), dir.path(), fs::copy_options::recursive);
  fs::remove(dir.File("system.dat"));
  save_test::SystemState state = save_test::DefaultState();
  const SystemDataLoad load = LoadSystemDataFile(dir.path(), nullptr, &state.settings, *state.cells);
  EXPECT_EQ(load.status, SystemDataStatus::kMissing);
  EXPECT_EQ(load.loaded_from, "");
  EXPECT_EQ(SystemDataMessage(load.status), nullptr);
}

// Every file of a folder as it stands: a regular file's bytes, a link's target.
std::map<std::string, std::string> FolderImage(const std::string& folder) {
  std::map<std::string, std::string> image;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".morvane.", 0) == 0) continue;  // the writers' turns
    if (entry.is_symlink()) {
      image[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      image[name] = ReadBytes(entry.path().string());
    }
  }
  return image;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A link at "system.dat" whose target is not there (a synced or network folder not mounted yet,
// a link to such a link, a loop of links) is no fresh start and no place for a new file: the load
// tells it with the damaged file's box naming where the link points and takes the last good state,
// every save is refused naming it, and neither the link nor any backup changes over eleven runs.
// Once the target is back, the load reads it through the link and the saves write it there.
TEST(SystemDataObstacles, ALinkToNothingIsToldKeptAndReadAgainOnceItsTargetIsBack) {
  testing_support::TempDir full;
  ASSERT_TRUE(SaveMarksAndLoad(full, 4));
  const std::string state_four = ReadBytes(full.File("system.dat"));

  struct Row {
    const char* what;
    const char* link_name;
    // Plants the link (and what it leads through) in `dir` for the synced folder `sync`; the link's
    // own target is returned.
    std::function<std::string(const std::string& dir, const std::string& sync)> make;
    // The target comes back, holding `bytes`; the file it ends at is returned.
    std::function<std::string(const std::string& sync, const std::string& bytes)> restore;
  };
  auto mount = [](const std::string& sync, const std::string& bytes) {
    fs::create_directories(sync + "/saves");
    save_test::WriteBytes(sync + "/saves/system.dat", bytes);
    return sync + "/saves/system.dat";
  };
  auto link = [](const std::string& target, const std::string& at) {
    fs::create_symlink(target, at);
    return target;
  };
  const Row rows[] = {
      {"a link into a folder not mounted", "system.dat",
       [&](auto& dir, auto& sync) { return link(sync + "/saves/system.dat", dir + "/system.dat"); }, mount},
      {"a link to a folder's file that is not there", "system.dat",
       [&](auto& dir, auto& sync) {
         fs::create_directories(sync + "/saves");
         return link(sync + "/saves/system.dat", dir + "/system.dat");
       },
       mount},
      {"a link to a link to nothing", "system.dat",
       [&](auto& dir, auto& sync) {
         fs::create_directories(sync);
         link(sync + "/saves/system.dat", sync + "/hop");
         return link(sync + "/hop", dir + "/system.dat");
       },
       mount},
      {"a link in a loop of links", "system.dat",
       [&](auto& dir, auto& sync) {
         fs::create_directories(sync);
         link(sync + "/b", sync + "/a");
         link(sync + "/a", sync + "/b");
         return link(sync + "/a", dir + "/system.dat");
       },
       [](const std::string& sync, const std::string& bytes) {
         fs::remove(sync + "/b");
         save_test::WriteBytes(sync + "/b", bytes);
         return sync + "/b";
       }},
      {"a link whose name is in other letter case", "SYSTEM.DAT",
       [&](auto& dir, auto& sync) { return link(sync + "/saves/system.dat", dir + "/SYSTEM.DAT"); }, mount},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testing_support::TempDir dir;
    testing_support::TempDir elsewhere;
    const std::string sync = elsewhere.path() + "/sync";
    fs::copy(full.path(), dir.path(), fs::copy_options::recursive);
    fs::remove(dir.File("system.dat"));
    const std::string target = row.make(dir.path(), sync);
    const std::string link_path = dir.File(row.link_name);
    const std::map<std::string, std::string> before = FolderImage(dir.path());
    const std::map<std::string, std::string> sync_before = FolderImage(elsewhere.path());

    for (int run = 0; run < 11; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      save_test::SystemState state = save_test::DefaultState();
      const SystemDataLoad load = LoadSystemDataFile(dir.path(), nullptr, &state.settings, *state.cells);
      EXPECT_EQ(load.status, SystemDataStatus::kDamaged);
      EXPECT_STREQ(SystemDataMessage(load.status), save_texts::kSysDamaged);
      EXPECT_TRUE(Contains(load.read_failure, target)) << "the box does not say where the link points";
      EXPECT_EQ(load.loaded_from, "system.da_");
      EXPECT_EQ(MarkOf(state), 4);

      save_test::SystemState next = save_test::MarkedState(10 + run);
      SystemDataWrite report;
      EXPECT_FALSE(SaveSystemDataFile(dir.path(), nullptr, next.settings, *next.cells, 0, &report));
      EXPECT_EQ(plat::MapPath(report.failed_file.c_str()), link_path);
      EXPECT_TRUE(Contains(report.reason, target)) << report.reason;
      EXPECT_EQ(FolderImage(dir.path()), before) << "the link or a backup changed";
      EXPECT_EQ(FolderImage(elsewhere.path()), sync_before) << "made through the link";
      if (HasFailure()) break;
    }

    // The target is back: the states go on from it, through the link.
    const std::string end = row.restore(sync, state_four);
    save_test::SystemState state = save_test::DefaultState();
    const SystemDataLoad load = LoadSystemDataFile(dir.path(), nullptr, &state.settings, *state.cells);
    EXPECT_EQ(load.status, SystemDataStatus::kOk);
    EXPECT_EQ(MarkOf(state), 4);
    save_test::SystemState next = save_test::MarkedState(30);
    SystemDataWrite report;
    EXPECT_TRUE(SaveSystemDataFile(dir.path(), nullptr, next.settings, *next.cells, 0, &report)) << report.reason;
    EXPECT_TRUE(fs::is_symlink(link_path));
    EXPECT_EQ(fs::read_symlink(link_path).string(), target);
    const std::string at_end = ReadBytes(end);
    save_test::SystemState written = save_test::DefaultState();
    ASSERT_EQ(DecodeSystemData(reinterpret_cast<const uint8_t*>(at_end.data()), at_end.size(), &written.settings,
                               *written.cells),
              SystemDataStatus::kOk);
    EXPECT_EQ(MarkOf(written), 30);
    EXPECT_EQ(MarkIn(dir, "system.da0"), 4);
    EXPECT_EQ(MarkIn(dir, "system.da1"), 3);
  }
}

// What a save killed while the backups turned over leaves: the oldest backup set aside under a name
// of its own, with some backups moved up or not. The next start takes that state back: to its name
// when that is free, after moving back the backups above the name the save left free, and drops it
// only when every backup name holds a file (a finished save would have dropped it). None is left
// after a start and a save, and a thing of the player's under such a name is never touched.
TEST(SystemDataSetAside, AStateSetAsideByAKilledSaveIsTakenBackByTheNextStart) {
  // Marks 1..12: "system.dat" holds 12, backups 0..9 hold 11..2, the last good copy 12.
  testing_support::TempDir full;
  ASSERT_TRUE(SaveMarksAndLoad(full, 12));
  const std::string aside = "system.da9.0123456789abcdef";
  const std::string older_aside = "system.da9.fedcba9876543210";
  auto move = [](const testing_support::TempDir& d, int from, const std::string& to) {
    fs::rename(d.File(SystemBackupName(from)), d.File(to));
  };
  // The backups moved up from `lowest` (each to the next number), the oldest set aside first.
  auto rotate_from = [&](const testing_support::TempDir& d, int lowest) {
    move(d, 9, aside);
    for (int n = 8; n >= lowest; --n) move(d, n, SystemBackupName(n + 1));
  };
  const std::vector<int32_t> as_before = {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
  const struct Case {
    const char* what;
    std::function<void(const testing_support::TempDir&)> kill;
    std::vector<int32_t> after_start;  // system.dat, then backups 0..9
  } cases[] = {
      {"killed once the oldest was set aside", [&](auto& d) { rotate_from(d, 9); }, as_before},
      {"killed after three backups moved up", [&](auto& d) { rotate_from(d, 7); }, as_before},
      {"killed after every backup moved up", [&](auto& d) { rotate_from(d, 0); }, as_before},
      {"killed once the old file was copied to the first backup",
       [&](auto& d) {
         rotate_from(d, 0);
         fs::copy_file(d.File("system.dat"), d.File("system.da0"));
       },
       {12, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3}},
      {"two set aside by two killed saves, the older one with a state no backup holds",
       [&](auto& d) {
         save_test::SystemState state = save_test::MarkedState(1);
         save_test::WriteBytes(
             d.File(older_aside),
             std::string(reinterpret_cast<const char*>(EncodeSystemData(state.settings, *state.cells, 0, 77).data()),
                         18856));
         fs::last_write_time(d.File(older_aside),
                             fs::last_write_time(d.File(SystemBackupName(9))) - std::chrono::hours(1));
         rotate_from(d, 9);
       },
       as_before},
      {"set aside with damaged content",
       [&](auto& d) {
         rotate_from(d, 4);
         save_test::WriteBytes(d.File(aside), std::string(18856, 'g'));
       },
       {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    fs::copy(full.path(), dir.path(), fs::copy_options::recursive);
    c.kill(dir);
    save_test::SystemState state = save_test::DefaultState();
    EXPECT_EQ(LoadSystemDataFile(dir.path(), nullptr, &state.settings, *state.cells).loaded_from, "system.dat");
    EXPECT_EQ(testing_support::SetAsideBackups(dir.path()), std::vector<std::string>{});
    std::vector<int32_t> chain = {MarkIn(dir, "system.dat")};
    for (int n = 0; n < kSystemBackupCount; ++n) chain.push_back(MarkIn(dir, SystemBackupName(n)));
    EXPECT_EQ(chain, c.after_start);
    // The start's save and the exit's: the chain turns as ever, nothing is set aside, and the ten
    // backups hold ten states (a copy the killed save left in the first backup is not turned up a
    // second time).
    for (int32_t mark = 13; mark <= 14; ++mark) {
      save_test::SystemState next = save_test::MarkedState(mark);
      ASSERT_TRUE(SaveSystemDataFile(dir.path(), nullptr, next.settings, *next.cells, 0));
    }
    EXPECT_EQ(testing_support::SetAsideBackups(dir.path()), std::vector<std::string>{});
    chain = {MarkIn(dir, "system.dat")};
    for (int n = 0; n < kSystemBackupCount; ++n) chain.push_back(MarkIn(dir, SystemBackupName(n)));
    EXPECT_EQ(chain, (std::vector<int32_t>{14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}));
  }

  // A save finds what a killed save set aside as well, and a thing of the player's under such a
  // name (a folder, a FIFO) is neither taken back, nor moved, nor counted as one.
  testing_support::TempDir dir;
  fs::copy(full.path(), dir.path(), fs::copy_options::recursive);
  rotate_from(dir, 5);
  fs::create_directory(dir.File("system.da9.00000000000000aa"));
  save_test::WriteBytes(dir.File("system.da9.00000000000000aa/keep"), "mine");
  ASSERT_EQ(::mkfifo(dir.File("system.da8.00000000000000bb").c_str(), 0644), 0);
  for (int32_t mark = 13; mark <= 14; ++mark) {
    save_test::SystemState next = save_test::MarkedState(mark);
    ASSERT_TRUE(SaveSystemDataFile(dir.path(), nullptr, next.settings, *next.cells, 0));
    EXPECT_EQ(testing_support::SetAsideBackups(dir.path()), std::vector<std::string>{}) << "mark " << mark;
  }
  std::vector<int32_t> chain = {MarkIn(dir, "system.dat")};
  for (int n = 0; n < kSystemBackupCount; ++n) chain.push_back(MarkIn(dir, SystemBackupName(n)));
  EXPECT_EQ(chain, (std::vector<int32_t>{14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}));
  EXPECT_TRUE(IsFolderWithItsFile(dir.File("system.da9.00000000000000aa")));
  EXPECT_TRUE(IsFifo(dir.File("system.da8.00000000000000bb")));
}

// Only the names a save sets aside as, in their exact case ("system.da<n>." and 16 lower-case
// hexadecimal digits), are taken back: a file of the player's under a name like it in other letter
// case is never moved or dropped, even with every backup name taken.
TEST(SystemDataSetAside, ANameLikeASetAsideOneInOtherLetterCaseIsLeftAlone) {
  testing_support::TempDir dir;
  ASSERT_TRUE(SaveMarksAndLoad(dir, 12));
  const std::vector<std::string> players = {"SYSTEM.DA2.ABCDEF0123456789", "system.da2.ABCDEF0123456789",
                                            "System.Da5.abcdef0123456789", "system.da9.0123456789ABCDEF"};
  for (const std::string& name : players) save_test::WriteBytes(dir.File(name), "the player's " + name);
  save_test::SystemState state = save_test::DefaultState();
  EXPECT_EQ(LoadSystemDataFile(dir.path(), nullptr, &state.settings, *state.cells).loaded_from, "system.dat");
  for (int32_t mark = 13; mark <= 14; ++mark) {
    save_test::SystemState next = save_test::MarkedState(mark);
    ASSERT_TRUE(SaveSystemDataFile(dir.path(), nullptr, next.settings, *next.cells, 0));
  }
  for (const std::string& name : players) EXPECT_EQ(ReadBytes(dir.File(name)), "the player's " + name) << name;
  std::vector<int32_t> chain = {MarkIn(dir, "system.dat")};
  for (int n = 0; n < kSystemBackupCount; ++n) chain.push_back(MarkIn(dir, SystemBackupName(n)));
  EXPECT_EQ(chain, (std::vector<int32_t>{14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}));
}

}  // namespace
