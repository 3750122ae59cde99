#include "base/debug_trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/system/trace.h"

namespace {
std::atomic<unsigned char> g_debug_flag{0};
}

void DebugTrace(const char* format, ...) {
  if (format == nullptr || !plat::TraceEnabled()) return;
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length >= 0 && static_cast<size_t>(length) < sizeof small) {
    plat::WriteTrace(small);
  } else if (length > 0) {
    std::string line(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(line.data(), line.size(), format, again);
    line.pop_back();
    plat::WriteTrace(line);
  }
  va_end(again);
}

int ToggleDebugFlag() {
  return (g_debug_flag.fetch_xor(1) ^ 1) & 1;
}
