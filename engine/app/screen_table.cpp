// The installed screen table.
#include "engine/app/screen_table.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Null until InstallScreenTable runs; Screens() aborts rather than dereference it while it is
// still null.
const ScreenTable* g_screen_table = nullptr;

}  // namespace

void InstallScreenTable(const ScreenTable* table) {
  g_screen_table = table;
}

const ScreenTable& Screens() {
  if (g_screen_table == nullptr) {
    std::fputs("morvane: no screen table was installed before the game started\n", stderr);
    std::abort();
  }
  return *g_screen_table;
}
