#include "platform/system/headless.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

int FromEnvironment() {
  const char* v = std::getenv("MORVANE_HEADLESS");
  return (v != nullptr && *v != 0 && std::strcmp(v, "0") != 0) ? 1 : 0;
}

std::atomic<int> g_headless{-1};  // -1: not decided yet

}  // namespace

bool IsHeadless() {
  int v = g_headless.load();
  if (v < 0) {
    int expected = -1;
    g_headless.compare_exchange_strong(expected, FromEnvironment());
    v = g_headless.load();
  }
  return v == 1;
}

void SetHeadless(bool headless) {
  g_headless.store(headless ? 1 : 0);
}

void ClearHeadlessChoice() {
  g_headless.store(-1);
}

}  // namespace plat
