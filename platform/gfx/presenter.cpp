#include "platform/gfx/presenter.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/gfx/pixel_ops.h"

namespace plat {

GfxResult PresentToWindow(NativeWindowHandle window, const PixelView& picture, const GfxRect& src_rect,
                          const GfxRect* dst, bool fit) {
  SDL_Window* w = static_cast<SDL_Window*>(window);
  if (w == nullptr) return kGfxErrInvalidCall;
  SDL_Surface* screen = SDL_GetWindowSurface(w);
  if (screen == nullptr) return kGfxFail;
  GfxRect target{0, 0, screen->w, screen->h};
  if (dst != nullptr) {
    target = *dst;
  } else if (fit && src_rect.Width() > 0 && src_rect.Height() > 0) {
    int32_t lw = src_rect.Width() * screen->h / src_rect.Height(), lh = screen->h;
    if (lw > screen->w) {
      lh = src_rect.Height() * screen->w / src_rect.Width();
      lw = screen->w;
    }
    target = GfxRect{(screen->w - lw) / 2, (screen->h - lh) / 2, (screen->w - lw) / 2 + lw, (screen->h - lh) / 2 + lh};
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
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
  SDL_Rect r{clipped.left, clipped.top, clipped.Width(), clipped.Height()};
  return SDL_UpdateWindowSurfaceRects(w, &r, 1) == 0 ? kGfxOk : kGfxFail;
}

}  // namespace plat
