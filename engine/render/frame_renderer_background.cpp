// The background layer: surface 0 shifted by the scene's scroll offset, or the viewport's part of
// it stretched over the screen, clipped to the screen. Surface 6 carries the copy when the device
// will not copy straight to the render target.
#include "engine/app/morvane.h"

namespace {

constexpr int32_t kBackgroundSurface = 0;
constexpr int32_t kCopySurface = 6;

// Clips `dest` to the screen and trims `source` by the part of it that was cut away, scaled from
// destination to source pixels. False when nothing is left to copy.
bool ClipToScreen(plat::GfxRect* dest, plat::GfxRect* source, int32_t screen_width, int32_t screen_height) {
  const int64_t dw = dest->Width(), dh = dest->Height();
  const int64_t sw = source->Width(), sh = source->Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return false;
  auto trim_x = [&](int64_t cut) { return static_cast<int32_t>(cut * sw / dw); };
  auto trim_y = [&](int64_t cut) { return static_cast<int32_t>(cut * sh / dh); };
  if (dest->left < 0) {
    source->left += trim_x(-static_cast<int64_t>(dest->left));
    dest->left = 0;
  }
  if (dest->right > screen_width) {
    source->right -= trim_x(static_cast<int64_t>(dest->right) - screen_width);
    dest->right = screen_width;
  }
  if (dest->top < 0) {
    source->top += trim_y(-static_cast<int64_t>(dest->top));
    dest->top = 0;
  }
  if (dest->bottom > screen_height) {
    source->bottom -= trim_y(static_cast<int64_t>(dest->bottom) - screen_height);
    dest->bottom = screen_height;
  }
  return dest->Width() > 0 && dest->Height() > 0 && source->Width() > 0 && source->Height() > 0;
}

}  // namespace

// True when the background covered the whole screen.
bool CMorvane::RenderBackground() {
  CDD9Surface& background = graphics_.surfaces[kBackgroundSurface];
  CDD9Surface& copy = graphics_.surfaces[kCopySurface];
  const int32_t sx = handoff_.render_stage_record.effect_words[0];
  const int32_t sy = handoff_.render_stage_record.effect_words[1];
  const int32_t screen_width = scenario_.ini_config.screen_width;
  const int32_t screen_height = scenario_.ini_config.screen_height;
  // The device refused the direct copy: through surface 6, which then covers the screen.
  auto copy_through_surface_6 = [&](const plat::GfxRect& dest, const plat::GfxRect& source) {
    return copy.CopyRect(&dest, &background, &source) && copy.BltToRenderTarget(0, 0, nullptr);
  };
  // Whether the copy made the whole screen anew, so the frame owes nothing to the one before.
  auto covers_screen = [&](const plat::GfxRect& dest, bool copied) {
    return copied && dest.left == 0 && dest.top == 0 && dest.right == screen_width && dest.bottom == screen_height &&
           graphics_.d3d.GetBackBufferWidth() == screen_width && graphics_.d3d.GetBackBufferHeight() == screen_height;
  };

  const int32_t w0 = background.GetWidth(), h0 = background.GetHeight();
  // A picture smaller than the screen (one that could not be read has no size at all) leaves part
  // of it uncovered, or, under a viewport reaching past it, all of it. That part is cleared to
  // black, so the frame owes nothing to the one before: drawn over it, translucent layers would
  // blend with themselves frame after frame, and every frame would have to be composed. A whole
  // picture shifted aside (a quake) still leaves its edges as the last frame drew them.
  const bool short_of_screen = w0 < screen_width || h0 < screen_height;
  auto made_anew = [&](const plat::GfxRect& dest, bool copied) {
    if (!short_of_screen) return covers_screen(dest, copied);
    return ClearAroundBackground(copied ? dest : plat::GfxRect{0, 0, 0, 0});
  };

  if (handoff_.render_viewport.IsActive()) {
    const SpriteRect& v = handoff_.render_viewport.GetRect();
    plat::GfxRect source{v.left, v.top, v.right, v.bottom};
    plat::GfxRect dest{sx, sy, sx + screen_width, sy + screen_height};
    if (!ClipToScreen(&dest, &source, screen_width, screen_height)) return made_anew(dest, false);
    plat::TextureFilter filter = plat::TextureFilter::kNone;
    plat::DeviceCaps caps;
    if (graphics_.d3d.GetDevice() != nullptr && graphics_.d3d.GetDevice()->GetDeviceCaps(&caps) == plat::kGfxOk &&
        (caps.stretch_rect_filter_caps & (plat::kFilterCapsMinLinear | plat::kFilterCapsMagLinear)) != 0) {
      filter = plat::TextureFilter::kLinear;
    }
    if (scenario_.ini_config.copymethod == 1) {
      return made_anew(dest, copy.Blt(&dest, &background, &source, filter) && copy.BltToRenderTarget(0, 0, nullptr));
    }
    if (background.StretchToRenderTarget(&dest, &source, filter)) return made_anew(dest, true);
    return made_anew(dest, copy_through_surface_6(dest, source));
  }

  plat::GfxRect source{0, 0, w0, h0};
  plat::GfxRect dest{sx, sy, sx + w0, sy + h0};
  if (!ClipToScreen(&dest, &source, screen_width, screen_height)) return made_anew(dest, false);
  if (background.BltToRenderTarget(dest.left, dest.top, &source)) return made_anew(dest, true);
  return made_anew(dest, copy_through_surface_6(dest, source));
}

// Clears the screen outside `drawn` (empty: the whole screen) to black. True when the screen is
// then made anew: the clear was done and the back buffer is the screen.
bool CMorvane::ClearAroundBackground(const plat::GfxRect& drawn) {
  const int32_t w = scenario_.ini_config.screen_width;
  const int32_t h = scenario_.ini_config.screen_height;
  if (graphics_.d3d.GetBackBufferWidth() != w || graphics_.d3d.GetBackBufferHeight() != h) return false;
  plat::GfxRect bands[4];
  int count = 0;
  if (drawn.Width() <= 0 || drawn.Height() <= 0) {
    bands[count++] = {0, 0, w, h};
  } else {
    const plat::GfxRect around[4] = {{0, 0, w, drawn.top},
                                     {0, drawn.bottom, w, h},
                                     {0, drawn.top, drawn.left, drawn.bottom},
                                     {drawn.right, drawn.top, w, drawn.bottom}};
    for (const plat::GfxRect& r : around) {
      if (r.Width() > 0 && r.Height() > 0) bands[count++] = r;
    }
  }
  return count == 0 || graphics_.d3d.Clear(0, bands, count);
}
