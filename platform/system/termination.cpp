// One thread takes the signals with sigwait, so the request is handled outside a signal handler
// and may do anything a thread may (post a message, set an event).
#include "platform/system/termination.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

#include "platform/system/thread.h"

namespace plat {

bool WatchTerminationRequests(void (*on_request)()) {
  if (on_request == nullptr) return false;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return false;
  try {
    std::thread([set, on_request] {
      SetThreadName("signals");
      for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) == 0) on_request();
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
