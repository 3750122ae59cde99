// Kept apart from the window module: the X headers define names (None, Window, Status) that
// collide with ours.
#include "platform/window/native_geometry.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>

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

}  // namespace plat
