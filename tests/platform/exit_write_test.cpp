// A request to end whose way out has begun its exit write: the write runs to its end however long
// the disk takes (the time is not held against the 2 s limit), the limit still holds after it, and
// a write that never returns is ended by its own guard. Each case blocks where a slow disk's flush
// would, waiting on no processor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/system/termination.h"
#include "tests/support/sanitizers.h"

namespace {

enum class After { kExit, kHold };

struct Case {
  const char* name;
  bool begun_before_signal;  // the write was already under way when the signal came
  int write_s;               // how long the write takes; 0: it never returns
  After after;               // once written: the program's own end, or held where it never returns
};

[[noreturn]] void EndWithExitWrite(const Case& c) {
  plat::WatchTerminationRequests([] { return true; });
  if (c.begun_before_signal) plat::NoteExitWriteBegun();
  ::kill(::getpid(), SIGTERM);
  if (!c.begun_before_signal) plat::NoteExitWriteBegun();
  if (c.write_s == 0) {
    for (;;) ::pause();
  }
  ::sleep(static_cast<unsigned>(c.write_s));
  plat::NoteExitWritten();
  if (c.after == After::kHold) {
    for (;;) ::pause();
  }
  std::_Exit(0);
}

}  // namespace

TEST(ExitWrite, ASlowExitWriteRunsToItsEndAndOnlyAWriteThatNeverReturnsIsEndedByItsGuard) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Twice the 2 s limit of the ordinary build; under a sanitizer its limit is 10 s.
  const int slow_s = testing_support::kSanitized ? 14 : 4;
  const Case served[] = {
      {"begun after the signal", false, slow_s, After::kExit},
      {"begun before the signal", true, slow_s, After::kExit},
  };
  for (const Case& c : served) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(EndWithExitWrite(c), testing::ExitedWithCode(0), "");
  }
  // After its write the program still has only the rest of its limit.
  EXPECT_EXIT(EndWithExitWrite({"held after a slow write", false, slow_s, After::kHold}),
              testing::KilledBySignal(SIGTERM),
              "SIGTERM not served within [0-9]+ s \\(held up after its exit write\\); ended by the signal");
  // A write that never returns (a disk gone away): ended by its guard, said so.
  EXPECT_EXIT(EndWithExitWrite({"a write that never returns", false, 0, After::kExit}),
              testing::KilledBySignal(SIGTERM),
              testing_support::kSanitized
                  ? "SIGTERM not served within 80 s \\(its exit write held up, waiting on a disk that does not "
                    "answer\\); ended by the signal, its exit write given up"
                  : "SIGTERM not served within 60 s \\(its exit write held up, waiting on a disk that does not "
                    "answer\\); ended by the signal, its exit write given up");
}
