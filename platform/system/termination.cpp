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
// The exit write is left out of that count: on a slow disk (each flush taking seconds, or
// another process of the game holding the save folder's turn for up to 5 s) it is what the player
// would lose. It has a guard of its own, well under the 90 s a session manager gives a program
// before it kills it, for a write that never returns.
#ifdef MORVANE_SLOW_BUILD
constexpr int64_t kServeLimitNs = 10'000'000'000;
constexpr char kServeLimitText[] = "10 s";
constexpr int64_t kExitWriteGuardNs = 80'000'000'000;
constexpr char kExitWriteGuardText[] = "80 s";
#else
constexpr int64_t kServeLimitNs = 2'000'000'000;
constexpr char kServeLimitText[] = "2 s";
constexpr int64_t kExitWriteGuardNs = 60'000'000'000;
constexpr char kExitWriteGuardText[] = "60 s";
#endif
// How often a request nothing has taken yet is offered again, and a crash report's box looked for.
constexpr int64_t kLookAgainNs = 50'000'000;

std::atomic<bool> g_exit_written{false};
std::atomic<int> g_first_signal{0};
// The exit write's start and end on the monotonic clock (0: not yet), each stored after the main
// thread's processor-wait figure at that moment (-1: not read).
std::atomic<int64_t> g_exit_write_begun{0};
std::atomic<int64_t> g_exit_write_begun_waited{-1};
std::atomic<int64_t> g_exit_write_ended{0};
std::atomic<int64_t> g_exit_write_ended_waited{-1};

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

// The main thread's own time in its exit write from `since` (the signal, with the main thread's
// processor-wait figure then) to `now` (with the figure now): the time the write took, less the
// time the main thread stood ready to run in it, which the caller's count leaves out already.
struct ExitWriteSpan {
  int64_t own_ns = 0;
  bool running = false;  // begun, not yet made
};
ExitWriteSpan ExitWriteSince(int64_t since, int64_t since_waited, int64_t now, int64_t waited_now) {
  ExitWriteSpan span;
  const int64_t ended = g_exit_write_ended.load();
  const int64_t begun = g_exit_write_begun.load();
  if (begun == 0) return span;
  span.running = ended == 0;
  const int64_t from = begun > since ? begun : since;
  const int64_t to = span.running ? now : ended;
  if (to <= from) return span;
  const int64_t waited_from = begun > since ? g_exit_write_begun_waited.load() : since_waited;
  const int64_t waited_to = span.running ? waited_now : g_exit_write_ended_waited.load();
  const int64_t waits = waited_from >= 0 && waited_to >= waited_from ? waited_to - waited_from : 0;
  span.own_ns = to - from > waits ? to - from - waits : 0;
  return span;
}

// The first request was not served in time: said where the person who asked can read it, since
// the end they get is not the game's own.
[[noreturn]] void EndHeldUp(int signal, bool in_exit_write) {
  Note note;
  note.Text(program_invocation_short_name).Text(": ").Text(SignalName(signal)).Text(" not served within ");
  note.Text(in_exit_write ? kExitWriteGuardText : kServeLimitText);
  if (in_exit_write) {
    note.Text(
        " (its exit write held up, waiting on a disk that does not answer); ended by the signal, its exit write "
        "given up\n");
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

}  // namespace

bool WatchTerminationRequests(bool (*on_request)()) {
  if (on_request == nullptr) return false;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return false;
  try {
    std::thread([set, on_request] {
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
      bool taken = on_request();
      for (;;) {
        // The program ends by its own way out before this, as a rule; whoever asks again does not
        // wait for it. The writer replaces a file only by a rename, so what a write cut short
        // leaves is the old file, whole. The limit is of the main thread's own time: a busy
        // machine that keeps it from the processors while it goes its way out stretches it by as
        // much (one held where it does not come back from waits on no processor). Its exit write
        // counts against the guard alone.
        const int64_t waited = MainThreadWaitedNs();
        if (waited_before >= 0 && waited >= waited_before) waited_since = waited - waited_before;
        const int64_t now = Now();
        const ExitWriteSpan write =
            ExitWriteSince(signalled, waited_before, now, waited_before >= 0 ? waited_before + waited_since : -1);
        int64_t left = kServeLimitNs - (now - signalled - waited_since - write.own_ns);
        if (write.running) {
          left = kExitWriteGuardNs - write.own_ns;
          if (left <= 0) EndHeldUp(signal, true);
        }
        if (left <= 0) EndHeldUp(signal, false);
        const int64_t pause_ns = left < kLookAgainNs ? left : kLookAgainNs;
        const timespec pause = {static_cast<time_t>(pause_ns / 1'000'000'000),
                                static_cast<long>(pause_ns % 1'000'000'000)};
        const int again = sigtimedwait(&set, nullptr, &pause);
        if (again > 0) EndBySignal(again);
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

void NoteExitWriteBegun() {
  g_exit_write_begun_waited.store(MainThreadWaitedNs());
  g_exit_write_begun.store(Now());
}

void NoteExitWritten() {
  g_exit_write_ended_waited.store(MainThreadWaitedNs());
  g_exit_write_ended.store(Now());
  g_exit_written.store(true);
}

void IgnoreFileSizeLimitSignal() {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace plat
