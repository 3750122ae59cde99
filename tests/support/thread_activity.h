// How often threads of this process were woken, from the system's per-thread counts of voluntary
// switches: a thread adds one each time it goes to sleep, so a thread asleep in a wait counts
// nothing until it is woken. Preemption on a busy machine is not counted.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// Voluntary context switches of the calling thread so far.
int64_t OwnThreadSwitches();
// The calling thread's id, for the two below.
int OwnThreadId();
// Voluntary context switches of the thread `tid` of this process so far; -1 when it is gone.
int64_t ThreadSwitches(int tid);
// Waits up to `timeout_ms` for the thread `tid` to be asleep (state S). Counts read from outside
// once it sleeps cover only what wakes it afterwards, not the sleeps on its way into the wait (a
// lock that busy neighbours hold).
bool WaitUntilAsleep(int tid, int timeout_ms = 5000);
// Voluntary context switches of the threads whose names start with `name` (see plat::SetThreadName), added
// up; -1 when there is no such thread.
int64_t NamedThreadSwitches(const std::string& name);
// Threads of this process whose names start with `name` (all of them for an empty name).
int CountThreads(const std::string& name = "");

}  // namespace testing_support
