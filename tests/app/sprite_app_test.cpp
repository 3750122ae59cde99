#include <gtest/gtest.h>

#include "engine/app/morvane.h"

namespace {

// The application object hands out sprites from its two banks and keeps them across calls.
TEST(AppSprites, TheApplicationObjectOwnsBothBanks) {
  CMorvane* app = GetMorvane();
  const int32_t lower = app->AllocSprite(0, 0);
  const int32_t upper = app->AllocSprite(1, 0);
  ASSERT_GE(lower, 0);
  ASSERT_GE(upper, 0);
  EXPECT_EQ(app->SetSpriteText(1, upper, 0, 8, 9, "hello"), upper);
  EXPECT_STREQ(app->GetSprite(1, upper)->text.GetString(), "hello");
  EXPECT_EQ(app->GetSprite(0, lower), app->GetSpriteBanks().GetSprite(0, lower));
  app->FreeSprite(upper, 1);
  app->FreeSprite(lower, 0);
  EXPECT_FALSE(app->GetSprite(1, upper)->in_use);
  EXPECT_EQ(app->GetKGManager().GetDevice(), nullptr);
}

}  // namespace

namespace {

TEST(AppViewport, FlagThirtyNamesTheFourFlagsOfTheRectangle) {
  CMorvane* app = GetMorvane();
  const int32_t values[] = {40, 30, 440, 330};
  for (int i = 0; i < 4; ++i) app->SPTSetFlagValue(500 + i, values[i]);
  app->SPTSetFlagValue(30, 500);
  app->ApplyViewportFromFlags();
  EXPECT_TRUE(app->GetViewport().IsActive());
  EXPECT_EQ(app->GetViewport().GetRect(), (SpriteRect{40, 30, 440, 330}));
  app->SPTSetFlagValue(30, 50);
  app->ApplyViewportFromFlags();
  EXPECT_FALSE(app->GetViewport().IsActive());
}

}  // namespace
