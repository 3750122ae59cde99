// One thread takes the signals with sigwait, so the request is handled outside a signal handler
// and may do anything a thread may (post a message, set an event); no handler runs at all. Once a
// request came, the same thread keeps the time. Until `on_request` answers that the request was
// taken, the thread calls it again, and it may take locks (the game's posts a message under the
// message queue's lock); once taken, what the thread does is system calls and atomics only, so
// that nothing the held-up program holds (a lock, the standard streams) can hold it too.
#include "platform/system/termination.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/system/crash_signals.h"
#include "platform/system/thread.h"

namespace plat {

namespace {

// From the request to the end of the program. What has not ended by then is held where it does
// not come back from (a file that never answers, a library waiting on one, a crash report's box).
// A sanitizer's build does every step of the way out several times slower and adds its own exit
// work (the leak check), so it is given more before it counts as held.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MORVANE_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MORVANE_SLOW_BUILD 1
#endif
#endif
// The writes of the player's data (a save under way when the request came, the exit write) are
// left out of that count: on a slow disk (each flush taking seconds, or another process of the
// game holding the save folder's turn for up to 5 s) they are what the player would lose. Together
// they have a guard of their own, well under the 90 s a session manager gives a program before it
// kills it, for a write that never returns; MORVANE_WRITE_GUARD_MS may shorten it (a test's).
#ifdef MORVANE_SLOW_BUILD
constexpr int64_t kServeLimitNs = 10'000'000'000;
constexpr char kServeLimitText[] = "10 s";
constexpr int64_t kWriteGuardMs = 80'000;
#else
constexpr int64_t kServeLimitNs = 2'000'000'000;
constexpr char kServeLimitText[] = "2 s";
constexpr int64_t kWriteGuardMs = 60'000;
#endif
// How often a request nothing has taken yet is offered again, and a crash report's box looked for.
constexpr int64_t kLookAgainNs = 50'000'000;

std::atomic<bool> g_exit_write_begun{false};
std::atomic<bool> g_exit_written{false};
std::atomic<int> g_first_signal{0};

// The main thread's writes of the player's data, as a running sum of its own time in them, kept
// by the main thread alone and read by the watcher: `g_writes_version` is odd while the main
// thread changes the figures, so that a reader that saw it even and unchanged around its reading
// read one whole state. Times are on the monotonic clock; the processor-wait figures are the main
// thread's (-1: not read).
std::atomic<uint64_t> g_writes_version{0};
std::atomic<int> g_writes_depth{0};            // writes under way (one inside another counts once)
std::atomic<int64_t> g_writes_done_own_ns{0};  // own time of the writes made
std::atomic<int64_t> g_write_open_at{0};       // the outermost write under way: when it began
std::atomic<int64_t> g_write_open_waited{-1};  // and the processor-wait figure then

int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// How long the main thread (the thread group's leader, whose statistics /proc/self gives) has
// stood ready to run while others had the processors, by the kernel's scheduler statistics: the
// second figure of "on-processor waited slices", in nanoseconds. -1 where it cannot be read (the
// kernel keeps none, no descriptor is left).
int64_t MainThreadWaitedNs() {
  const int fd = ::open("/proc/self/schedstat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[96];
  ssize_t n;
  do {
    n = ::read(fd, text, sizeof text - 1);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return -1;
  text[n] = 0;
  const char* at = text;
  while (*at >= '0' && *at <= '9') ++at;
  while (*at == ' ') ++at;
  int64_t waited = 0;
  while (*at >= '0' && *at <= '9') waited = waited * 10 + (*at++ - '0');
  return waited;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

// Standard error is written with write(2) alone: the held-up thread may hold the stream's lock.
class Note {
 public:
  Note& Text(const char* s) {
    while (*s != 0 && length_ < sizeof buffer_) buffer_[length_++] = *s++;
    return *this;
  }
  void Write() {
    size_t at = 0;
    while (at < length_) {
      const ssize_t n = ::write(STDERR_FILENO, buffer_ + at, length_ - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      at += static_cast<size_t>(n);
    }
  }

 private:
  char buffer_[512];
  size_t length_ = 0;
};

// The signal's own default action, taken on this thread alone (the others keep it blocked). A
// crash report's box goes first.
[[noreturn]] void EndBySignal(int signal) {
  EndCrashBox();
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  pthread_kill(pthread_self(), signal);
  _exit(128 + signal);  // not reached
}

// Own time: what passed less the main thread's processor waits in it (which the watcher's count
// leaves out already), when both figures were read.
int64_t OwnTime(int64_t from, int64_t from_waited, int64_t to, int64_t to_waited) {
  if (to <= from) return 0;
  const int64_t waits = from_waited >= 0 && to_waited >= from_waited ? to_waited - from_waited : 0;
  return to - from > waits ? to - from - waits : 0;
}

// The main thread's own time in writes of the player's data from its start to `now` (with the
// processor-wait figure then), and whether one is under way. False when no whole state could be
// read (the main thread kept changing it): the caller keeps its last figure.
struct WriteClock {
  int64_t own_ns = 0;
  bool running = false;
};
bool ReadWriteClock(int64_t now, int64_t waited_now, WriteClock* out) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const uint64_t version = g_writes_version.load();
    if ((version & 1) != 0) continue;
    const int depth = g_writes_depth.load();
    const int64_t done = g_writes_done_own_ns.load();
    const int64_t open_at = g_write_open_at.load();
    const int64_t open_waited = g_write_open_waited.load();
    if (g_writes_version.load() != version) continue;
    out->running = depth > 0;
    out->own_ns = done + (out->running ? OwnTime(open_at, open_waited, now, waited_now) : 0);
    return true;
  }
  return false;
}

// Seconds from milliseconds, as "60 s" or "2.5 s".
void GuardText(int64_t ms, char* text, size_t size) {
  if (ms % 1000 == 0) {
    std::snprintf(text, size, "%lld s", static_cast<long long>(ms / 1000));
  } else {
    std::snprintf(text, size, "%lld.%03lld s", static_cast<long long>(ms / 1000), static_cast<long long>(ms % 1000));
  }
}

// The first request was not served in time: said where the person who asked can read it, since
// the end they get is not the game's own.
[[noreturn]] void EndHeldUp(int signal, const char* write_guard_text) {
  Note note;
  note.Text(program_invocation_short_name).Text(": ").Text(SignalName(signal)).Text(" not served within ");
  note.Text(write_guard_text != nullptr ? write_guard_text : kServeLimitText);
  if (write_guard_text != nullptr && g_exit_write_begun.load()) {
    note.Text(
        " (its exit write held up, waiting on a disk that does not answer); ended by the signal, its exit write "
        "given up\n");
  } else if (write_guard_text != nullptr) {
    note.Text(
        " (a save held up, waiting on a disk that does not answer); ended by the signal, the save and its exit "
        "write given up\n");
  } else if (CrashReportRunning()) {
    note.Text(" (a crash is being reported); ended by the signal\n");
  } else if (g_exit_written.load()) {
    note.Text(" (held up after its exit write); ended by the signal\n");
  } else {
    note.Text(" (held up, waiting on something that does not answer); ended by the signal, its exit write given up\n");
  }
  note.Write();
  EndBySignal(signal);
}

// A second request ends the program at once, as whoever sends it asks; what that gives up is said.
[[noreturn]] void EndAtSecondRequest(int signal) {
  if (!g_exit_written.load()) {
    Note note;
    note.Text(program_invocation_short_name).Text(": ").Text(SignalName(signal));
    note.Text(g_exit_write_begun.load() ? " again while its exit write was under way" : " again before its exit write");
    note.Text("; ended at once by the second request, its exit write given up\n");
    note.Write();
  }
  EndBySignal(signal);
}

}  // namespace

bool WatchTerminationRequests(bool (*on_request)()) {
  if (on_request == nullptr) return false;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return false;
  // The guard, read before any thread starts: shortened only, never lengthened.
  int64_t guard_ms = kWriteGuardMs;
  if (const char* value = std::getenv("MORVANE_WRITE_GUARD_MS"); value != nullptr) {
    char* end = nullptr;
    const long long ms = std::strtoll(value, &end, 10);
    if (end != value && *end == 0 && ms > 0 && ms < guard_ms) guard_ms = ms;
  }
  char guard_text[32];
  GuardText(guard_ms, guard_text, sizeof guard_text);
  const int64_t guard_ns = guard_ms * 1'000'000;
  try {
    std::thread([set, on_request, guard_ns, guard_text] {
      SetThreadName("signals");
      int signal = 0;
      while (sigwait(&set, &signal) != 0) {
      }
      g_first_signal.store(signal);
      // Behind a crash report's box nothing is served any more: the box and the program end now.
      if (CrashBoxShowing()) EndBySignal(signal);
      const int64_t signalled = Now();
      const int64_t waited_before = MainThreadWaitedNs();
      int64_t waited_since = 0;  // the last figure read: one that cannot be read leaves it
      // The writes' own time before the request, to be left out of what follows it.
      WriteClock writes;
      while (!ReadWriteClock(signalled, waited_before, &writes)) {
        const timespec moment = {0, 1'000'000};
        nanosleep(&moment, nullptr);
      }
      const int64_t written_before = writes.own_ns;
      bool taken = on_request();
      for (;;) {
        // The program ends by its own way out before this, as a rule; whoever asks again does not
        // wait for it. The writer replaces a file only by a rename, so what a write cut short
        // leaves is the old file, whole. The limit is of the main thread's own time: a busy
        // machine that keeps it from the processors while it goes its way out stretches it by as
        // much (one held where it does not come back from waits on no processor). Its writes of
        // the player's data (one under way when the request came, those of its way out) count
        // against the guard alone.
        const int64_t waited = MainThreadWaitedNs();
        if (waited_before >= 0 && waited >= waited_before) waited_since = waited - waited_before;
        const int64_t now = Now();
        ReadWriteClock(now, waited_before >= 0 ? waited_before + waited_since : -1, &writes);
        const int64_t in_writes = writes.own_ns > written_before ? writes.own_ns - written_before : 0;
        int64_t left = kServeLimitNs - (now - signalled - waited_since - in_writes);
        if (writes.running) {
          left = guard_ns - in_writes;
          if (left <= 0) EndHeldUp(signal, guard_text);
        }
        if (left <= 0) EndHeldUp(signal, nullptr);
        const int64_t pause_ns = left < kLookAgainNs ? left : kLookAgainNs;
        const timespec pause = {static_cast<time_t>(pause_ns / 1'000'000'000),
                                static_cast<long>(pause_ns % 1'000'000'000)};
        const int again = sigtimedwait(&set, nullptr, &pause);
        if (again > 0) EndAtSecondRequest(again);
        if (CrashBoxShowing()) EndBySignal(signal);
        if (!taken) taken = on_request();
      }
    }).detach();
  } catch (...) {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return false;
  }
  return true;
}

int TerminationSignal() {
  return g_first_signal.load();
}

namespace {

// Only the main thread's writes are counted: its own time is what the limit is of.
bool OnMainThread() {
  return ::gettid() == ::getpid();
}

// The main thread alone changes the figures, so a change needs no lock: the version tells a
// reader to read again.
template <typename Change>
void ChangeWrites(Change change) {
  g_writes_version.fetch_add(1);
  change();
  g_writes_version.fetch_add(1);
}

}  // namespace

void NoteDataWriteBegun() {
  if (!OnMainThread()) return;
  if (g_writes_depth.load() > 0) {
    ChangeWrites([] { g_writes_depth.fetch_add(1); });
    return;
  }
  const int64_t waited = MainThreadWaitedNs();
  const int64_t now = Now();
  ChangeWrites([&] {
    g_write_open_at.store(now);
    g_write_open_waited.store(waited);
    g_writes_depth.store(1);
  });
}

void NoteDataWriteEnded() {
  if (!OnMainThread() || g_writes_depth.load() <= 0) return;
  if (g_writes_depth.load() > 1) {
    ChangeWrites([] { g_writes_depth.fetch_sub(1); });
    return;
  }
  const int64_t waited = MainThreadWaitedNs();
  const int64_t now = Now();
  const int64_t own = OwnTime(g_write_open_at.load(), g_write_open_waited.load(), now, waited);
  ChangeWrites([&] {
    g_writes_done_own_ns.fetch_add(own);
    g_writes_depth.store(0);
  });
}

void NoteExitWriteBegun() {
  g_exit_write_begun.store(true);
  NoteDataWriteBegun();
}

void NoteExitWritten() {
  NoteDataWriteEnded();
  g_exit_written.store(true);
}

void IgnoreFileSizeLimitSignal() {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace plat
