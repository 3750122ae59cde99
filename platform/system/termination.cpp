// One thread takes the signals with sigwait, so the request is handled outside a signal handler
// and may do anything a thread may (post a message, set an event); no handler runs at all.
#include "platform/system/termination.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/system/thread.h"

namespace plat {

namespace {

// How long a request may wait for a start-up to reach the point where it is taken.
constexpr std::chrono::seconds kStartGrace{5};

// The signal's own default action, taken on this thread alone (the others keep it blocked).
[[noreturn]] void EndBySignal(int signal) {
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
      bool taken = false;
      for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        // Whoever asks again does not wait for the first request's way out. The writer replaces
        // a file only by a rename, so what a write cut short leaves is the old file, whole.
        if (taken) EndBySignal(signal);
        taken = on_request();
        const auto until = std::chrono::steady_clock::now() + kStartGrace;
        while (!taken) {
          const timespec pause = {0, 50 * 1000 * 1000};
          if (sigtimedwait(&set, nullptr, &pause) > 0 || std::chrono::steady_clock::now() >= until) {
            EndBySignal(signal);
          }
          taken = on_request();
        }
      }
    }).detach();
  } catch (...) {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return false;
  }
  return true;
}

void IgnoreFileSizeLimitSignal() {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace plat
