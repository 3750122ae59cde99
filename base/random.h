// The engine's own pseudo-random generator: a 32-bit linear congruential generator shared by the main
// thread and the render thread. Its sequence for a given seed is part of the save-file format.
#pragma once

#include <cstdint>

// The next value, 0..16777215 (the upper 24 bits of the new state).
int32_t Random();

// Sets the state (0 takes the millisecond clock) and discards the next 100 values.
void SeedRandom(uint32_t seed);
