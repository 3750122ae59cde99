// Puts a back buffer on the screen: scaled into a destination rectangle of the window's client
// area through SDL2's window surface. Headless, frames stay in memory (the device keeps them).
#pragma once

#include "platform/gfx/gfx_types.h"
#include "platform/window/native_handle.h"

namespace plat {

// Scales src_rect of the picture into dst (client coordinates; null: the whole client area, or
// the largest centred rectangle of the picture's shape when fit is set) of the window.
GfxResult PresentToWindow(NativeWindowHandle window, const PixelView& picture, const GfxRect& src_rect,
                          const GfxRect* dst, bool fit);

}  // namespace plat
