/*
 * Turns monitor handles into screen rectangles, places the game window through the window module,
 * and maps points between a scaled picture and the client area. A MonitorHandle is a 1-based
 * display index. When SDL is present its display bounds are used, otherwise the adapter profiles'
 * monitors at the same index. Headless, the window calls do nothing, and every query that needs a
 * window returns its input or false.
 */
#include "platform/gfx/window_fit.h"

#include <SDL.h>

#include "platform/gfx/adapter_profile.h"
#include "platform/system/headless.h"
#include "platform/window/window.h"

namespace plat {
namespace {

// Headless, every handle reads as no window, so ScreenToClient and GetClientSize take their
// fallback paths.
SDL_Window* AsWindow(NativeWindowHandle window) {
  return IsHeadless() ? nullptr : static_cast<SDL_Window*>(window);
}

Rect AsRect(const GfxRect& r) {
  return Rect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

bool GetMonitorRect(MonitorHandle monitor, GfxRect* rect) {
  if (monitor == 0 || rect == nullptr) return false;
  // Monitor 1 is display 0.
  const int index = static_cast<int>(monitor - 1);
  // Falls back to the adapter profile when headless, when SDL video is not initialised, when the
  // index is past SDL's displays or when SDL cannot give the bounds.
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

// The window module owns windows: it places them and keeps their records in step.
void FitWindowToMonitor(NativeWindowHandle window, const GfxRect& monitor, bool full_screen) {
  if (!IsHeadless()) FitNativeWindowToMonitor(window, AsRect(monitor), full_screen);
}

void FitWindowCentred(NativeWindowHandle window, int32_t w, int32_t h, const GfxRect& monitor) {
  if (!IsHeadless()) FitNativeWindowCentred(window, w, h, AsRect(monitor));
}

void LeaveFullScreen(NativeWindowHandle window) {
  if (!IsHeadless()) LeaveNativeFullScreen(window);
}

// Tries full client height first, then full width if that is too wide. Example: 640x480 in
// 1920x1080 gives lw 1440, so {240,0,1680,1080}. The same picture in 800x800 gives lw 1066 > 800,
// so lh 600 and {0,100,800,700}.
GfxRect FitPicture(int32_t w, int32_t h, int32_t cw, int32_t ch) {
  if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) return GfxRect{};
  // int64 keeps w * ch from overflowing for sides up to INT32_MAX.
  int64_t lw = int64_t{w} * ch / h, lh = ch;
  if (lw > cw) {
    lh = int64_t{h} * cw / w;
    lw = cw;
  }
  const int32_t left = static_cast<int32_t>((cw - lw) / 2), top = static_cast<int32_t>((ch - lh) / 2);
  return GfxRect{left, top, left + static_cast<int32_t>(lw), top + static_cast<int32_t>(lh)};
}

GfxPoint PictureToClient(const GfxRect& picture, int32_t w, int32_t h, GfxPoint p) {
  if (picture.Width() <= 0 || picture.Height() <= 0 || w <= 0 || h <= 0) return p;
  // Example: picture {240,0,1680,1080} showing 640x480, point (320,240) maps to (320*1440/640+240,
  // 240*1080/480) = (960,540); ClientToPicture turns (960,540) back into (320,240).
  return GfxPoint{static_cast<int32_t>(int64_t{p.x} * picture.Width() / w + picture.left),
                  static_cast<int32_t>(int64_t{p.y} * picture.Height() / h + picture.top)};
}

GfxPoint ClientToPicture(const GfxRect& picture, int32_t w, int32_t h, GfxPoint p) {
  if (picture.Width() <= 0 || picture.Height() <= 0 || w <= 0 || h <= 0) return p;
  return GfxPoint{static_cast<int32_t>(int64_t{p.x - picture.left} * w / picture.Width()),
                  static_cast<int32_t>(int64_t{p.y - picture.top} * h / picture.Height())};
}

bool GetClientSize(NativeWindowHandle window, int32_t* w, int32_t* h) {
  // Short-circuit order: w and h are read only after GetNativeClientSize has succeeded.
  return AsWindow(window) != nullptr && GetNativeClientSize(window, w, h) && *w > 0 && *h > 0;
}

GfxPoint GetCursorScreenPos() {
  // Without SDL video the cursor reads as the origin.
  if (IsHeadless() || SDL_WasInit(SDL_INIT_VIDEO) == 0) return GfxPoint{};
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return GfxPoint{x, y};
}

GfxPoint ScreenToClient(NativeWindowHandle window, GfxPoint p) {
  SDL_Window* w = AsWindow(window);
  if (w == nullptr) return p;
  int x = 0, y = 0;
  // Subtracts the window's screen position; this is the window's position as SDL reports it.
  SDL_GetWindowPosition(w, &x, &y);
  return GfxPoint{p.x - x, p.y - y};
}

}  // namespace plat
