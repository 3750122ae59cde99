// The game killed (SIGKILL) at each write-related call of a quick save in turn, one run per call
// (the file shim kills it just before the call), then started again: the save file holds the old
// content or the new, never a mix and never less; the settings file and its backups read whole;
// and the next start leaves no temporary of the writer behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/system_data.h"
#include "platform/system/atomic_file.h"
#include "platform/system/instance_lock.h"
#include "tests/support/build_dirs.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"
#include "tests/support/watched_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const std::string kGame = std::string(testing_support::BinaryDir()) + "/sample";

// From the title a new game, and on its first page a quick save, confirmed.
constexpr char kQuickSave[] =
    "wait stage 3 110\n+0 click 566 327\nwait page within 900\n+5 key F3\n+40 click 336 197\n+100 end\n";

testing_support::WatchedResult Play(const std::string& save, const std::string& input, const std::string& log,
                                    long long kill_at = 0, int frames = 30) {
  testing_support::WatchedRun run;
  run.argv = {testing_support::MorvaneToolPath(), "play", kGame, "--save-dir", save};
  if (input.empty()) {
    run.argv.insert(run.argv.end(), {"--frames", std::to_string(frames)});
  } else {
    run.argv.insert(run.argv.end(), {"--input", input});
  }
  run.env = {{"MORVANE_HEADLESS", "1"}, {"MORVANE_FILE_LOG", log}, {"MORVANE_KILL_UNDER", save}};
  if (kill_at > 0) run.env["MORVANE_KILL_AT"] = std::to_string(kill_at);
  return testing_support::RunWatched(run);
}

std::string Bytes(const std::string& path) {
  std::string bytes;
  testing_support::ReadFile(path, &bytes);
  return bytes;
}

std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (plat::IsWriterTemporary(entry.path().filename().string())) names.push_back(entry.path().filename());
  }
  return names;
}

// Whether the tool's dump reads `file` whole. Its verdict depends on the bytes alone, and the
// backups of most runs hold the same few versions: each is dumped once, not at every kill.
bool DumpsWhole(const std::string& file, std::map<std::string, bool>* verdicts) {
  std::string bytes;
  if (testing_support::ReadFile(file, &bytes)) {
    if (auto it = verdicts->find(bytes); it != verdicts->end()) return it->second;
  }
  int status = -1;
  testing_support::RunTool("save dump '" + file + "' >/dev/null 2>&1", &status);
  // A file that could not be read here is dumped again the next time.
  if (!bytes.empty()) (*verdicts)[bytes] = status == 0;
  return status == 0;
}

TEST(InterruptedWrites, AQuickSaveKilledAtAnyCallLeavesTheOldOrTheNewAndNoTemporary) {
  TempDir dir;
  const std::string input = dir.Write("quick-save.txt", kQuickSave);
  // The old state: one quick save made.
  const std::string seed = dir.File("seed");
  ASSERT_EQ(Play(seed, input, dir.File("seed.log")).status, 0);
  const std::string old_save = Bytes(seed + "/gamesave.sav");
  ASSERT_FALSE(old_save.empty());
  // The new state, and how many write-related calls lead to it.
  const std::string full = dir.File("full");
  fs::copy(seed, full);
  ASSERT_EQ(Play(full, input, dir.File("full.log")).status, 0);
  const std::string new_save = Bytes(full + "/gamesave.sav");
  ASSERT_NE(new_save, old_save) << "the second quick save changed nothing";
  long long calls = 0;
  for (const std::string& line : testing_support::ReadLines(dir.File("full.log"))) {
    if (line.rfind("calls ", 0) == 0) calls = std::stoll(line.substr(6));
  }
  ASSERT_GT(calls, 0);

  std::map<std::string, bool> verdicts;
  // Under a sanitizer, which looks for memory faults on the way back from a kill rather than for
  // another order of calls, every third call and the last; the ordinary build kills at each one.
  const long long stride = testing_support::kSanitized ? 3 : 1;
  for (long long k = 1; k <= calls; k = (k < calls && k + stride > calls) ? calls : k + stride) {
    SCOPED_TRACE("killed before write-related call " + std::to_string(k) + " of " + std::to_string(calls));
    const std::string save = dir.File("run" + std::to_string(k));
    fs::copy(seed, save);
    const testing_support::WatchedResult killed = Play(save, input, dir.File("kill.log"), k);
    EXPECT_EQ(killed.status, 128 + 9);
    const std::string now = Bytes(save + "/gamesave.sav");
    EXPECT_TRUE(now == old_save || now == new_save)
        << "gamesave.sav is neither the old nor the new (" << now.size() << " bytes)";
    for (const auto& entry : fs::directory_iterator(save)) {
      const std::string name = entry.path().filename();
      if (name.rfind("system.da", 0) == 0) {
        EXPECT_TRUE(DumpsWhole(entry.path(), &verdicts)) << name << " is damaged";
      }
    }
    // Started again: the temporaries of the killed writer are gone, the save is kept.
    ASSERT_EQ(Play(save, "", dir.File("again.log")).status, 0);
    EXPECT_EQ(Temporaries(save), std::vector<std::string>());
    EXPECT_EQ(Bytes(save + "/gamesave.sav"), now);
    fs::remove_all(save);
  }
}

// Whether a file reads as system data.
bool ReadsAsSystemData(const std::string& path) {
  const std::string bytes = Bytes(path);
  SettingsBlock settings{};
  auto cells = std::make_unique<PersistentCellArray>();
  return DecodeSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &settings, *cells) ==
         SystemDataStatus::kOk;
}

// Each of system.dat and its backups written anew under a key of its own, so that no two are
// alike: the headless runs draw the same key at the same moment of each run.
void RekeySystemData(const std::string& folder) {
  std::vector<std::string> names = {kSystemDataName};
  for (int n = 0; n < kSystemBackupCount; ++n) names.push_back(SystemBackupName(n));
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string path = folder + "/" + names[i];
    const std::string bytes = Bytes(path);
    SettingsBlock settings{};
    auto cells = std::make_unique<PersistentCellArray>();
    ASSERT_EQ(DecodeSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &settings, *cells),
              SystemDataStatus::kOk)
        << names[i];
    const std::vector<uint8_t> rekeyed = EncodeSystemData(settings, *cells, 0, 0x5EED0000u + static_cast<uint32_t>(i));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(rekeyed.data()), static_cast<std::streamsize>(rekeyed.size()));
    ASSERT_TRUE(out.good()) << names[i];
  }
}

// A start in a full save folder (the file and its ten backups) killed at each write-related call in
// turn: at most one state is ever set aside, and the next run, ending normally, takes it back or
// drops it, leaving the file and ten backups that read whole and nothing beside them. No state
// fills two of them: a kill between the copy of system.dat to the first backup and the new file's
// rename leaves that backup equal to system.dat, which the next save does not turn up again.
TEST(InterruptedWrites, AStartKilledWhileTheBackupsTurnLeavesNothingSetAsideAfterTheNextRun) {
  TempDir dir;
  const std::string seed = dir.File("seed");
  for (int run = 0; run < 12; ++run) ASSERT_EQ(Play(seed, "", dir.File("seed.log")).status, 0);
  RekeySystemData(seed);
  // The killed runs play longer than the next: their exit writes another play time, at another
  // moment of the clock (so under another key), as runs of the game apart in time do. Equal
  // bytes would otherwise come of the clock alone.
  constexpr int kKilledFrames = 90;
  const std::string full = dir.File("full");
  fs::copy(seed, full);
  ASSERT_EQ(Play(full, "", dir.File("full.log"), 0, kKilledFrames).status, 0);
  long long calls = 0;
  for (const std::string& line : testing_support::ReadLines(dir.File("full.log"))) {
    if (line.rfind("calls ", 0) == 0) calls = std::stoll(line.substr(6));
  }
  ASSERT_GT(calls, 0);
  const long long stride = testing_support::kSanitized ? 3 : 1;
  int killed_with_one_aside = 0;
  for (long long k = 1; k <= calls; k += stride) {
    SCOPED_TRACE("killed before write-related call " + std::to_string(k) + " of " + std::to_string(calls));
    const std::string save = dir.File("run" + std::to_string(k));
    fs::copy(seed, save);
    EXPECT_EQ(Play(save, "", dir.File("kill.log"), k, kKilledFrames).status, 128 + 9);
    const size_t aside = testing_support::SetAsideBackups(save).size();
    EXPECT_LE(aside, 1u);
    killed_with_one_aside += aside == 1;
    ASSERT_EQ(Play(save, "", dir.File("again.log")).status, 0);
    EXPECT_EQ(testing_support::SetAsideBackups(save), std::vector<std::string>());
    EXPECT_EQ(Temporaries(save), std::vector<std::string>());
    EXPECT_TRUE(ReadsAsSystemData(save + "/system.dat"));
    std::map<std::string, std::string> holders;  // bytes, the first file holding them
    holders[Bytes(save + "/system.dat")] = "system.dat";
    for (int n = 0; n < kSystemBackupCount; ++n) {
      const std::string name = SystemBackupName(n);
      EXPECT_TRUE(ReadsAsSystemData(save + "/" + name)) << name;
      const auto [it, fresh] = holders.emplace(Bytes(save + "/" + name), name);
      EXPECT_TRUE(fresh) << name << " holds what " << it->second << " holds";
    }
    fs::remove_all(save);
  }
  EXPECT_GT(killed_with_one_aside, 0) << "no kill came while a backup was set aside";
}

// Where flock is made of record locks (the Linux NFS client), an exclusive lock needs a descriptor
// open for writing (the file shim answers EBADF otherwise, as such a client does). A start still
// clears what a killed write left there, and a save still waits for another process's turn: while
// this test keeps the folder's turn, the game writes nothing of its system data, and once it lets
// go the game saves and ends well, having said nothing of a folder it could not hold.
TEST(InterruptedWrites, OnAFolderWhoseLocksNeedWriteAccessTheStartClearsAndSavesTakeTurns) {
  TempDir dir;
  const std::string save = dir.File("save");
  // A folder the game saved in before, without its last good copy: the start writes it anew.
  ASSERT_EQ(Play(save, "", dir.File("seed.log")).status, 0);
  fs::remove(save + "/system.da_");
  const std::string left = dir.Write("save/.system.dat.0123456789abcdef", "half a file");
  plat::FolderTurn other;
  ASSERT_EQ(other.Take(save.c_str(), 0), plat::FolderTurn::Result::kHeld);

  const std::string log = dir.File("files.log");
  testing_support::WatchedRun run;
  run.argv = {testing_support::MorvaneToolPath(), "play", kGame, "--save-dir", save, "--frames", "30"};
  run.env = {{"MORVANE_HEADLESS", "1"}, {"MORVANE_FILE_LOG", log}, {"MORVANE_FLOCK_NEEDS_WRITE", "1"}};
  run.output_file = dir.File("output.txt");
  double own_s = 0, asked_at_s = -1;
  bool held = true;
  std::string written_while_held;
  run.own_s = &own_s;
  // Kept for a second of the game's own time once it opened the turn's file: time enough for a
  // write that does not wait.
  run.terminate_when = [&] {
    if (!held) return false;
    bool asked = false;
    for (const std::string& line : testing_support::ReadLines(log, true)) {
      if (line == "w " + save + "/" + plat::kFolderTurnFile) {
        asked = true;
        if (asked_at_s < 0) asked_at_s = own_s;
      } else if (asked && written_while_held.empty() &&
                 (line.rfind("w " + save + "/", 0) == 0 || line.rfind("rename " + save + "/", 0) == 0)) {
        written_while_held = line;
      }
    }
    if (asked_at_s >= 0 && own_s - asked_at_s > 1.0) {
      other.Release();
      held = false;
    }
    return false;
  };
  const testing_support::WatchedResult r = testing_support::RunWatched(run);
  other.Release();
  std::string output;
  testing_support::ReadFile(run.output_file, &output);
  SCOPED_TRACE("the game said:\n" + output);
  EXPECT_EQ(r.status, 0);
  EXPECT_GE(asked_at_s, 0) << "the game never opened the folder's turn";
  EXPECT_EQ(written_while_held, "") << "written while another process had the folder's turn";
  EXPECT_FALSE(fs::exists(left)) << "the killed write's temporary was not cleared";
  EXPECT_EQ(output.find("without taking turns"), std::string::npos);
  EXPECT_EQ(output.find("cannot be held"), std::string::npos);
  std::map<std::string, bool> verdicts;
  EXPECT_TRUE(DumpsWhole(save + "/system.dat", &verdicts));
  EXPECT_TRUE(fs::exists(save + "/system.da_"));
}

}  // namespace
