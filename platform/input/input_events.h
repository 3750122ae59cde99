// The window's event pump hands every SDL event to the input module (keys, mouse buttons, motion,
// wheel, focus changes); events of other kinds are ignored. Platform-internal.
#pragma once

#include <SDL.h>

namespace plat {

void HandleInputEvent(const SDL_Event& event);

}  // namespace plat
