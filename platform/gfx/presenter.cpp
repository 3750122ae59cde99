// Presenting through SDL2's window surface. The display library is called from the display
// thread only: a frame presented on another thread (the render thread) is copied into the
// hand-over slot, and the display thread puts the newest one on the screen when it next pumps.
#include "platform/gfx/presenter.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/gfx/pixel_ops.h"
#include "platform/gfx/window_fit.h"
#include "platform/window/window.h"

namespace plat {
namespace {

// A finished frame waiting for the display thread; a newer one replaces it.
struct HandedFrame {
  NativeWindowHandle window = nullptr;
  std::vector<uint32_t> pixels;
  int32_t width = 0, height = 0;
  bool has_destination = false;
  GfxRect destination;
  bool fit = false;
  bool waiting = false;
};

std::mutex g_hand_over_mutex;
HandedFrame g_handed;   // guarded by g_hand_over_mutex
HandedFrame g_showing;  // display thread only
std::atomic<uint64_t> g_presented{0};

GfxResult PutOnScreen(NativeWindowHandle window, const PixelView& picture, const GfxRect& src_rect, const GfxRect* dst,
                      bool fit) {
  SDL_Window* w = static_cast<SDL_Window*>(window);
  if (w == nullptr) return kGfxErrInvalidCall;
  SDL_Surface* screen = SDL_GetWindowSurface(w);
  if (screen == nullptr) return kGfxFail;
  // The client area the window really has: the surface is made for the size the display library
  // believes in, which a full-screen request nobody carried out leaves too large.
  int32_t cw = screen->w, ch = screen->h;
  if (!GetNativeClientSize(window, &cw, &ch) || cw <= 0 || ch <= 0) {
    cw = screen->w;
    ch = screen->h;
  }
  cw = std::min(cw, screen->w);
  ch = std::min(ch, screen->h);
  GfxRect target{0, 0, cw, ch};
  SDL_Rect bars[4];
  int bar_count = 0;
  if (dst != nullptr) {
    target = *dst;
  } else if (fit && src_rect.Width() > 0 && src_rect.Height() > 0) {
    target = FitPicture(src_rect.Width(), src_rect.Height(), cw, ch);
    const GfxRect around[4] = {{0, 0, cw, target.top},
                               {0, target.bottom, cw, ch},
                               {0, target.top, target.left, target.bottom},
                               {target.right, target.top, cw, target.bottom}};
    for (const GfxRect& b : around) {
      if (b.Width() <= 0 || b.Height() <= 0) continue;
      bars[bar_count] = SDL_Rect{b.left, b.top, b.Width(), b.Height()};
      SDL_FillRect(screen, &bars[bar_count], SDL_MapRGB(screen->format, 0, 0, 0));
      ++bar_count;
    }
  }
  // Clip the target to the window; the source shrinks in proportion.
  GfxRect src = src_rect;
  const int32_t tw = target.Width(), th = target.Height();
  if (tw <= 0 || th <= 0 || src.Width() <= 0 || src.Height() <= 0) return kGfxOk;
  GfxRect clipped{std::max(target.left, 0), std::max(target.top, 0), std::min(target.right, screen->w),
                  std::min(target.bottom, screen->h)};
  if (clipped.Width() <= 0 || clipped.Height() <= 0) return kGfxOk;
  src = GfxRect{src_rect.left + static_cast<int32_t>(int64_t{clipped.left - target.left} * src_rect.Width() / tw),
                src_rect.top + static_cast<int32_t>(int64_t{clipped.top - target.top} * src_rect.Height() / th),
                src_rect.left + static_cast<int32_t>(int64_t{clipped.right - target.left} * src_rect.Width() / tw),
                src_rect.top + static_cast<int32_t>(int64_t{clipped.bottom - target.top} * src_rect.Height() / th)};
  if (src.Width() <= 0 || src.Height() <= 0) return kGfxOk;
  const TextureFilter filter = (clipped.Width() == src.Width() && clipped.Height() == src.Height())
                                   ? TextureFilter::kPoint
                                   : TextureFilter::kLinear;
  if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return kGfxFail;
  const Uint32 fmt = screen->format->format;
  if (fmt == SDL_PIXELFORMAT_RGB888 || fmt == SDL_PIXELFORMAT_ARGB8888) {
    PixelView view{static_cast<uint8_t*>(screen->pixels), screen->pitch, screen->w, screen->h, kFmtX8R8G8B8};
    StretchPixels(view, clipped, picture, src, filter);
  } else {
    // Other window formats: scale into 32-bit memory, then let SDL convert.
    std::vector<uint32_t> tmp(static_cast<size_t>(clipped.Width()) * clipped.Height());
    PixelView view{reinterpret_cast<uint8_t*>(tmp.data()), clipped.Width() * 4, clipped.Width(), clipped.Height(),
                   kFmtX8R8G8B8};
    StretchPixels(view, GfxRect{0, 0, clipped.Width(), clipped.Height()}, picture, src, filter);
    uint8_t* out = static_cast<uint8_t*>(screen->pixels) + clipped.top * screen->pitch +
                   clipped.left * screen->format->BytesPerPixel;
    SDL_ConvertPixels(clipped.Width(), clipped.Height(), SDL_PIXELFORMAT_RGB888, tmp.data(), clipped.Width() * 4, fmt,
                      out, screen->pitch);
  }
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
  SDL_Rect rects[5];
  std::copy(bars, bars + bar_count, rects);
  rects[bar_count] = SDL_Rect{clipped.left, clipped.top, clipped.Width(), clipped.Height()};
  if (SDL_UpdateWindowSurfaceRects(w, rects, bar_count + 1) != 0) return kGfxFail;
  const uint64_t count = g_presented.fetch_add(1) + 1;
  // A person or a test watching the game run can ask for a steady sign of life on the terminal.
  static const bool report = std::getenv("MORVANE_FRAME_REPORT") != nullptr;
  if (report && count % 10 == 0) std::fprintf(stderr, "morvane: frames presented: %llu\n", (unsigned long long)count);
  return kGfxOk;
}

// Runs on the display thread when another thread handed a frame over.
void ShowHandedFrame() {
  {
    std::lock_guard<std::mutex> lock(g_hand_over_mutex);
    if (!g_handed.waiting) return;
    std::swap(g_showing, g_handed);
    g_handed.waiting = false;
  }
  g_showing.waiting = false;
  // The window may have been closed since the frame was handed over.
  if (!IsNativeWindowOpen(g_showing.window)) return;
  const PixelView picture{reinterpret_cast<uint8_t*>(g_showing.pixels.data()), g_showing.width * 4, g_showing.width,
                          g_showing.height, kFmtX8R8G8B8};
  PutOnScreen(g_showing.window, picture, GfxRect{0, 0, g_showing.width, g_showing.height},
              g_showing.has_destination ? &g_showing.destination : nullptr, g_showing.fit);
}

}  // namespace

GfxResult PresentToWindow(NativeWindowHandle window, const PixelView& picture, const GfxRect& src_rect,
                          const GfxRect* dst, bool fit) {
  if (window == nullptr) return kGfxErrInvalidCall;
  if (IsDisplayThread()) {
    // Whatever another thread handed over is older than this frame.
    {
      std::lock_guard<std::mutex> lock(g_hand_over_mutex);
      g_handed.waiting = false;
    }
    return PutOnScreen(window, picture, src_rect, dst, fit);
  }
  if (src_rect.Width() <= 0 || src_rect.Height() <= 0) return kGfxOk;
  {
    std::lock_guard<std::mutex> lock(g_hand_over_mutex);
    HandedFrame& f = g_handed;
    f.window = window;
    f.width = src_rect.Width();
    f.height = src_rect.Height();
    f.pixels.resize(static_cast<size_t>(f.width) * f.height);
    const PixelView copy{reinterpret_cast<uint8_t*>(f.pixels.data()), f.width * 4, f.width, f.height, kFmtX8R8G8B8};
    StretchPixels(copy, GfxRect{0, 0, f.width, f.height}, picture, src_rect, TextureFilter::kNone);
    f.has_destination = dst != nullptr;
    f.destination = dst != nullptr ? *dst : GfxRect{};
    f.fit = fit;
    f.waiting = true;
  }
  SetDisplayWork(ShowHandedFrame);
  RequestDisplayWork();
  return kGfxOk;
}

}  // namespace plat
