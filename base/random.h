// The engine's own pseudo-random generator: a 32-bit linear congruential generator. The shared one
// is the game's: the script, the screens, the effects and the save files' keys draw from it on the
// main thread, and its sequence for a given seed is part of the save-file format. Another thread
// draws from a private stream instead, so the game's sequence never depends on how that thread's
// draws fall between the main thread's.
#pragma once

#include <cstdint>

// The next value, 0..16777215 (the upper 24 bits of the new state).
int32_t Random();

// Sets the state (0 takes the millisecond clock) and discards the next 100 values.
void SeedRandom(uint32_t seed);

// The shared generator's state as it stands, without drawing.
uint32_t RandomState();

// The same generator on a private state, for one thread at a time.
class RandomStream {
 public:
  // As SeedRandom: the seed (0: the millisecond clock), then 100 values discarded.
  explicit RandomStream(uint32_t seed);
  // Continues from a raw generator state, nothing discarded.
  static RandomStream FromState(uint32_t state);
  // A stream that follows from the shared generator's current state without drawing from it: the
  // same shared state gives the same stream, which is not the shared sequence itself.
  static RandomStream Branch();
  // As Random: the next value, 0..16777215.
  int32_t Next();

 private:
  RandomStream() = default;
  uint32_t state_ = 0;
};
