// How often threads of this process were woken, from the system's per-thread switch counts: a
// thread asleep in a wait is neither woken nor preempted, so its counts stand still.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// Context switches (voluntary and not) of the calling thread so far.
int64_t OwnThreadSwitches();
// Context switches of the threads whose names start with `name` (see plat::SetThreadName), added
// up; -1 when there is no such thread.
int64_t NamedThreadSwitches(const std::string& name);
// Threads of this process whose names start with `name` (all of them for an empty name).
int CountThreads(const std::string& name = "");

}  // namespace testing_support
