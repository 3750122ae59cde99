#include "base/debug_trace.h"

#include <atomic>

namespace {
std::atomic<unsigned char> g_debug_flag{0};
}

void DebugTrace(const char* /*format*/, ...) {}

int ToggleDebugFlag() {
  return (g_debug_flag.fetch_xor(1) ^ 1) & 1;
}
