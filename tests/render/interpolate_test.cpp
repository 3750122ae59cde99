// Linear and two-phase interpolation, and the choice between them.
#include <gtest/gtest.h>

#include "engine/render/draw_command.h"

namespace {

struct Case {
  int32_t from, to, duration, elapsed, mode, expected;
};

TEST(Interpolate, LinearAndTwoPhaseByMode) {
  const Case cases[] = {
      // Linear: truncated toward zero, either direction.
      {0, 100, 10, 0, 0, 0},
      {0, 100, 10, 3, 0, 30},
      {0, 100, 10, 10, 0, 100},
      {0, 10, 3, 1, 0, 3},
      {0, -10, 3, 1, 0, -3},
      {100, 0, 3, 2, 0, 34},
      {5, 5, 10, 7, 0, 5},
      {7, 99, 0, 4, 0, 7},
      // Far-apart values over long motions do not overflow.
      {0, 2000000000, 100000, 50000, 0, 1000000000},
      {-2000000000, 2000000000, 4, 1, 0, -1000000000},
      // Two-phase: three quarters of the way at half time, the rest in the second half.
      {0, 100, 10, 0, 1, 0},
      {0, 100, 10, 1, 1, 15},
      {0, 100, 10, 5, 1, 75},
      {0, 100, 10, 6, 1, 80},
      {0, 100, 10, 10, 1, 100},
      {100, 0, 10, 5, 1, 25},
      {0, -100, 10, 5, 1, -75},
      {0, 100, 1, 1, 1, 0},  // no first half: stays put
      // An odd duration ends exactly on the target, never past it.
      {0, 100, 3, 1, 1, 75},
      {0, 100, 3, 2, 1, 87},
      {0, 100, 3, 3, 1, 100},
      // Other modes stay at the start.
      {0, 100, 10, 5, 2, 0},
      {0, 100, 10, 5, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << "->" << c.to << " over " << c.duration << " at " << c.elapsed
                                    << " mode " << c.mode);
    EXPECT_EQ(Interpolate(c.from, c.to, c.duration, c.elapsed, c.mode), c.expected);
  }
}

// Every frame of a two-phase motion stays between its ends and never goes backwards.
TEST(Interpolate, TwoPhaseIsMonotonicAndBoundedForEveryLength) {
  for (int32_t duration = 1; duration <= 41; ++duration) {
    int32_t last = 0;
    for (int32_t e = 0; e <= duration; ++e) {
      const int32_t v = InterpolateTwoPhase(0, 400, duration, e);
      ASSERT_GE(v, last) << duration << " " << e;
      ASSERT_LE(v, 400) << duration << " " << e;
      last = v;
    }
    if (duration >= 2) {
      EXPECT_EQ(last, 400) << duration;
    }
  }
}

}  // namespace
