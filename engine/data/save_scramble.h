// The scrambler that protects "system.dat" and the slot records of "gamesave.sav", and the drawing
// of the per-file keys it is used with.
#pragma once

#include <cstddef>
#include <cstdint>

// Scrambles or unscrambles `length` bytes in place: each whole little-endian 16-bit word is XORed
// with the low 16 bits of the next value of the engine's generator seeded with `key`, an odd last
// byte with the low 8 bits of one more value. The key stream is drawn from a private copy of the
// generator, so a draw on another thread can never fall into it; afterwards the shared generator is
// left exactly where seeding it with the key and drawing the stream would have left it. A null
// buffer does nothing.
void ScrambleSaveData(uint32_t key, void* buffer, size_t length);

// A new file key: the shared generator is reseeded from the clock and two draws give the high and
// low halves. Never 0: a zero key would mean "seed from the clock" to the reader and could not be
// read back, so further draws replace it.
uint32_t DrawSaveKey();
