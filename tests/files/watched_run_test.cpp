// The hang guard of a watched run: a program that waits on nothing that comes is killed at its
// limit, one that a busy machine keeps from the processors runs to its own end.
#include "tests/support/watched_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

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

}  // namespace
