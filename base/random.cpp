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
constexpr int kSeedDiscards = 100;

std::atomic<uint32_t> g_random_state{0};

constexpr uint32_t NextState(uint32_t state) {
  return state * kRandomMultiplier + kRandomAddend;
}

constexpr int32_t ValueOf(uint32_t state) {
  return static_cast<int32_t>(state >> 8);
}

uint32_t SeedState(uint32_t seed) {
  return seed != 0 ? seed : plat::GetTickCount();
}

}  // namespace

int32_t Random() {
  // One read-modify-write: two threads drawing at once each take a different state, none is lost.
  uint32_t state = g_random_state.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = NextState(state);
  } while (!g_random_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
  return ValueOf(next);
}

void SeedRandom(uint32_t seed) {
  g_random_state.store(SeedState(seed), std::memory_order_relaxed);
  for (int i = 0; i < kSeedDiscards; ++i) Random();
}

uint32_t RandomState() {
  return g_random_state.load(std::memory_order_relaxed);
}

RandomStream::RandomStream(uint32_t seed) : state_(SeedState(seed)) {
  for (int i = 0; i < kSeedDiscards; ++i) Next();
}

RandomStream RandomStream::FromState(uint32_t state) {
  RandomStream stream;
  stream.state_ = state;
  return stream;
}

RandomStream RandomStream::Branch() {
  // Mixed, so that the branch's values are not the very ones the shared generator hands out next:
  // a branch taken each frame would otherwise repeat the last frame's values a draw or two later.
  uint32_t h = RandomState();
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return FromState(h);
}

int32_t RandomStream::Next() {
  state_ = NextState(state_);
  return ValueOf(state_);
}
