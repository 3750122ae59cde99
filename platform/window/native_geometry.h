// Where a native window really is on the screen, asked of the display server itself.
#pragma once

#include "platform/window/window.h"

namespace plat {

// The client area of an SDL window in screen coordinates. On X the server is asked too: after a
// full-screen request that nothing carried out (no window manager) the display library keeps the
// size it asked for, not the one the window has.
Rect NativeClientRect(void* sdl_window);

}  // namespace plat
