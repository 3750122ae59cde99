// SIGTERM on a story page of `morvane-tool play` whose save folder is slow: every flush there takes
// 3 s (a USB stick, a disk under load, a network file system), or another process of the game holds
// the folder's turn for 4 s when the signal comes. The exit write is made all the same (the system
// data holds the session's play time) and the run ends with 128 + the signal, nothing said of a
// request not served. A turn held past the save's own wait (5 s) fails the write with its box, as
// any save, and the run still ends by its own way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/sample/game_driver.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"
#include "tests/support/watched_run.h"

namespace {

namespace fs = std::filesystem;

// The session on the page, in frames of 16 ms: its play time is 4 s or more.
constexpr int kFramesOnThePage = 300;
constexpr int kFlushMs = 3000;
constexpr int kTurnWaitMs = 5000;  // how long a save waits for the folder's turn
// The write's own guard is 60 s; a run past it is held, not slow.
constexpr double kHangGuardS = 120;

// Another process of the game, as far as the folder's turn goes: it takes the turn (an exclusive
// lock on the folder's lock file), says so through a pipe, keeps it for `ms` and ends.
pid_t HoldTurn(const std::string& lock_file, int ms) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int fd = ::open(lock_file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
    (void)!::write(ready[1], &held, 1);
    ::usleep(static_cast<useconds_t>(ms) * 1000);
    ::_exit(0);
  }
  ::close(ready[1]);
  char held = 0;
  const bool ok = pid > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
  ::close(ready[0]);
  return ok ? pid : -1;
}

int64_t OutputNumber(const std::string& output_file, const std::string& start) {
  int64_t n = -1;
  for (const std::string& line : testing_support::ReadLines(output_file)) {
    if (line.rfind(start, 0) == 0) n = std::stoll(line.substr(start.size()));
  }
  return n;
}

// `morvane-tool play` of the sample on "input.txt" in `dir`, saving in `saves`, every flush there
// taking 3 s when `slow_flush`.
testing_support::WatchedRun PlayRun(const testing_support::TempDir& dir, const std::string& saves, bool slow_flush) {
  testing_support::WatchedRun run;
  run.argv = {testing_support::MorvaneToolPath(),
              "play",
              sample_test::GameFolder(),
              "--save-dir",
              saves,
              "--input",
              dir.File("input.txt")};
  run.env = {{"HOME", dir.File("home")},
             {"XDG_CONFIG_HOME", dir.File("home/.config")},
             {"XDG_DATA_HOME", dir.File("home/.local/share")},
             {"MORVANE_HEADLESS", "1"}};
  if (slow_flush) {
    run.env["MORVANE_FSYNC_DELAY_MS"] = std::to_string(kFlushMs);
    run.env["MORVANE_SLOW_FOLDER"] = saves;
  }
  run.output_file = dir.File("out.txt");
  run.wall_limit_s = kHangGuardS;
  return run;
}

// The temporary of a write of `name` in `folder` (".NAME.<16 hex>"), if one is there.
bool WriteUnderWay(const std::string& folder, const std::string& name) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    if (e.path().filename().string().rfind("." + name + ".", 0) == 0) return true;
  }
  return false;
}

}  // namespace

TEST(SlowDisk, ASignalsExitWriteIsMadeWhenTheSaveFolderIsSlowOrItsTurnHeld) {
  struct Case {
    const char* name;
    bool slow_flush;    // every flush of the save folder 3 s
    int turn_held_ms;   // another process holds the folder's turn this long from the signal
    bool written;       // the exit write is made
    double at_least_s;  // what the exit write must then have waited, from the signal
  } cases[] = {
      {"every flush 3 s", true, 0, true, kFlushMs / 1000.0},
      {"the folder's turn held 4 s", false, 4000, true, 3.5},
      {"the folder's turn held past the save's wait", false, kTurnWaitMs + 3000, false, kTurnWaitMs / 1000.0 - 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const std::string saves = dir.File("saves");
    fs::create_directories(saves);
    const std::string marker = dir.File("on-the-page.png");
    dir.Write("input.txt", "wait stage 3 110 within 3000\n+0 click 566 327\nwait page within 900\n+" +
                               std::to_string(kFramesOnThePage) + " shot " + marker + "\n");
    testing_support::WatchedRun run = PlayRun(dir, saves, c.slow_flush);
    struct stat at_signal {};
    pid_t holder = -1;
    run.terminate_when = [&] {
      if (!fs::exists(marker)) return false;
      ::stat((saves + "/system.dat").c_str(), &at_signal);
      if (c.turn_held_ms > 0) holder = HoldTurn(saves + "/.morvane.lock", c.turn_held_ms);
      return true;
    };
    const testing_support::WatchedResult r = testing_support::RunWatched(run);
    if (holder > 0) ::waitpid(holder, nullptr, 0);
    std::string output;
    for (const std::string& line : testing_support::ReadLines(run.output_file)) output += line + "\n";
    ASSERT_TRUE(r.terminated) << "the run never came to the page\n" << output;
    if (c.turn_held_ms > 0) {
      ASSERT_GT(holder, 0) << "the turn could not be taken";
    }
    std::printf("%s: signal to end %.3f s\n", c.name, r.end_after_term_s);
    EXPECT_FALSE(r.hung) << output;
    EXPECT_EQ(r.status, 128 + SIGTERM) << output;
    EXPECT_EQ(output.find("not served within"), std::string::npos) << output;
    // The program's own way out, after its account of the run.
    const int64_t frames = OutputNumber(run.output_file, "frames ");
    EXPECT_GE(frames, kFramesOnThePage) << output;
    // The exit write waited on the disk or the turn: the case did what it says.
    EXPECT_GE(r.end_after_term_s, c.at_least_s);
    struct stat after {};
    ASSERT_EQ(::stat((saves + "/system.dat").c_str(), &after), 0);
    const bool changed = after.st_ino != at_signal.st_ino || after.st_mtim.tv_sec != at_signal.st_mtim.tv_sec ||
                         after.st_mtim.tv_nsec != at_signal.st_mtim.tv_nsec;
    if (!c.written) {
      // Refused as any save whose turn does not come, named in its box; the file is as it was.
      EXPECT_FALSE(changed) << output;
      EXPECT_NE(output.find("box "), std::string::npos) << output;
      EXPECT_NE(output.find(saves + "/system.dat"), std::string::npos) << output;
      continue;
    }
    // The exit write: system.dat written after the signal, with the session's play time.
    EXPECT_TRUE(changed) << "system.dat was not written at the exit\n" << output;
    bool ok = false;
    const std::string play_time =
        sample_test::DumpValue(sample_test::SaveDump(saves + "/system.dat", &ok), "play_time");
    ASSERT_TRUE(ok && !play_time.empty()) << "system.dat after the exit";
    EXPECT_GE(std::stoll(play_time), frames * 16 / 1000 - 1) << "the play time of the run's " << frames << " frames";
  }
}

// SIGTERM a second into a quick save, every flush of the save folder taking 3 s: the save is made
// to its end, then the exit write, and the run ends with 143, nothing said of a request not served.
TEST(SlowDisk, ASignalDuringAQuickSaveKeepsTheSaveAndWritesTheExitData) {
  testing_support::TempDir dir;
  const std::string saves = dir.File("saves");
  fs::create_directories(saves);
  // The question's yes; the wait that follows is never met.
  dir.Write("input.txt",
            "wait stage 3 110 within 3000\n+0 click 566 327\nwait page within 900\n+5 key F3\n+40 click 336 197\n"
            "wait choice within 1000000000\n");
  testing_support::WatchedRun run = PlayRun(dir, saves, true);
  std::chrono::steady_clock::time_point saving{};
  struct stat at_signal {};
  bool saved_at_signal = false;
  run.terminate_when = [&] {
    if (saving == std::chrono::steady_clock::time_point{}) {
      if (WriteUnderWay(saves, "gamesave.sav")) saving = std::chrono::steady_clock::now();
      return false;
    }
    if (std::chrono::steady_clock::now() - saving < std::chrono::seconds(1)) return false;
    ::stat((saves + "/system.dat").c_str(), &at_signal);
    saved_at_signal = fs::exists(saves + "/gamesave.sav");
    return true;
  };
  const testing_support::WatchedResult r = testing_support::RunWatched(run);
  std::string output;
  for (const std::string& line : testing_support::ReadLines(run.output_file)) output += line + "\n";
  ASSERT_TRUE(r.terminated) << "the quick save was never under way\n" << output;
  // Still under way when the signal came: its flushes take 6 s.
  EXPECT_FALSE(saved_at_signal) << "the save was made before the signal; the case is not tried";
  std::printf("signal to end %.3f s\n", r.end_after_term_s);
  EXPECT_FALSE(r.hung) << output;
  EXPECT_EQ(r.status, 128 + SIGTERM) << output;
  EXPECT_EQ(output.find("not served within"), std::string::npos) << output;
  EXPECT_EQ(output.find("box "), std::string::npos) << output;
  // The quick save, whole, in the first quick slot; no temporary left.
  bool ok = false;
  const std::string slots = sample_test::SaveDump(saves + "/gamesave.sav", &ok);
  EXPECT_TRUE(ok) << "gamesave.sav after the signal\n" << output;
  EXPECT_NE(slots.find(" slot 90\n"), std::string::npos) << slots;
  EXPECT_FALSE(WriteUnderWay(saves, "gamesave.sav"));
  EXPECT_FALSE(WriteUnderWay(saves, "system.dat"));
  // Then the exit write, with the session's play time.
  struct stat after {};
  ASSERT_EQ(::stat((saves + "/system.dat").c_str(), &after), 0);
  EXPECT_TRUE(after.st_ino != at_signal.st_ino || after.st_mtim.tv_sec != at_signal.st_mtim.tv_sec ||
              after.st_mtim.tv_nsec != at_signal.st_mtim.tv_nsec)
      << "system.dat was not written at the exit\n"
      << output;
  const int64_t frames = OutputNumber(run.output_file, "frames ");
  const std::string play_time = sample_test::DumpValue(sample_test::SaveDump(saves + "/system.dat", &ok), "play_time");
  ASSERT_TRUE(ok && !play_time.empty()) << "system.dat after the exit";
  EXPECT_GE(std::stoll(play_time), frames * 16 / 1000 - 1) << "the play time of the run's " << frames << " frames";
}
