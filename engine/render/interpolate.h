// The two ways a character moves from one position to another over a number of frames: evenly,
// or three quarters of the way in the first half of the time and the last quarter in the rest.
// Kept in a namespace of its own so that it can give way to the frame renderer's functions of the
// same names without a clash.
#pragma once

#include <cstdint>

namespace character_motion {

inline int32_t Step(int64_t from, int64_t to, int64_t elapsed, int64_t duration) {
  return static_cast<int32_t>(from + (to - from) * elapsed / duration);
}

inline int32_t InterpolateLinear(int32_t from, int32_t to, int32_t duration, int32_t elapsed) {
  if (from == to || elapsed == 0 || duration == 0) return from;
  return Step(from, to, elapsed, duration);
}

inline int32_t InterpolateTwoPhase(int32_t from, int32_t to, int32_t duration, int32_t elapsed) {
  if (from == to || elapsed == 0 || duration == 0) return from;
  const int32_t mid = Step(from, to, 3, 4);
  const uint32_t half = static_cast<uint32_t>(duration) / 2;
  if (half == 0) return from;
  if (static_cast<uint32_t>(elapsed) <= half) return Step(from, mid, elapsed, half);
  // The second phase takes the rest of the time, so an odd duration ends on `to`.
  const uint32_t rest = static_cast<uint32_t>(duration) - half;
  return Step(mid, to, static_cast<uint32_t>(elapsed) - half, rest);
}

// Mode 0 linear, 1 two-phase; any other mode stays at `from`.
inline int32_t Interpolate(int32_t from, int32_t to, int32_t duration, int32_t elapsed, int32_t mode) {
  if (mode == 0) return InterpolateLinear(from, to, duration, elapsed);
  if (mode == 1) return InterpolateTwoPhase(from, to, duration, elapsed);
  return from;
}

}  // namespace character_motion
