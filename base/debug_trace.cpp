#include "base/debug_trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/system/trace.h"

namespace {
std::atomic<unsigned char> g_debug_flag{0};
// A line without its end goes out anyway once it is this long.
constexpr size_t kLongestPiece = 4096;
}  // namespace

// Some lines are written in pieces (an operation's name, then its outcome): each thread gathers
// its own until the line feed, so that lines of other threads never cut into them.
void DebugTrace(const char* format, ...) {
  if (format == nullptr || !plat::TraceEnabled()) return;
  thread_local std::string pending;
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length >= 0 && static_cast<size_t>(length) < sizeof small) {
    pending += small;
  } else if (length > 0) {
    const size_t start = pending.size();
    pending.resize(start + static_cast<size_t>(length) + 1);
    std::vsnprintf(pending.data() + start, static_cast<size_t>(length) + 1, format, again);
    pending.pop_back();
  }
  va_end(again);
  if (!pending.empty() && (pending.back() == '\n' || pending.size() > kLongestPiece)) {
    plat::WriteTrace(pending);
    pending.clear();
  }
}

int ToggleDebugFlag() {
  return (g_debug_flag.fetch_xor(1) ^ 1) & 1;
}
