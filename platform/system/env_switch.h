// On/off switches the environment sets for a run (MORVANE_HEADLESS, MORVANE_TRACE).
#pragma once

#include <atomic>

namespace plat {

// True when the variable `name` is set to anything but "" or "0". Read once into `decided`
// (-1 until then, 0 off, 1 on), so that a test can store -1 to have it read again.
bool EnvironmentSwitch(const char* name, std::atomic<int>& decided);

}  // namespace plat
