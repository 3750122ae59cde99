// The two ways a value moves from one end to the other over a number of frames: evenly, or three
// quarters of the way in the first half of the time and the last quarter in the second.
#pragma once

#include <cstdint>

inline int32_t InterpolateLinear(int32_t from, int32_t to, int32_t duration, int32_t elapsed) {
  if (from == to || elapsed == 0 || duration == 0) return from;
  return static_cast<int32_t>(from + static_cast<int64_t>(to - static_cast<int64_t>(from)) * elapsed / duration);
}

inline int32_t InterpolateTwoPhase(int32_t from, int32_t to, int32_t duration, int32_t elapsed) {
  if (from == to || elapsed == 0 || duration == 0) return from;
  const int64_t mid = from + (static_cast<int64_t>(to) - from) * 3 / 4;
  const int64_t half = static_cast<uint32_t>(duration) / 2;
  if (half == 0) return from;
  if (static_cast<uint32_t>(elapsed) <= half) return static_cast<int32_t>(from + (mid - from) * elapsed / half);
  return static_cast<int32_t>(mid + (to - mid) * (elapsed - half) / half);
}

// Mode 0 linear, 1 two-phase; any other mode stays at `from`.
inline int32_t Interpolate(int32_t from, int32_t to, int32_t duration, int32_t elapsed, int32_t mode) {
  if (mode == 0) return InterpolateLinear(from, to, duration, elapsed);
  if (mode == 1) return InterpolateTwoPhase(from, to, duration, elapsed);
  return from;
}
