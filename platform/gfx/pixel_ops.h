// Pixel transfers over plain pixel memory: fill, copy and stretch (point or linear) between any
// two colour formats of the device.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx_types.h"

namespace plat {

// True when r lies inside a w x h area and is not inverted.
bool RectInside(const GfxRect& r, int32_t w, int32_t h);

// Fills r of view with argb converted to the view's format.
void FillPixels(const PixelView& view, const GfxRect& r, uint32_t argb);

// Copies (and converts, and stretches when the sizes differ) src_rect of src into dst_rect of
// dst. Point filtering picks source pixel (sw*j/dw, sh*i/dh); linear filtering interpolates
// between the four nearest source pixels with pixel centres at +0.5, clamped to src_rect.
void StretchPixels(const PixelView& dst, const GfxRect& dst_rect, const PixelView& src, const GfxRect& src_rect,
                   TextureFilter filter);

}  // namespace plat
