// Small mechanics the screens share: the keyboard cursor that walks the pointer over a fixed list
// of points.
#pragma once

#include <cstdint>
#include <span>

#include "engine/render/sprite_slot.h"

class CMorvane;

struct ScreenPoint {
  int32_t x, y;
};

// Up and down pressed step `cursor` over the points (wrapping; -1 starts from either end) and put
// the pointer on the new point. True when it moved.
bool StepKeyboardCursor(CMorvane& app, std::span<const ScreenPoint> points, int32_t* cursor);

// Moves the pointer to a point of the 800 x 600 game screen.
void MovePointerTo(CMorvane& app, ScreenPoint point);
