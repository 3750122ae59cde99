// The hang guard of a watched run: a program that waits on nothing that comes is killed at its
// limit, one that a busy machine keeps from the processors runs to its own end; the own clock
// leaves out each thread's waits for a processor, whenever they came.
#include "tests/support/watched_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/busy_loops.h"

namespace {

using testing_support::RunWatched;
using testing_support::WatchedResult;
using testing_support::WatchedRun;

// A shell counting on one processor: work of its own, no waiting.
WatchedRun Counting(int cpu, int to) {
  WatchedRun run;
  run.argv = {"/usr/bin/taskset", "-c", std::to_string(cpu),
              "/bin/sh",          "-c", "i=0; while [ $i -lt " + std::to_string(to) + " ]; do i=$((i+1)); done"};
  run.preload = false;
  return run;
}

TEST(WatchedRuns, AProgramKeptFromTheProcessorsRunsOnAndOneThatWaitsIsAHang) {
  if (::access("/usr/bin/taskset", X_OK) != 0) GTEST_SKIP() << "no taskset (util-linux)";
  using Clock = std::chrono::steady_clock;
  const int cpu = testing_support::FirstAllowedProcessor();

  // The count alone: the processor time it needs, which other loads leave as it is.
  const WatchedResult by_itself = RunWatched(Counting(cpu, 100000));
  ASSERT_EQ(by_itself.status, 0);
  ASSERT_FALSE(by_itself.hung);

  // Eight loops beside it on its processor: it takes some nine times as long, and its limit, twice
  // the processor time it needs and half a second (the kernel counts a wait once it ends: the one
  // under way when the limit is looked at is not in the figure yet), passes long before its end.
  {
    testing_support::BusyLoops loops(8, cpu);
    WatchedRun crowded = Counting(cpu, 100000);
    crowded.wall_limit_s = 2 * by_itself.cpu_s + 0.5;
    const auto begun = Clock::now();
    const WatchedResult r = RunWatched(crowded);
    const double took_s = std::chrono::duration<double>(Clock::now() - begun).count();
    EXPECT_FALSE(r.hung) << "killed as hung after " << took_s << " s, " << r.kept_from_processors_s
                         << " s of them kept from the processors; it needs " << by_itself.cpu_s << " s";
    EXPECT_EQ(r.status, 0);
    // Unless the loops truly crowded it, the case shows nothing.
    EXPECT_GT(took_s, crowded.wall_limit_s) << "the loops did not slow the run";
  }

  // A program that waits on something that never comes is a hang at its limit, busy machine or not.
  WatchedRun waiting;
  waiting.argv = {"/bin/sleep", "1000"};
  waiting.preload = false;
  waiting.wall_limit_s = 0.5;
  const auto waited = Clock::now();
  const WatchedResult w = RunWatched(waiting);
  EXPECT_TRUE(w.hung);
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - waited).count(), 30) << "hang guard";
}

// This thread's time ready to run, waiting for a processor, so far; -1 without the kernel's account.
double ThreadWaitedS() {
  std::ifstream in("/proc/thread-self/schedstat");
  unsigned long long ran = 0, waited = 0;
  return in >> ran >> waited ? static_cast<double>(waited) / 1e9 : -1;
}

// Spins for `seconds` of wall-clock time on `cpu`, beside the busy loops there: the time it stood
// ready to run meanwhile.
double CrowdedFor(int cpu, double seconds) {
  testing_support::PinToProcessor(cpu);
  const double before = ThreadWaitedS();
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    asm volatile("" ::: "memory");
  }
  return ThreadWaitedS() - before;
}

// Three threads crowded one after another: A before the clock starts (for longer than the others
// after it), B (there at the start) and then C (made later) after. The clock leaves out B's waits
// once B is done and C's once C is done: each thread counted from its own figure at the start, a
// thread made later from zero. The largest figure's change (A's, none) would leave out neither.
TEST(WatchedRuns, TheOwnClockLeavesOutTheWaitsOfEachThreadCrowdedSinceItStarted) {
  if (ThreadWaitedS() < 0) GTEST_SKIP() << "the kernel keeps no scheduler statistics (/proc/thread-self/schedstat)";
  const int cpu = testing_support::FirstAllowedProcessor();
  // Made before any thread: the loops are forked processes.
  testing_support::BusyLoops loops(8, cpu);
  std::atomic<int> phase{0};  // 1: B's turn, 2: C's, 3: all end
  std::atomic<double> a_waited{-1}, b_waited{-1}, c_waited{-1};
  auto idle_until = [&phase](int p) {
    while (phase.load() < p) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  std::thread a([&] {
    a_waited = CrowdedFor(cpu, 3.0);
    idle_until(3);
  });
  while (a_waited.load() < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::thread b([&] {
    idle_until(1);
    b_waited = CrowdedFor(cpu, 1.0);
    idle_until(3);
  });
  testing_support::OwnClock own(::getpid());
  const auto start = std::chrono::steady_clock::now();
  // The waits the clock leaves out by the end of a thread's turn: wall-clock time less its own.
  auto left_out_when = [&](const std::atomic<double>& waited) {
    while (waited.load() < 0) {
      own.Seconds();  // looked at as a hang guard looks, while the threads run
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double own_s = own.Seconds();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - own_s;
  };
  phase = 1;
  const double after_b = left_out_when(b_waited);
  phase = 2;
  std::thread c([&] {
    c_waited = CrowdedFor(cpu, 2.0);
    idle_until(3);
  });
  const double after_c = left_out_when(c_waited);
  phase = 3;
  a.join();
  b.join();
  c.join();
  // Unless the loops crowded each thread, and A more than the others, the case shows nothing.
  ASSERT_GT(b_waited.load(), 0.5) << "the loops did not crowd B";
  ASSERT_GT(c_waited.load(), b_waited.load() + 0.3) << "the loops did not crowd C more than B";
  ASSERT_GT(a_waited.load(), c_waited.load()) << "A was not crowded more than C before the clock started";
  // The kernel counts a wait once it ends: a few milliseconds of slack.
  EXPECT_GT(after_b, b_waited.load() - 0.05)
      << "left out of the clock by the end of B's turn; A waited " << a_waited.load() << " s before the clock";
  EXPECT_GT(after_c, c_waited.load() - 0.05) << "left out of the clock by the end of C's turn (C made after the "
                                                "clock started); B waited "
                                             << b_waited.load() << " s";
  std::printf("waited: A %.2f s before the clock, B %.2f s and C %.2f s after; left out %.2f s, then %.2f s\n",
              a_waited.load(), b_waited.load(), c_waited.load(), after_b, after_c);
}

}  // namespace
