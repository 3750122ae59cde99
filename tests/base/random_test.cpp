#include "base/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/system/clock.h"

namespace {

// Save files written by earlier builds are unscrambled with this exact sequence: if this test fails,
// old saves no longer load. The values are the 101st and following states from 12345, shifted right by 8.
TEST(Random, GoldenSequenceAfterSeeding) {
  SeedRandom(12345);
  const int32_t expected[] = {3017515, 4732602, 14785168, 6576454, 13007660, 12042875};
  for (int32_t value : expected) EXPECT_EQ(Random(), value);
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
  auto draw_five = [](uint32_t seed) {
    SeedRandom(seed);
    std::vector<int32_t> values;
    for (int i = 0; i < 5; ++i) values.push_back(Random());
    return values;
  };
  std::vector<int32_t> first = draw_five(1);
  EXPECT_EQ(draw_five(1), first);
  EXPECT_NE(draw_five(2), first);
}

TEST(Random, SeedZeroTakesTheClock) {
  plat::SetClockOverride(true, 987654);
  SeedRandom(0);
  int32_t from_clock[4];
  for (int32_t& v : from_clock) v = Random();
  SeedRandom(987654);
  for (int32_t v : from_clock) EXPECT_EQ(Random(), v);
  plat::SetClockOverride(false);
}

TEST(Random, ValuesStayBelowTwoToTheTwentyFour) {
  SeedRandom(0xFFFFFFFFu);
  int32_t highest = 0;
  int32_t lowest = 0x7FFFFFFF;
  for (int i = 0; i < 100000; ++i) {
    int32_t v = Random();
    highest = std::max(highest, v);
    lowest = std::min(lowest, v);
  }
  EXPECT_LE(highest, 16777215);
  EXPECT_GE(lowest, 0);
  EXPECT_GT(highest, 16777215 - 16777215 / 100);  // the whole range is used
  EXPECT_LT(lowest, 16777215 / 100);
}

// A private stream is the shared generator's sequence: seeded alike (0 taking the clock, 100 draws
// discarded), or continued from a raw state.
TEST(Random, APrivateStreamFollowsTheSharedSequence) {
  plat::SetClockOverride(true, 555);
  for (uint32_t seed : {12345u, 0u, 0xFFFFFFFFu}) {
    SeedRandom(seed);
    RandomStream stream(seed);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(stream.Next(), Random()) << "seed " << seed << " draw " << i;
    RandomStream continued = RandomStream::FromState(RandomState());
    for (int i = 0; i < 50; ++i) ASSERT_EQ(continued.Next(), Random()) << "seed " << seed << " draw " << i;
  }
  plat::SetClockOverride(false);
}

// A branch draws nothing from the shared generator and is the same for the same shared state. It
// hands out neither what the shared generator hands out next nor, one shared draw later, its own
// values again shifted by one draw (which a branch that were the shared sequence itself would).
TEST(Random, ABranchLeavesTheSharedSequenceAlone) {
  auto draw_eight = [](RandomStream stream) {
    std::vector<int32_t> values;
    for (int i = 0; i < 8; ++i) values.push_back(stream.Next());
    return values;
  };
  SeedRandom(2024);
  const uint32_t state = RandomState();
  const std::vector<int32_t> branched = draw_eight(RandomStream::Branch());
  EXPECT_EQ(draw_eight(RandomStream::Branch()), branched);
  EXPECT_EQ(RandomState(), state);

  EXPECT_NE(draw_eight(RandomStream::FromState(state)), branched);
  Random();
  const std::vector<int32_t> later = draw_eight(RandomStream::Branch());
  EXPECT_NE(std::vector<int32_t>(later.begin(), later.end() - 1),
            std::vector<int32_t>(branched.begin() + 1, branched.end()));
}

// Two threads drawing at once must take every state of the sequence exactly once between them: none
// lost, none drawn twice.
TEST(Random, TwoThreadsConsumeDistinctStates) {
  constexpr int kPerThread = 200000;
  SeedRandom(424242);
  std::vector<int32_t> expected(2 * kPerThread + 1);
  for (int32_t& v : expected) v = Random();

  SeedRandom(424242);
  std::vector<int32_t> main_values(kPerThread);
  std::vector<int32_t> render_values(kPerThread);
  std::thread render([&render_values] {
    for (int32_t& v : render_values) v = Random();
  });
  for (int32_t& v : main_values) v = Random();
  render.join();

  std::vector<int32_t> drawn = main_values;
  drawn.insert(drawn.end(), render_values.begin(), render_values.end());
  std::vector<int32_t> sequence(expected.begin(), expected.end() - 1);
  std::sort(drawn.begin(), drawn.end());
  std::sort(sequence.begin(), sequence.end());
  EXPECT_TRUE(drawn == sequence);
  EXPECT_EQ(Random(), expected.back());  // the generator stands exactly 2 × kPerThread draws on
}

}  // namespace
