// A request to end that the program took but never serves (its main thread held where it does not
// come back from): 2 s after the signal the watcher ends the program by that signal and says so;
// a program that ends by itself within the 2 s is left to its own end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/system/termination.h"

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
    EXPECT_EXIT(
        {
          plat::WatchTerminationRequests([] { return true; });
          if (c.exit_written) plat::NoteExitWritten();
          ::kill(::getpid(), c.signal);
          ::sleep(30);
          std::_Exit(0);
        },
        testing::KilledBySignal(c.signal), c.said);
  }
  // Taken and served in 1.5 s: the program's own end.
  EXPECT_EXIT(
      {
        plat::WatchTerminationRequests([] { return true; });
        ::kill(::getpid(), SIGINT);
        ::usleep(1500 * 1000);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
}
