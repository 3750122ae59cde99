/*
 * Tests CMaskedInt, which stores an int XORed with a key and replaces the key after a countdown of
 * reads. Both the new key and the countdown come from the C library's rand. The Words view reads
 * the raw memory, and std::srand seeds make the keys repeatable. Get and conversion to int decode
 * the value; comparisons and assignment read the other operand.
 */
#include "base/masked_int.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "base/random.h"

namespace {

// The object's memory as the three words it holds: stored word, key, reads left before re-keying.
struct Words {
  int32_t encoded;
  int32_t key;
  int32_t countdown;
};
// The memcpy view in Peek is valid only while the class is standard-layout and exactly three
// words, so a layout change stops the build.
static_assert(std::is_standard_layout_v<CMaskedInt> && sizeof(CMaskedInt) == sizeof(Words));

Words Peek(const CMaskedInt& value) {
  Words words;
  std::memcpy(&words, &value, sizeof words);
  return words;
}

TEST(MaskedInt, KeepsItsValueThroughManyReKeys) {
  std::srand(7);
  for (int value : {0, -1, 1, 0x7FFFFFFF, static_cast<int>(0x80000000u), 123456789}) {
    CMaskedInt masked(value);
    int32_t first_key = Peek(masked).key;
    bool rekeyed = false;
    for (int read = 0; read < 100; ++read) {
      EXPECT_EQ(masked.Get(), value);
      Words words = Peek(masked);
      EXPECT_EQ(words.encoded ^ words.key, value);
      // The countdown lies in 1 to 16 because it is (rand() & 15) + 1.
      EXPECT_GE(words.countdown, 1);
      EXPECT_LE(words.countdown, 16);
      EXPECT_GE(words.key, 0);
      EXPECT_LE(words.key, RAND_MAX);
      rekeyed |= words.key != first_key;
    }
    // 100 reads exceed the largest countdown of 16 several times over, so at least one re-key
    // happened in the loop.
    EXPECT_TRUE(rekeyed);
    EXPECT_EQ(static_cast<int>(masked), value);
  }
  CMaskedInt zero;
  EXPECT_EQ(zero.Get(), 0);
}

TEST(MaskedInt, ReKeysOnTheReadThatEndsTheCountdown) {
  std::srand(99);
  CMaskedInt masked(4242);
  Words start = Peek(masked);
  // Reads 1 to countdown-1 leave the key alone; the read numbered countdown is the one that
  // re-keys.
  for (int read = 1; read < start.countdown; ++read) {
    masked.Get();
    EXPECT_EQ(Peek(masked).key, start.key);
  }
  // The next key and countdown are the C library's next two values.
  std::srand(99);
  std::rand();
  std::rand();
  int expected_key = std::rand();
  int expected_countdown = (std::rand() & 15) + 1;
  // Reseeds and skips the two draws the constructor took, so the Get below draws exactly the key
  // and countdown computed above.
  std::srand(99);
  std::rand();
  std::rand();
  EXPECT_EQ(masked.Get(), 4242);
  EXPECT_EQ(Peek(masked).key, expected_key);
  EXPECT_EQ(Peek(masked).countdown, expected_countdown);
}

TEST(MaskedInt, TheValueIsNeverStoredInTheClear) {
  std::srand(3);
  const int value = 0x12345678;  // value XOR key equals the value only for the key 0
  CMaskedInt masked(value);
  for (int read = 0; read < 50; ++read) {
    Words words = Peek(masked);
    if (words.key != 0) {
      EXPECT_NE(words.encoded, value);
    }
    masked.Get();
  }
}

// Both operands are decoded before comparing, so -1 < 0 holds as signed ints whatever the stored
// words are.
TEST(MaskedInt, ComparisonsAreSignedAndIgnoreTheStoredWords) {
  std::srand(11);
  CMaskedInt a(5);
  CMaskedInt b(5);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  CMaskedInt minus_one(-1);
  CMaskedInt zero(0);
  EXPECT_TRUE(minus_one < zero);
  EXPECT_FALSE(minus_one > zero);
  EXPECT_TRUE(zero > minus_one);
  EXPECT_TRUE(zero >= minus_one);
  EXPECT_TRUE(zero >= CMaskedInt(0));
  EXPECT_FALSE(minus_one >= zero);
  EXPECT_TRUE(minus_one != zero);
}

// Using source on the right of = or in a comparison must not count it down. The memcmp shows its
// three words are unchanged after 40 rounds.
TEST(MaskedInt, ReadingTheOtherOperandNeverReKeysIt) {
  std::srand(5);
  CMaskedInt source(77);
  Words before = Peek(source);
  CMaskedInt target;
  for (int i = 0; i < 40; ++i) {
    target = source;
    EXPECT_TRUE(target == source);
    EXPECT_FALSE(target < source);
  }
  Words after = Peek(source);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(target.Get(), 77);
  target = CMaskedInt(-9);
  EXPECT_EQ(target.Get(), -9);
}

// SeedRandom and Random are a separate generator from rand. 100 reads, enough to re-key several
// times, must leave its sequence where it was.
TEST(MaskedInt, DoesNotDrawFromTheEngineGenerator) {
  SeedRandom(2024);
  int32_t expected[3];
  for (int32_t& v : expected) v = Random();
  SeedRandom(2024);
  CMaskedInt masked(10);
  for (int i = 0; i < 100; ++i) masked.Get();
  for (int32_t v : expected) EXPECT_EQ(Random(), v);
}

}  // namespace
