// Kept apart from the window module: the X headers define names (None, Window, Status) that
// collide with ours.
#include "platform/window/native_geometry.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace plat {

Rect NativeClientRect(void* sdl_window) {
  SDL_Window* sdl = static_cast<SDL_Window*>(sdl_window);
  if (sdl == nullptr) return Rect{};
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(sdl, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    XWindowAttributes a;
    int x = 0, y = 0;
    ::Window child = 0;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) != 0 &&
        XTranslateCoordinates(info.info.x11.display, info.info.x11.window, a.root, 0, 0, &x, &y, &child) != 0)
      return Rect{x, y, x + a.width, y + a.height};
  }
#endif
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(sdl, &x, &y);
  SDL_GetWindowSize(sdl, &w, &h);
  return Rect{x, y, x + w, y + h};
}

}  // namespace plat
