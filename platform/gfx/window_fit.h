// What the device needs from the window system: monitor rectangles, placing the game window on a
// monitor, and the cursor in client coordinates. Headless (or without a window) monitors come
// from the adapter profile and windows are left alone.
#pragma once

#include "platform/gfx/gfx_types.h"
#include "platform/window/native_handle.h"

namespace plat {

// The monitor's rectangle in screen coordinates; false for monitor 0.
bool GetMonitorRect(MonitorHandle monitor, GfxRect* rect);

// Borderless window over the whole monitor; full screen also makes it the screen's full-screen
// window (topmost), windowed keeps it an ordinary window.
void FitWindowToMonitor(NativeWindowHandle window, const GfxRect& monitor, bool full_screen);
// Framed window whose client area is w x h, centred on the monitor.
void FitWindowCentred(NativeWindowHandle window, int32_t w, int32_t h, const GfxRect& monitor);
// Leaves full screen (when a full-screen device is released).
void LeaveFullScreen(NativeWindowHandle window);

// Where a w x h picture goes in a client area of cw x ch: the largest rectangle of its shape,
// centred (the rest is bars). Empty when either size is empty.
GfxRect FitPicture(int32_t w, int32_t h, int32_t cw, int32_t ch);
// A point of a w x h picture to the client area where it is shown at `picture`, and back (integer,
// truncating toward zero: a point left of the picture may come back as 0 or as negative). An
// empty rectangle maps nothing.
GfxPoint PictureToClient(const GfxRect& picture, int32_t w, int32_t h, GfxPoint p);
GfxPoint ClientToPicture(const GfxRect& picture, int32_t w, int32_t h, GfxPoint p);
// The client size the window really has (main thread); false headless or without a window.
bool GetClientSize(NativeWindowHandle window, int32_t* w, int32_t* h);

// The cursor in screen coordinates, and screen to client of a window.
GfxPoint GetCursorScreenPos();
GfxPoint ScreenToClient(NativeWindowHandle window, GfxPoint p);

}  // namespace plat
