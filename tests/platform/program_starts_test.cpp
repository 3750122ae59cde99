// The counts of programs and threads started that hold each test to its `process`, `real-display`
// and `threads` labels: every way the C library offers to start a program is seen, in this process
// and in a forked child, and so is a thread started in a forked child.
#include "tests/support/program_starts.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/thread_starts.h"

namespace {

int Wait(pid_t pid) {
  int status = -1;
  return pid > 0 && waitpid(pid, &status, 0) == pid ? status : -1;
}

// Runs `start` in a forked child, which ends with what it returns (an exec returns only on failure).
int InChild(int (*start)()) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(start());
  return Wait(pid);
}

char* const kArguments[] = {const_cast<char*>("true"), nullptr};

}  // namespace

TEST(ProgramStarts, EveryWayOfStartingAProgramIsCounted) {
  if (testing_support::ProgramsStarted().others < 0) GTEST_SKIP() << "programs are not counted in this build";
  const struct {
    const char* way;
    int (*start)();  // the wait status of the program
  } ways[] = {
      {"system", [] { return std::system("true"); }},
      {"popen", [] { return pclose(popen("true", "r")); }},
      {"posix_spawn",
       [] {
         pid_t pid = 0;
         return posix_spawn(&pid, "/bin/true", nullptr, nullptr, kArguments, environ) == 0 ? Wait(pid) : -1;
       }},
      {"posix_spawnp",
       [] {
         pid_t pid = 0;
         return posix_spawnp(&pid, "true", nullptr, nullptr, kArguments, environ) == 0 ? Wait(pid) : -1;
       }},
      {"execve", [] { return InChild([] { return execve("/bin/true", kArguments, environ); }); }},
      {"execv", [] { return InChild([] { return execv("/bin/true", kArguments); }); }},
      {"execvp", [] { return InChild([] { return execvp("true", kArguments); }); }},
      {"execvpe", [] { return InChild([] { return execvpe("true", kArguments, environ); }); }},
      {"execl", [] { return InChild([] { return execl("/bin/true", "true", static_cast<char*>(nullptr)); }); }},
      {"execlp", [] { return InChild([] { return execlp("true", "true", static_cast<char*>(nullptr)); }); }},
      {"execle",
       [] { return InChild([] { return execle("/bin/true", "true", static_cast<char*>(nullptr), environ); }); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    const testing_support::ProgramStarts before = testing_support::ProgramsStarted();
    const int status = w.start();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the program ran: status " << status;
    const testing_support::ProgramStarts after = testing_support::ProgramsStarted();
    EXPECT_EQ(after.others, before.others + 1);
    EXPECT_EQ(after.x_servers, before.x_servers);
  }
}

// A program looked for is found without starting anything.
TEST(ProgramStarts, LookingForAProgramStartsNone) {
  const testing_support::ProgramStarts before = testing_support::ProgramsStarted();
  EXPECT_TRUE(testing_support::OnPath("true"));
  EXPECT_FALSE(testing_support::OnPath("no-such-program-anywhere"));
  EXPECT_EQ(testing_support::ProgramsStarted().others, before.others);
}

// Threads are counted as programs are: one started in a forked child (a test that runs its body in
// one) holds the test to its `threads` label too.
TEST(Threads, OneStartedInAForkedChildIsCounted) {
  const int64_t before = testing_support::ThreadsStarted();
  if (before < 0) GTEST_SKIP() << "threads are not counted in this build";
  const int status = InChild([] {
    std::thread([] {}).join();
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ran: status " << status;
  EXPECT_EQ(testing_support::ThreadsStarted(), before + 1) << "threads started, counted in the parent";
}
