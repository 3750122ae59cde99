/*
 * Decides once, from the environment variable MORVANE_HEADLESS, whether the process runs headless;
 * SetHeadless overrides that choice and ClearHeadlessChoice makes the next ask read the variable
 * again.
 */
#include "platform/system/headless.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/system/env_switch.h"

namespace plat {
namespace {

std::atomic<int> g_headless{-1};  // -1: not decided yet

}  // namespace

bool EnvironmentSwitch(const char* name, std::atomic<int>& decided) {
  int v = decided.load();
  if (v < 0) {
    const char* value = std::getenv(name);
    int expected = -1;
    // Unset, empty or "0" means off; the exchange lets a concurrent SetHeadless win.
    decided.compare_exchange_strong(expected,
                                    (value != nullptr && *value != 0 && std::strcmp(value, "0") != 0) ? 1 : 0);
    v = decided.load();
  }
  return v == 1;
}

bool IsHeadless() {
  return EnvironmentSwitch("MORVANE_HEADLESS", g_headless);
}

void SetHeadless(bool headless) {
  g_headless.store(headless ? 1 : 0);
}

void ClearHeadlessChoice() {
  g_headless.store(-1);
}

}  // namespace plat
