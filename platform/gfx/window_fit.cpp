#include "platform/gfx/window_fit.h"

#include <SDL.h>

#include "platform/gfx/adapter_profile.h"
#include "platform/system/headless.h"

namespace plat {
namespace {

SDL_Window* AsWindow(NativeWindowHandle window) {
  return IsHeadless() ? nullptr : static_cast<SDL_Window*>(window);
}

}  // namespace

bool GetMonitorRect(MonitorHandle monitor, GfxRect* rect) {
  if (monitor == 0 || rect == nullptr) return false;
  const int index = static_cast<int>(monitor - 1);
  if (!IsHeadless() && SDL_WasInit(SDL_INIT_VIDEO) != 0 && index < SDL_GetNumVideoDisplays()) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(index, &r) == 0) {
      *rect = GfxRect{r.x, r.y, r.x + r.w, r.y + r.h};
      return true;
    }
  }
  const std::vector<AdapterProfile> profiles = GetAdapterProfiles();
  if (static_cast<size_t>(index) >= profiles.size()) return false;
  *rect = profiles[static_cast<size_t>(index)].monitor;
  return true;
}

void FitWindowToMonitor(NativeWindowHandle window, const GfxRect& monitor, bool full_screen) {
  SDL_Window* w = AsWindow(window);
  if (w == nullptr) return;
  SDL_SetWindowBordered(w, SDL_FALSE);
  if (full_screen) {
    SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_SetWindowFullscreen(w, 0);
  SDL_SetWindowPosition(w, monitor.left, monitor.top);
  SDL_SetWindowSize(w, monitor.Width(), monitor.Height());
}

void FitWindowCentred(NativeWindowHandle window, int32_t w, int32_t h, const GfxRect& monitor) {
  SDL_Window* win = AsWindow(window);
  if (win == nullptr) return;
  SDL_SetWindowFullscreen(win, 0);
  SDL_SetWindowBordered(win, SDL_TRUE);
  SDL_SetWindowSize(win, w, h);
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowBordersSize(win, &top, &left, &bottom, &right);
  const int outer_w = w + left + right, outer_h = h + top + bottom;
  SDL_SetWindowPosition(win, (monitor.Width() - outer_w) / 2 + monitor.left + left,
                        (monitor.Height() - outer_h) / 2 + monitor.top + top);
}

void LeaveFullScreen(NativeWindowHandle window) {
  SDL_Window* w = AsWindow(window);
  if (w != nullptr) SDL_SetWindowFullscreen(w, 0);
}

GfxPoint GetCursorScreenPos() {
  if (IsHeadless() || SDL_WasInit(SDL_INIT_VIDEO) == 0) return GfxPoint{};
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return GfxPoint{x, y};
}

GfxPoint ScreenToClient(NativeWindowHandle window, GfxPoint p) {
  SDL_Window* w = AsWindow(window);
  if (w == nullptr) return p;
  int x = 0, y = 0;
  SDL_GetWindowPosition(w, &x, &y);
  return GfxPoint{p.x - x, p.y - y};
}

}  // namespace plat
