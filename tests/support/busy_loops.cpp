/*
 * Forks child processes that spin forever on one processor, so a test can crowd that processor,
 * and kills and reaps them all when the owning object is destroyed.
 */
#include "tests/support/busy_loops.h"

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

int FirstAllowedProcessor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // When the affinity mask cannot be read, processor 0 is the fallback.
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) return cpu;
  }
  return 0;
}

void PinToProcessor(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  ::sched_setaffinity(0, sizeof set, &set);
}

BusyLoops::BusyLoops(int count, int cpu) {
  const pid_t maker = ::getpid();
  for (int i = 0; i < count; ++i) {
    // A failed fork adds nothing, so fewer than `count` loops may run.
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != maker) ::_exit(0);  // the maker ended before the line above
      PinToProcessor(cpu);
      for (;;) {
        // The empty volatile asm gives the loop a side effect, so the compiler keeps it spinning.
        asm volatile("" ::: "memory");
      }
    }
    if (pid > 0) pids_.push_back(pid);
  }
}

BusyLoops::~BusyLoops() {
  for (const pid_t pid : pids_) ::kill(pid, SIGKILL);
  // Every child is killed before any is reaped, so all stop at once and none is left a zombie.
  for (const pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
}

}  // namespace testing_support
