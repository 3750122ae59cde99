// The scrambler: its key stream is the engine generator's, it undoes itself, no other thread's draw
// can disturb it, and it leaves the shared generator where the file format expects.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/random.h"
#include "engine/data/save_scramble.h"
#include "platform/system/clock.h"

namespace {

// The scrambling of zero bytes is the key stream itself, computed with the shared generator.
std::vector<uint8_t> StreamFromSharedGenerator(uint32_t key, size_t length) {
  SeedRandom(key);
  std::vector<uint8_t> out(length);
  for (size_t i = 0; i + 1 < length; i += 2) {
    const uint32_t v = static_cast<uint32_t>(Random());
    out[i] = static_cast<uint8_t>(v);
    out[i + 1] = static_cast<uint8_t>(v >> 8);
  }
  if (length % 2 != 0) out[length - 1] = static_cast<uint8_t>(Random());
  return out;
}

TEST(SaveScramble, KeyStreamIsTheEngineGeneratorsSequence) {
  for (uint32_t key : {1u, 0x1234ABCDu, 0xFFFFFFFFu, 0x00010000u}) {
    for (size_t length : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{4144}}) {
      std::vector<uint8_t> zeros(length, 0);
      ScrambleSaveData(key, zeros.data(), zeros.size());
      EXPECT_EQ(zeros, StreamFromSharedGenerator(key, length)) << "key " << key << " length " << length;
    }
  }
}

TEST(SaveScramble, UndoesItselfAndLeavesTheGeneratorAfterTheStream) {
  for (size_t length : {size_t{1}, size_t{18852}, size_t{4143}}) {
    std::vector<uint8_t> data(length);
    for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
    const std::vector<uint8_t> original = data;
    ScrambleSaveData(0xC0FFEE, data.data(), data.size());
    EXPECT_NE(data, original);
    const int32_t next_after_scramble = Random();
    // An odd length takes one more draw for the last byte.
    SeedRandom(0xC0FFEE);
    for (size_t i = 0; i < (length + 1) / 2; ++i) Random();
    EXPECT_EQ(next_after_scramble, Random()) << length;

    ScrambleSaveData(0xC0FFEE, data.data(), data.size());
    EXPECT_EQ(data, original);
  }
  ScrambleSaveData(5, nullptr, 100);  // a null buffer does nothing
}

TEST(SaveScramble, DrawsOnAnotherThreadDoNotDisturbTheStream) {
  const std::vector<uint8_t> expected = StreamFromSharedGenerator(77, 4144);
  std::atomic<bool> stop{false};
  std::thread shaker([&] {
    while (!stop.load()) Random();
  });
  for (int round = 0; round < 50; ++round) {
    std::vector<uint8_t> zeros(4144, 0);
    ScrambleSaveData(77, zeros.data(), zeros.size());
    ASSERT_EQ(zeros, expected) << "round " << round;
  }
  stop.store(true);
  shaker.join();
}

TEST(SaveScramble, KeyIsDrawnFromTheClockAndIsNeverZero) {
  plat::SetClockOverride(true, 123456);
  const uint32_t key = DrawSaveKey();
  SeedRandom(123456);
  const uint32_t high = static_cast<uint32_t>(Random()) & 0xFFFF;
  const uint32_t low = static_cast<uint32_t>(Random()) & 0xFFFF;
  EXPECT_EQ(key, (high << 16) | low);
  EXPECT_EQ(DrawSaveKey(), key);  // the same clock gives the same key
  plat::SetClockOverride(false);

  // Every clock value reaches every generator state after seeding, so checking each state whose
  // first draw has zero low 16 bits covers every possible first key: none is 0.
  for (uint32_t upper = 0; upper < 256; ++upper) {
    for (uint32_t lowest = 0; lowest < 256; ++lowest) {
      const uint32_t state = (upper << 24) | lowest;
      ASSERT_EQ(state >> 8 & 0xFFFF, 0u);
      RandomStream stream = RandomStream::FromState(state);
      ASSERT_NE(stream.Next() & 0xFFFF, 0) << "state " << state;
    }
  }
}

}  // namespace
