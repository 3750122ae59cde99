/*
 * Drives the application object from GetMorvane directly, without starting a game or a window:
 * sprites from its two banks, a texture-sized image sprite and the viewport read from flags.
 * Sprites are addressed by bank and index through the object and match what its scene's banks
 * return for the same bank and index. The image test makes its own graphics device on one default
 * adapter profile and releases the texture, then the device, then resets the profiles, so later
 * tests do not see them.
 */
#include <gtest/gtest.h>

#include "engine/app/morvane.h"
#include "platform/gfx/adapter_profile.h"
#include "tests/support/gfx_support.h"

namespace {

// The application object hands out sprites from its two banks and keeps them across calls.
TEST(AppSprites, TheApplicationObjectOwnsBothBanks) {
  CMorvane* app = GetMorvane();
  const int32_t lower = app->AllocSprite(0, 0);
  const int32_t upper = app->AllocSprite(1, 0);
  ASSERT_GE(lower, 0);
  ASSERT_GE(upper, 0);
  // SetSpriteText returns the index it wrote to.
  EXPECT_EQ(app->SetSpriteText(1, upper, 0, 8, 9, "hello"), upper);
  EXPECT_STREQ(app->GetSprite(1, upper)->text.GetString(), "hello");
  EXPECT_EQ(app->GetSprite(0, lower), app->Scene().sprite_banks.GetSprite(0, lower));
  // FreeSprite takes the index first and the bank second, the other way round from AllocSprite and
  // GetSprite.
  app->FreeSprite(upper, 1);
  app->FreeSprite(lower, 0);
  // A freed slot is still returned, only marked as not in use.
  EXPECT_FALSE(app->GetSprite(1, upper)->in_use);
  // No device has been made in this test, so the cache has none.
  EXPECT_EQ(app->Graphics().kg_manager.GetDevice(), nullptr);
}

}  // namespace

namespace {

TEST(AppViewport, FlagThirtyNamesTheFourFlagsOfTheRectangle) {
  CMorvane* app = GetMorvane();
  // Left, top, right and bottom of the rectangle, put in flags 500 to 503.
  const int32_t values[] = {40, 30, 440, 330};
  for (int i = 0; i < 4; ++i) app->SPTSetFlagValue(500 + i, values[i]);
  // Flag 30 holds the number of the first of the four flags.
  app->SPTSetFlagValue(30, 500);
  app->ApplyViewportFromFlags();
  EXPECT_TRUE(app->Scene().viewport.IsActive());
  EXPECT_EQ(app->Scene().viewport.GetRect(), (SpriteRect{40, 30, 440, 330}));
  // With flag 30 naming 50 instead, the viewport goes off.
  app->SPTSetFlagValue(30, 50);
  app->ApplyViewportFromFlags();
  EXPECT_FALSE(app->Scene().viewport.IsActive());
}

}  // namespace

namespace {

// An image sprite without a source rectangle shows the whole picture of its texture slot; the -1
// of a failed allocation names no slot and writes nothing.
TEST(AppSprites, ImageSpritesTakeTheirTextureSizeAndIgnoreAFailedAllocation) {
  // A single default adapter lets the test device be made.
  plat::SetAdapterProfiles({plat::DefaultAdapterProfile()});
  CMorvane* app = GetMorvane();
  ASSERT_TRUE(testing_support::CreateTestDevice(&app->Graphics().d3d));
  ASSERT_TRUE(app->GetTexture(8)->Create(&app->Graphics().d3d, 120, 45, false, false, plat::kFmtUnknown));
  const int32_t i = app->AllocSprite(1, 0);
  // A null source gives the whole 120x45 picture, and width and height follow it.
  ASSERT_EQ(app->SetSpriteImage(1, i, 8, 5, 6, nullptr), i);
  EXPECT_EQ(app->GetSprite(1, i)->source, (SpriteRect{0, 0, 120, 45}));
  EXPECT_EQ(app->GetSprite(1, i)->width, 120);
  EXPECT_EQ(app->GetSprite(1, i)->height, 45);
  // Slot -1 gives a 1x1 source rectangle.
  ASSERT_EQ(app->SetSpriteImage(1, i, -1, 5, 6, nullptr), i);
  EXPECT_EQ(app->GetSprite(1, i)->source, (SpriteRect{0, 0, 1, 1}));
  const SpriteRect part{10, 20, 30, 25};
  // The rectangle is left, top, right, bottom, so the width is 30 - 10 = 20.
  ASSERT_EQ(app->SetSpriteImage(0, i, 8, 1, 2, &part), i);
  EXPECT_EQ(app->GetSprite(0, i)->width, 20);

  const SpriteSlot before = *app->GetSprite(1, i);
  // Index -1 is returned unchanged and nothing is written: the sprite keeps its x and the flash
  // sprite stays unused.
  EXPECT_EQ(app->SetSpriteImage(1, -1, 8, 7, 7, nullptr), -1);
  EXPECT_EQ(app->GetSprite(1, -1), nullptr);
  EXPECT_EQ(app->GetSprite(1, i)->x, before.x);
  EXPECT_FALSE(app->Scene().sprite_banks.GetFlashSprite().in_use);
  app->GetTexture(8)->Release();
  app->Graphics().d3d.Release();
  plat::ResetAdapterProfiles();
}

}  // namespace
