// A request to end that the program took but never serves (its main thread held where it does not
// come back from): 2 s after the signal (never sooner) the watcher ends the program by that signal
// and says so; a program that ends by itself within the 2 s is left to its own end, and so is one
// that a busy machine keeps from the processors on its way out for longer.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

#include "platform/system/termination.h"
#include "tests/support/busy_loops.h"

namespace {

// On one processor with twenty busy loops, asks itself to end and goes its way out for 2.6 s, of
// which the crowd leaves it a fraction on the processor. Exits 0 once out, 3 when the crowd did not
// hold it (the case would show nothing).
[[noreturn]] void ServeSlowlyOnACrowdedProcessor() {
  const int cpu = testing_support::FirstAllowedProcessor();
  testing_support::PinToProcessor(cpu);
  // Ended with this process's _Exit, by their parent's death.
  testing_support::BusyLoops loops(20, cpu);
  plat::WatchTerminationRequests([] { return true; });
  timespec begun{};
  ::clock_gettime(CLOCK_MONOTONIC, &begun);
  ::kill(::getpid(), SIGTERM);
  // Busy on its way out until 2.6 s have passed: the crowd leaves it a small share of that.
  auto seconds = [](const timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9; };
  timespec now{}, used{};
  do {
    ::clock_gettime(CLOCK_MONOTONIC, &now);
  } while (seconds(now) - seconds(begun) < 2.6);
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  std::_Exit(seconds(used) < 1.5 ? 0 : 3);
}

}  // namespace

TEST(Threads, ARequestTakenButNeverServedEndsTheProgramBySignalAfterTwoSeconds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    int signal;
    bool exit_written;
    const char* said;
  } cases[] = {
      {"held before the exit write", SIGTERM, false,
       "SIGTERM not served within [0-9]+ s \\(held up, waiting on something that does not answer\\); ended by the "
       "signal, its exit write given up"},
      {"held after the exit write", SIGHUP, true,
       "SIGHUP not served within [0-9]+ s \\(held up after its exit write\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
          plat::WatchTerminationRequests([] { return true; });
          if (c.exit_written) plat::NoteExitWritten();
          ::kill(::getpid(), c.signal);
          ::sleep(30);
          std::_Exit(0);
        },
        testing::KilledBySignal(c.signal), c.said);
    // The watcher counts the main thread's own time, never more than the wall clock's: its end
    // comes no sooner than 2 s after the signal, however busy the machine.
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count(), 2.0)
        << "ended before its 2 s";
  }
  // Taken and served in a tenth of the limit: the program's own end.
  EXPECT_EXIT(
      {
        plat::WatchTerminationRequests([] { return true; });
        ::kill(::getpid(), SIGINT);
        ::usleep(200 * 1000);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
  // Served by a main thread that a busy machine keeps from the processors past the limit: the
  // watcher counts the main thread's own time, and leaves it to its end.
  EXPECT_EXIT(ServeSlowlyOnACrowdedProcessor(), testing::ExitedWithCode(0), "");
}
