// The handle the window module gives to the other platform modules (graphics present, input,
// video overlay). Inside platform/ it holds the SDL_Window*; it is null when headless.
#pragma once

namespace plat {

using NativeWindowHandle = void*;

}  // namespace plat
