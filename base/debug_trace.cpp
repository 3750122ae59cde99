#include "base/debug_trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/system/trace.h"

namespace {

std::atomic<unsigned char> g_debug_flag{0};

// The start of a line whose end has not come yet. Plain storage, no destructor: the static objects'
// destructors still trace after the thread's other locals are gone.
struct PendingPiece {
  char text[4096];
  size_t length;
};
thread_local PendingPiece t_pending;
// Set once the thread's end has flushed its piece: whatever comes later is written at once.
thread_local bool t_ending = false;

// Writes the piece that never got its line feed when its thread (or, for the main thread, the
// program) ends, so the last words before an end are not lost.
struct PendingFlush {
  ~PendingFlush() {
    t_ending = true;
    if (t_pending.length == 0) return;
    plat::WriteTrace(std::string_view(t_pending.text, t_pending.length));
    t_pending.length = 0;
  }
  // Touched so that it is made in the thread and its end is noted.
  volatile bool armed = false;
};
thread_local PendingFlush t_flush;

}  // namespace

// Some lines are written in pieces (an operation's name, then its outcome): each thread gathers
// its own until the line feed, so that lines of other threads never cut into them.
void DebugTrace(const char* format, ...) {
  if (format == nullptr || !plat::TraceEnabled()) return;
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string piece(t_pending.text, t_pending.length);
  t_pending.length = 0;
  if (length >= 0 && static_cast<size_t>(length) < sizeof small) {
    piece += small;
  } else if (length > 0) {
    const size_t start = piece.size();
    piece.resize(start + static_cast<size_t>(length) + 1);
    std::vsnprintf(piece.data() + start, static_cast<size_t>(length) + 1, format, again);
    piece.pop_back();
  }
  va_end(again);
  if (piece.empty()) return;
  if (piece.back() == '\n' || piece.size() >= sizeof t_pending.text || t_ending) {
    plat::WriteTrace(piece);
  } else {
    std::memcpy(t_pending.text, piece.data(), piece.size());
    t_pending.length = piece.size();
    t_flush.armed = true;
  }
}

int ToggleDebugFlag() {
  return (g_debug_flag.fetch_xor(1) ^ 1) & 1;
}
