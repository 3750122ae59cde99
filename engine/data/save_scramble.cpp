/*
 * Scrambles save bytes in place by XORing them with a key stream drawn from a private generator.
 * It then moves the shared generator on by the same number of draws. DrawSaveKey draws a nonzero
 * 32-bit key from the shared generator.
 */
#include "engine/data/save_scramble.h"

#include "base/random.h"

void ScrambleSaveData(uint32_t key, void* buffer, size_t length) {
  if (buffer == nullptr) return;
  auto* bytes = static_cast<uint8_t*>(buffer);
  RandomStream stream(key);
  size_t draws = 0;
  for (size_t i = 0; i + 1 < length; i += 2) {
    const uint32_t mask = static_cast<uint32_t>(stream.Next());
    bytes[i] ^= static_cast<uint8_t>(mask);
    bytes[i + 1] ^= static_cast<uint8_t>(mask >> 8);
    ++draws;
  }
  if (length % 2 != 0) {
    bytes[length - 1] ^= static_cast<uint8_t>(stream.Next());
    ++draws;
  }
  // The game's random sequence continues from where the scrambling leaves the generator.
  SeedRandom(key);
  // Five bytes use three values (two pairs and the odd byte), so the shared generator is moved on
  // by three draws.
  for (size_t i = 0; i < draws; ++i) Random();
}

uint32_t DrawSaveKey() {
  SeedRandom(0);
  for (;;) {
    const uint32_t high = static_cast<uint32_t>(Random()) & 0xFFFFu;
    const uint32_t low = static_cast<uint32_t>(Random()) & 0xFFFFu;
    const uint32_t key = (high << 16) | low;
    if (key != 0) return key;
  }
}
