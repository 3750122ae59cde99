// Where a native window really is on the screen, asked of the display server itself.
#pragma once

#include "platform/window/window.h"

namespace plat {

// The client area of an SDL window in screen coordinates. On X the server is asked too: after a
// full-screen request that nothing carried out (no window manager) the display library keeps the
// size it asked for, not the one the window has.
Rect NativeClientRect(void* sdl_window);

// Whether anything will carry out a full-screen request for the window. On X that is a window
// manager that names itself on the root window and lists the full-screen state as supported;
// without one (a bare X session, a kiosk, Xvfb) the request changes nothing. True where the
// server cannot be asked: the display library's own full screen is trusted there.
bool NativeFullScreenCarriedOut(void* sdl_window);

// Waits up to `timeout_ms` for the X server to show the window's client area covering `area`;
// true when it does, and at once where the server cannot be asked.
bool WaitNativeCovers(void* sdl_window, const Rect& area, int timeout_ms);

}  // namespace plat
