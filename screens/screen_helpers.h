// Pieces the screens share: the keyboard cursor that walks a fixed list of points and moves the
// mouse pointer there, so the button under it reacts as to the mouse.
#pragma once

#include <cstdint>

class CMorvane;

namespace screens {

struct ScreenPoint {
  int32_t x, y;
};

// The cursor after one step over `count` points: up from none (-1) or from the first goes to the
// last, down past the last to the first. With no points there is nothing to go to: -1.
int32_t StepKeyboardCursor(int32_t cursor, int32_t count, bool up);

// Moves the mouse pointer onto game point (x, y).
void MovePointerToGamePoint(CMorvane& app, int32_t x, int32_t y);

}  // namespace screens
