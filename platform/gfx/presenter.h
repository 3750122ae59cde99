// Puts a back buffer on the screen: scaled into a destination rectangle of the window's client
// area through SDL2's window surface. Headless, frames stay in memory (the device keeps them).
// Any thread may present: off the display thread the frame is copied and handed over, and the
// display thread shows the newest one when it next pumps messages.
#pragma once

#include "platform/gfx/gfx_types.h"
#include "platform/window/native_handle.h"

namespace plat {

// Scales src_rect of the picture into dst (client coordinates; null: the whole client area, or
// the largest centred rectangle of the picture's shape when fit is set) of the window.
GfxResult PresentToWindow(NativeWindowHandle window, const PixelView& picture, const GfxRect& src_rect,
                          const GfxRect* dst, bool fit);
// Frames put on a window's screen so far.

}  // namespace plat
