// Runs a program of the build as a child with the file shim preloaded (tests/support/file_shim.c)
// and the environment the test gives, and measures it: its processor time and peak memory from
// the kernel's own account, and, when asked, how long it took to end after SIGTERM.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// The shim as the build made it.
std::string FileShimPath();

struct WatchedRun {
  std::vector<std::string> argv;
  std::map<std::string, std::string> env;  // set on top of the test's own environment
  std::string folder;                      // the working folder; empty: the test's
  std::string output_file;                 // standard output and error; empty: /dev/null
  bool preload = true;                     // with the file shim
  // When set, asked every 10 ms of the run: once it answers true, `signal` is sent.
  std::function<bool()> terminate_when;
  // When set, kept up to date before each ask: the run's own time so far, as the limit counts it.
  double* own_s = nullptr;
  int signal = 15;  // SIGTERM
  // When not negative, `signal` is sent once more this long after the first.
  double second_signal_after_s = -1;
  // SIGKILL after this, and the run counts as hung: the time the program ran or waited on
  // something, not the time it stood ready to run while others had the processors (a busy machine
  // stretches a run, a hang is the program's own).
  double wall_limit_s = 60;
};

struct WatchedResult {
  int status = -1;          // the exit status, 128 + N after signal N, -1: not started
  bool hung = false;        // killed at the wall limit
  bool terminated = false;  // the signal was sent
  double cpu_s = 0;         // user and system time
  long max_rss_kb = 0;      // peak resident memory
  // From the signal to the end, as the limit counts (not the time the program stood ready to
  // run); -1 when none was sent.
  double end_after_term_s = -1;
  double end_after_second_s = -1;     // the same from the second signal
  double kept_from_processors_s = 0;  // last looked at: how long the program stood ready to run
};

// How long a running program stood ready to run while others had the processors, by the kernel's
// scheduler statistics (/proc/PID/task/*/schedstat): each thread's figure, kept after it ended.
class KeptFromProcessors {
 public:
  // Each thread's figure (seconds) by its id.
  using Figures = std::map<long long, double>;
  explicit KeptFromProcessors(int pid) : pid_(pid) {}
  // Looks again; the figures as they stand.
  const Figures& Look();
  // Looks again: the most any thread stood ready to run since `mark` (an earlier Look), a thread
  // made since counted from zero; with no mark, the most of any thread since the program began.
  // Each thread's own change, not the change of the largest figure: a thread kept waiting before
  // the mark would hide every other thread's waits after it. 0 where the kernel keeps no account.
  double Seconds(const Figures& mark = {});

 private:
  int pid_;
  Figures waited_;
};

// The time running programs have had since the clock was made: the wall-clock time gone by, less
// the most that any of their threads (a thread made later counted from its start) stood ready to
// run while others had the processors. The largest such wait, not the sum: threads wait side by
// side, and the one held longest is the furthest behind. The clock of a hang guard that a busy
// machine does not set off; given the X server beside the game, its waits are left out too (the
// game waits on a server that waits for a processor).
class OwnClock {
 public:
  explicit OwnClock(int pid) : OwnClock(std::vector<int>{pid}) {}
  explicit OwnClock(const std::vector<int>& pids);
  // Looks again; once a program has ended, the time it stood ready to run is that of the last
  // look made while it ran.
  double Seconds();

 private:
  std::vector<KeptFromProcessors> kept_;
  std::vector<KeptFromProcessors::Figures> at_start_;
  std::chrono::steady_clock::time_point start_;
};

WatchedResult RunWatched(const WatchedRun& run);

// Lines of a file (none when it is missing). With `complete_only`, a last line without its end
// is left out: the file's writer may still be at it.
std::vector<std::string> ReadLines(const std::string& path, bool complete_only = false);

// The game's own account of its way out after a request to end (SIGTERM, SIGINT, SIGHUP), from
// its trace line at the exit (MORVANE_TRACE on): the frames it ran after taking the request and
// the writes it began before its exit write. Both -1 when no such line was written (the request
// never taken, or the program ended otherwise).
struct EndOnRequest {
  long long frames = -1;
  long long writes = -1;
  long long frames_in_all = -1;  // of the whole run
};
EndOnRequest EndOnRequestAccount(const std::string& output_file);

}  // namespace testing_support
