// A crowded processor, for tests of what a busy machine does to a program: busy loops pinned to
// one processor beside it.
#pragma once

#include <sys/types.h>

#include <vector>

namespace testing_support {

// The first processor this process may run on (0 when it cannot be told).
int FirstAllowedProcessor();

// Keeps the calling thread, and what it starts or forks from now on, on `cpu`.
void PinToProcessor(int cpu);

// `count` processes spinning on `cpu` while this is kept. They end with it, or with the thread that
// made them if that ends first (a forked test child that leaves by _exit).
class BusyLoops {
 public:
  BusyLoops(int count, int cpu);
  ~BusyLoops();
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;

 private:
  std::vector<pid_t> pids_;
};

}  // namespace testing_support
