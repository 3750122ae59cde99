#include "platform/window/display_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/system/thread.h"

namespace plat {
namespace {

// Never destroyed: the watching thread runs until the process ends, as the display stays open.
struct Watch {
  std::mutex mutex;
  std::condition_variable armed_condition;
  bool armed = true;
  std::atomic<bool> started{false};
  // Bumped when the display closes: a watcher of an older connection ends without reporting, and
  // never polls the number its socket had, which a new connection may have taken.
  uint64_t generation = 0;  // guarded by mutex
};

Watch& W() {
  static Watch* watch = new Watch;
  return *watch;
}

void WatchLoop(int fd, void (*readable)(), uint64_t generation) {
  SetThreadName("display watch");
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(W().mutex);
      W().armed_condition.wait(lock, [generation] { return W().armed || W().generation != generation; });
      if (W().generation != generation) return;
    }
    pollfd p{fd, POLLIN, 0};
    const int n = ::poll(&p, 1, -1);
    if (n < 0) continue;  // interrupted
    // A connection gone wrong is the display thread's to find; reporting it once is enough.
    {
      std::lock_guard<std::mutex> lock(W().mutex);
      if (W().generation != generation) return;
      W().armed = false;
    }
    if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      // The display thread goes back to polling.
      W().started.store(false);
      readable();
      return;
    }
    readable();
  }
}

}  // namespace

bool StartDisplayWatch(void* sdl_window, void (*readable)()) {
  if (W().started.load()) return true;
  if (sdl_window == nullptr || readable == nullptr) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdl_window), &info) || info.subsystem != SDL_SYSWM_X11 ||
      info.info.x11.display == nullptr) {
    return false;
  }
  const int fd = ConnectionNumber(info.info.x11.display);
  if (fd < 0) return false;
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(W().mutex);
    W().armed = true;
    generation = W().generation;
  }
  std::thread(WatchLoop, fd, readable, generation).detach();
  W().started.store(true);
  return true;
#else
  return false;
#endif
}

bool IsDisplayWatched() {
  return W().started.load();
}

void ArmDisplayWatch() {
  if (!W().started.load()) return;
  {
    std::lock_guard<std::mutex> lock(W().mutex);
    if (W().armed) return;
    W().armed = true;
  }
  W().armed_condition.notify_one();
}

void StopDisplayWatch() {
  {
    std::lock_guard<std::mutex> lock(W().mutex);
    ++W().generation;
    W().armed = true;
  }
  W().started.store(false);
  W().armed_condition.notify_all();
}

}  // namespace plat
