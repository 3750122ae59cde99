#include "base/random.h"

#include <atomic>

#include "platform/system/clock.h"

namespace {

// Save files are scrambled with a key stream drawn from this generator after seeding it with a key
// stored in the file, so these two constants are part of the save-file format: they must never change,
// or every existing save becomes unreadable. Multiplier = 1 mod 4 with an odd addend gives the full
// period of 2^32.
constexpr uint32_t kRandomMultiplier = 1664525u;
constexpr uint32_t kRandomAddend = 1013904223u;
static_assert(kRandomMultiplier % 4 == 1 && kRandomAddend % 2 == 1);

std::atomic<uint32_t> g_random_state{0};

}  // namespace

int32_t Random() {
  // One read-modify-write: two threads drawing at once each take a different state, none is lost.
  uint32_t state = g_random_state.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = state * kRandomMultiplier + kRandomAddend;
  } while (!g_random_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
  return static_cast<int32_t>(next >> 8);
}

void SeedRandom(uint32_t seed) {
  g_random_state.store(seed != 0 ? seed : plat::GetTickCount(), std::memory_order_relaxed);
  for (int i = 0; i < 100; ++i) Random();
}
