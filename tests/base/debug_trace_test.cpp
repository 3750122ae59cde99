/*
 * Two calls to ToggleDebugFlag return 1 then 0, and DebugTrace then takes a printf-style format
 * with arguments.
 */
#include "base/debug_trace.h"

#include <gtest/gtest.h>

TEST(DebugFlag, TogglesBetweenZeroAndOne) {
  int first = ToggleDebugFlag();
  int second = ToggleDebugFlag();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  DebugTrace("情報：%s\n", "nothing happens");
}
