// Interpolation and the conversion of a sprite slot's values into a draw command.
#include "engine/render/draw_command.h"

#include <limits>

namespace {

// Frames can run far enough for (to - from) * elapsed to leave 32 bits.
int32_t Step(int32_t from, int32_t to, int64_t numerator, int64_t denominator) {
  // For example, from 10 to 30 at step 5 of 20 gives 10 + 20 * 5 / 20 = 15. The division truncates
  // toward zero.
  return static_cast<int32_t>(from + (static_cast<int64_t>(to) - from) * numerator / denominator);
}

// Frame counts past INT32_MAX are held at INT32_MAX, so they never turn negative.
int32_t ToFrames(uint32_t frames) {
  return frames > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                             : static_cast<int32_t>(frames);
}

}  // namespace

// A zero duration returns `from`, so there is no division by zero.
int32_t InterpolateLinear(int32_t from, int32_t to, int32_t duration, int32_t elapsed) {
  if (from == to || elapsed == 0 || duration == 0) return from;
  return Step(from, to, elapsed, duration);
}

// The first half of the time covers three quarters of the distance. From 0 to 100 over 10 frames,
// mid = 75 and half = 5, so elapsed 2 gives 30 and elapsed 7 gives 75 + 25 * 2 / 5 = 85. A
// duration of 1 gives half 0 and stays at `from`.
int32_t InterpolateTwoPhase(int32_t from, int32_t to, int32_t duration, int32_t elapsed) {
  if (from == to || elapsed == 0 || duration == 0) return from;
  const int32_t mid = Step(from, to, 3, 4);
  const uint32_t half = static_cast<uint32_t>(duration) / 2;
  if (half == 0) return from;
  if (static_cast<uint32_t>(elapsed) <= half) return Step(from, mid, elapsed, half);
  // The second phase takes the rest of the time, so an odd duration ends on `to` instead of
  // running past it.
  const uint32_t rest = static_cast<uint32_t>(duration) - half;
  return Step(mid, to, static_cast<uint32_t>(elapsed) - half, rest);
}

// Mode 0 is linear and mode 1 is two-phase; any other mode holds `from`.
int32_t Interpolate(int32_t from, int32_t to, int32_t duration, int32_t elapsed, int32_t mode) {
  switch (mode) {
    case 0:
      return InterpolateLinear(from, to, duration, elapsed);
    case 1:
      return InterpolateTwoPhase(from, to, duration, elapsed);
    default:
      return from;
  }
}

// Takes the start values only; every *_end field and the motion timing are ignored.
void CopySpriteToDrawCommand(const SpriteSlot* sprite, DrawCommand* command) {
  if (sprite == nullptr || command == nullptr) return;
  command->x = sprite->x;
  command->y = sprite->y;
  command->width = sprite->width;
  command->height = sprite->height;
  command->alpha = sprite->alpha;
  command->tint_amount = sprite->tint_amount;
  command->tint_red = sprite->tint_red;
  command->tint_green = sprite->tint_green;
  command->tint_blue = sprite->tint_blue;
  command->angle = sprite->angle;
  command->pivot_x = sprite->pivot_x;
  command->pivot_y = sprite->pivot_y;
  command->source = sprite->source;
  command->slot = sprite->texture;
}

void InterpolateSpriteToDrawCommand(const SpriteSlot* sprite, DrawCommand* command, uint32_t now, uint32_t* elapsed,
                                    uint32_t* duration) {
  if (sprite == nullptr || command == nullptr) return;
  // An end at or before the start gives a zero length, so every field keeps its start value.
  const uint32_t length = sprite->motion_end > sprite->motion_start ? sprite->motion_end - sprite->motion_start : 0;
  // Elapsed is kept within 0..length, so the command never passes the end values. For example,
  // start 100, end 160 and now 130 give e = 30 and d = 60, so x moving from 0 to 200 becomes 100.
  uint32_t e = now > sprite->motion_start ? now - sprite->motion_start : 0;
  if (e > length) e = length;
  if (elapsed != nullptr) *elapsed = e;
  if (duration != nullptr) *duration = length;
  const int32_t d = ToFrames(length), t = ToFrames(e);
  const uint32_t flags = sprite->motion_flags;
  // Each flag bit decides whether its fields move or keep their start values. The tint bit drives
  // all four tint fields, and the rotation bit drives the angle and both pivots.
  auto value = [&](uint32_t flag, int32_t from, int32_t to) {
    return (flags & flag) != 0 ? InterpolateLinear(from, to, d, t) : from;
  };
  command->x = value(kMotionX, sprite->x, sprite->x_end);
  command->y = value(kMotionY, sprite->y, sprite->y_end);
  command->width = value(kMotionWidth, sprite->width, sprite->width_end);
  command->height = value(kMotionHeight, sprite->height, sprite->height_end);
  command->alpha = value(kMotionAlpha, sprite->alpha, sprite->alpha_end);
  command->tint_amount = value(kMotionTint, sprite->tint_amount, sprite->tint_amount_end);
  command->tint_red = value(kMotionTint, sprite->tint_red, sprite->tint_red_end);
  command->tint_green = value(kMotionTint, sprite->tint_green, sprite->tint_green_end);
  command->tint_blue = value(kMotionTint, sprite->tint_blue, sprite->tint_blue_end);
  command->angle = value(kMotionRotation, sprite->angle, sprite->angle_end);
  command->pivot_x = value(kMotionRotation, sprite->pivot_x, sprite->pivot_x_end);
  command->pivot_y = value(kMotionRotation, sprite->pivot_y, sprite->pivot_y_end);
  command->source.left = value(kMotionSource, sprite->source.left, sprite->source_end.left);
  command->source.top = value(kMotionSource, sprite->source.top, sprite->source_end.top);
  command->source.right = value(kMotionSource, sprite->source.right, sprite->source_end.right);
  command->source.bottom = value(kMotionSource, sprite->source.bottom, sprite->source_end.bottom);
  // The texture slot is copied unchanged, because no flag moves it.
  command->slot = sprite->texture;
}
