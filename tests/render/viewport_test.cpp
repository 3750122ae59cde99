/*
 * Checks the Viewport's rectangle state: setting or moving to the full 800x600 screen leaves it
 * inactive, and Move interpolates over frames as Update advances the time.
 */
#include "engine/render/viewport.h"

#include <gtest/gtest.h>

namespace {

const SpriteRect kFull{0, 0, 800, 600};

TEST(Viewport, TheFullScreenRectangleResetsInsteadOfActivating) {
  Viewport v;
  v.Set(100, 100, 500, 400);
  EXPECT_TRUE(v.IsActive());
  EXPECT_EQ(v.GetRect(), (SpriteRect{100, 100, 500, 400}));
  v.Set(0, 0, 800, 600);
  EXPECT_FALSE(v.IsActive());
  EXPECT_EQ(v.GetRect(), kFull);
}

TEST(Viewport, MovesFromTheFullScreenAndBackToInactive) {
  Viewport v;
  v.Move(200, 150, 600, 450, 0, 1000);  // 0 frames means 15
  v.Update(1005);
  EXPECT_TRUE(v.IsActive());
  // 5 of 15 frames: left 200*5/15=66, right 800-200*5/15=734 after truncation.
  EXPECT_EQ(v.GetRect(), (SpriteRect{66, 50, 734, 550}));
  v.Update(1014);
  EXPECT_TRUE(v.IsMoving());
  v.Update(1015);
  EXPECT_FALSE(v.IsMoving());
  EXPECT_EQ(v.GetRect(), (SpriteRect{200, 150, 600, 450}));

  v.Move(0, 0, 800, 600, 4, 2000);
  v.Update(2002);
  // Halfway through 4 frames: 200-100=100, 450+75=525.
  EXPECT_EQ(v.GetRect(), (SpriteRect{100, 75, 700, 525}));
  v.Update(2004);
  EXPECT_FALSE(v.IsActive());
  EXPECT_EQ(v.GetRect(), kFull);
}

TEST(Viewport, LerpHandlesAZeroDurationAndTruncatesTowardZero) {
  EXPECT_EQ(LerpInt(5, 50, 0, 3), 5);
  // 10+(-10)/3 truncates -3.33 to -3, giving 7.
  EXPECT_EQ(LerpInt(10, 0, 3, 1), 7);
  EXPECT_EQ(LerpInt(0, 10, 3, 1), 3);
}

}  // namespace
