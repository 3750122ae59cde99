// The application object's input: the devices, this frame's and the last frame's input words, the
// key bindings and the pointer's kind.
#pragma once

#include <cstdint>

#include "engine/app/input_action.h"
#include "media/input/di_keyboard.h"
#include "media/input/di_mouse.h"

struct InputState {
  CDIMouse mouse;
  CDIKeyboard keyboard;
  uint32_t current = 0;
  uint32_t previous = 0;
  uint8_t key_codes[kKeyActionCount] = {};
  int32_t cursor_kind = 0;
};
