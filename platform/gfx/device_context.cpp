/*
 * Wraps caller-owned pixel memory in heap contexts and copies blocks between two contexts: BitBlt
 * clips both rectangles to their surfaces, then passes the overlap to StretchPixels at the same
 * size with no filtering.
 */
#include "platform/gfx/device_context.h"

#include <algorithm>

#include "platform/gfx/pixel_ops.h"

namespace plat {

DeviceContext* CreateMemoryDC(const PixelView& view) {
  return new DeviceContext(view);
}
void DeleteMemoryDC(DeviceContext* dc) {
  delete dc;
}

bool BitBlt(DeviceContext* dst, int32_t x, int32_t y, int32_t w, int32_t h, DeviceContext* src, int32_t sx,
            int32_t sy) {
  if (dst == nullptr || src == nullptr) return false;
  const PixelView& d = dst->view();
  const PixelView& s = src->view();
  // Clip against both sides, moving the other side's origin along.
  if (x < 0) {
    // Shifts the source start by as much as the destination lost: x = -3, w = 10, sx = 0 becomes x
    // = 0, w = 7, sx = 3, so each pixel that stays lands where it would have.
    w += x;
    sx -= x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    sy -= y;
    y = 0;
  }
  if (sx < 0) {
    w += sx;
    x -= sx;
    sx = 0;
  }
  if (sy < 0) {
    h += sy;
    y -= sy;
    sy = 0;
  }
  // Trims to the right and bottom edges of both views. A block with no overlap still returns true,
  // and nothing is copied.
  w = std::min({w, d.width - x, s.width - sx});
  h = std::min({h, d.height - y, s.height - sy});
  if (w <= 0 || h <= 0) return true;
  StretchPixels(d, GfxRect{x, y, x + w, y + h}, s, GfxRect{sx, sy, sx + w, sy + h}, TextureFilter::kNone);
  return true;
}

}  // namespace plat
