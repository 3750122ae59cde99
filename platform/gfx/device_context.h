// GDI-style drawing contexts over pixel memory: what a surface hands out between GetDC and
// ReleaseDC, and memory contexts over a frame buffer (movie frames). BitBlt copies between them.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx_types.h"

namespace plat {

class DeviceContext {
 public:
  explicit DeviceContext(const PixelView& view) : view_(view) {}
  const PixelView& view() const { return view_; }

 private:
  PixelView view_;
};

// A context over memory the caller owns (32, 24 or 16-bit 5-6-5 pixels); delete it when done.
DeviceContext* CreateMemoryDC(const PixelView& view);
void DeleteMemoryDC(DeviceContext* dc);

// Copies a w x h block from (sx, sy) of src to (x, y) of dst, clipped to both, converting the
// pixel format. False for null contexts.
bool BitBlt(DeviceContext* dst, int32_t x, int32_t y, int32_t w, int32_t h, DeviceContext* src, int32_t sx, int32_t sy);

}  // namespace plat
