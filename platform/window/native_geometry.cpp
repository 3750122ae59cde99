// Kept apart from the window module: the X headers define names (None, Window, Status) that
// collide with ours.
#include "platform/window/native_geometry.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace plat {

Rect NativeClientRect(void* sdl_window) {
  SDL_Window* sdl = static_cast<SDL_Window*>(sdl_window);
  if (sdl == nullptr) return Rect{};
  int sx = 0, sy = 0, sw = 0, sh = 0;
  SDL_GetWindowPosition(sdl, &sx, &sy);
  SDL_GetWindowSize(sdl, &sw, &sh);
  const Rect believed{sx, sy, sx + sw, sy + sh};
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(sdl, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    XWindowAttributes a;
    int x = 0, y = 0;
    ::Window child = 0;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) != 0 &&
        XTranslateCoordinates(info.info.x11.display, info.info.x11.window, a.root, 0, 0, &x, &y, &child) != 0) {
      // A server answer larger than the library's belief is one the window manager has not yet
      // caught up with (leaving full screen); a smaller one is a request nobody carried out.
      if (a.width <= sw && a.height <= sh) return Rect{x, y, x + a.width, y + a.height};
      return Rect{sx, sy, sx + std::min(sw, a.width), sy + std::min(sh, a.height)};
    }
  }
#endif
  return believed;
}

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
bool X11Of(SDL_Window* sdl, ::Display** display, ::Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (sdl == nullptr || SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *window = info.info.x11.window;
  return true;
}

// Set while a property of a window that may be gone is read: the default handler would end the
// program on the error.
bool x_error_seen = false;
int NoteXError(::Display*, XErrorEvent*) {
  x_error_seen = true;
  return 0;
}

// The first `count` atoms or windows (32-bit items) of a property; empty when absent or on error.
std::vector<unsigned long> Property32(::Display* d, ::Window w, const char* name, Atom type, long count) {
  std::vector<unsigned long> out;
  const Atom property = XInternAtom(d, name, True);
  if (property == 0) return out;
  Atom actual = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, property, 0, count, False, type, &actual, &format, &items, &after, &data) == Success &&
      data != nullptr && actual == type && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    out.assign(values, values + items);
  }
  if (data != nullptr) XFree(data);
  return out;
}
#endif

}  // namespace

bool NativeFullScreenCarriedOut(void* sdl_window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  ::Display* d = nullptr;
  ::Window w = 0;
  if (!X11Of(static_cast<SDL_Window*>(sdl_window), &d, &w)) return true;
  const ::Window root = DefaultRootWindow(d);
  XSync(d, False);
  x_error_seen = false;
  auto* previous = XSetErrorHandler(&NoteXError);
  // The manager's check window names itself too; one left behind by a manager that ended does not
  // exist any more (an error) or names nothing.
  const std::vector<unsigned long> check = Property32(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
  bool running = false;
  if (!check.empty()) {
    const std::vector<unsigned long> self = Property32(d, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
    XSync(d, False);
    running = !x_error_seen && !self.empty() && self[0] == check[0];
  }
  bool full_screen = false;
  if (running) {
    const Atom state = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", True);
    for (unsigned long atom : Property32(d, root, "_NET_SUPPORTED", XA_ATOM, 4096)) full_screen |= atom == state;
  }
  XSync(d, False);
  XSetErrorHandler(previous);
  return full_screen;
#else
  (void)sdl_window;
  return true;
#endif
}

bool WaitNativeCovers(void* sdl_window, const Rect& area, int timeout_ms) {
#if defined(SDL_VIDEO_DRIVER_X11)
  ::Display* d = nullptr;
  ::Window w = 0;
  if (!X11Of(static_cast<SDL_Window*>(sdl_window), &d, &w)) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    XWindowAttributes a;
    int x = 0, y = 0;
    ::Window child = 0;
    XSync(d, False);
    if (XGetWindowAttributes(d, w, &a) != 0 && XTranslateCoordinates(d, w, a.root, 0, 0, &x, &y, &child) != 0 &&
        x <= area.left && y <= area.top && x + a.width >= area.right && y + a.height >= area.bottom) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
#else
  (void)sdl_window;
  (void)area;
  (void)timeout_ms;
  return true;
#endif
}

}  // namespace plat
