// A request to end whose way out has begun its exit write, or that comes while a save is under
// way: the writes run to their end however long the disk takes (the time is not held against the
// 2 s limit), the limit still holds after them, and a write that never returns is ended by their
// guard. Each case blocks where a slow disk's flush would, waiting on no processor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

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

namespace {

constexpr int kLimitS = testing_support::kSanitized ? 10 : 2;
// The guard, shortened for these cases to a little over the limit.
constexpr int kGuardS = kLimitS + 4;
constexpr int kNever = -1;  // a write that never returns

struct Flow {
  int save_s;        // a save under way when the request comes; 0: none
  int exit_write_s;  // then the exit write; 0: none, the program held where it never returns
  int second;        // a second request this far into the exit write (the save, without one), ms; -1: none
};

[[noreturn]] void SaveThenEnd(const Flow& f) {
  ::setenv("MORVANE_WRITE_GUARD_MS", std::to_string(kGuardS * 1000).c_str(), 1);
  plat::WatchTerminationRequests([] { return true; });
  auto write_for = [](int seconds, int second_ms) {
    if (second_ms >= 0) {
      ::usleep(static_cast<useconds_t>(second_ms) * 1000);
      ::kill(::getpid(), SIGINT);  // another signal than the first: never merged with it
    }
    if (seconds == kNever) {
      for (;;) ::pause();
    }
    ::sleep(static_cast<unsigned>(seconds));
  };
  if (f.save_s != 0) {
    plat::NoteDataWriteBegun();
    ::kill(::getpid(), SIGTERM);
    write_for(f.save_s, f.exit_write_s == 0 ? f.second : -1);
    plat::NoteDataWriteEnded();
  } else {
    ::kill(::getpid(), SIGTERM);
  }
  if (f.exit_write_s == 0) {
    for (;;) ::pause();
  }
  plat::NoteExitWriteBegun();
  write_for(f.exit_write_s, f.second);
  plat::NoteExitWritten();
  std::_Exit(0);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

// A save under way when the request comes is made, then the exit write, past the limit together;
// only the time outside them counts against the limit, and their guard ends one that never
// returns, in all: the guard's figure, shortened here through the environment, is where it ends.
TEST(ExitWrite, ASaveUnderWayWhenTheRequestComesIsMadeThenTheExitWriteWithinTheirGuard) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string guard = std::to_string(kGuardS) + " s";
  {
    SCOPED_TRACE("a save past the limit, then the exit write");
    EXPECT_EXIT(SaveThenEnd({kLimitS + 1, 1, -1}), testing::ExitedWithCode(0), "");
  }
  {
    SCOPED_TRACE("a save, then held where it never returns: the limit counts from the save's end");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(SaveThenEnd({1, 0, -1}), testing::KilledBySignal(SIGTERM),
                "SIGTERM not served within " + std::to_string(kLimitS) +
                    " s \\(held up, waiting on something that does not answer\\); ended by the signal, its exit "
                    "write given up");
    EXPECT_GE(Seconds(start), 1 + kLimitS - 0.1);
  }
  {
    SCOPED_TRACE("a save that never returns");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(SaveThenEnd({kNever, 1, -1}), testing::KilledBySignal(SIGTERM),
                "SIGTERM not served within " + guard +
                    " \\(a save held up, waiting on a disk that does not answer\\); ended by the signal, the save "
                    "and its exit write given up");
    EXPECT_GE(Seconds(start), kGuardS - 0.1);
  }
  {
    SCOPED_TRACE("a save, then an exit write that never returns");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(SaveThenEnd({kLimitS + 1, kNever, -1}), testing::KilledBySignal(SIGTERM),
                "SIGTERM not served within " + guard +
                    " \\(its exit write held up, waiting on a disk that does not answer\\); ended by the signal, "
                    "its exit write given up");
    EXPECT_GE(Seconds(start), kGuardS - 0.1);
  }
}

// A second request ends the program at once, in a slow save or exit write as anywhere, and says
// that the exit write was given up.
TEST(ExitWrite, ASecondRequestDuringASlowWriteEndsAtOnceSayingTheExitWriteWasGivenUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SaveThenEnd({0, kLimitS + 3, 300}), testing::KilledBySignal(SIGINT),
              "SIGINT again while its exit write was under way; ended at once by the second request, its exit "
              "write given up");
  EXPECT_EXIT(SaveThenEnd({kLimitS + 3, 0, 300}), testing::KilledBySignal(SIGINT),
              "SIGINT again before its exit write; ended at once by the second request, its exit write given up");
}
