// The CG gallery: only seen pictures open their thumbnails, the completion percent and flags, the
// viewer stepping over unseen pictures, scrolling a large picture, and the page keys.
#include "screens/gallery_table.h"
#include "tests/galleries/gallery_fixture.h"

namespace gallery_test {
namespace {

constexpr int32_t kChip = 8;
SpriteRect PercentDigit(int32_t d) {
  return {44 * d, 116, 44 * d + 44, 158};
}

TEST_F(GalleryTest, OnlySeenPicturesOpenAndTheViewerSkipsTheUnseen) {
  StartGallery();
  const CGTableEntry& first = GetGalleryTable().cells[0][0][0];
  ASSERT_EQ(first.index, 0);
  ASSERT_EQ(first.count, 3);
  for (int32_t id : {0, 2, 5}) SetSeen(id);
  Enter(GAMESTAGE_CGMODE);
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), "CGMode");
  // Places 0 and 2 have seen pictures; place 1 has none, places 3..7 are empty.
  EXPECT_TRUE(HasButton(14));
  EXPECT_FALSE(HasButton(15));
  EXPECT_TRUE(HasButton(16));
  for (int32_t id = 17; id <= 21; ++id) EXPECT_FALSE(HasButton(id)) << id;
  EXPECT_FALSE(HasButton(1)) << "the current category's tab is lit, not a button";
  EXPECT_TRUE(HasButton(2));
  // Frames of the three used places, thumbnails of the two opened, place 0 two thirds along its bar.
  EXPECT_NE(SpriteAt(1, 14, 411, kChip), nullptr);
  EXPECT_NE(SpriteAt(1, 111, 411, kChip), nullptr);
  EXPECT_EQ(SpriteAt(1, 117, 417, 12), nullptr);
  EXPECT_NE(SpriteAt(1, 20, 417, 12), nullptr);
  const SpriteSlot* bar = SpriteAt(1, 20, 468, kChip);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->source, (SpriteRect{440, 146, 440 + 68 * 2 / 3, 152}));
  // 3 of 6 pictures: a blank, a 5 and a 0.
  EXPECT_EQ(SpriteAt(1, 484, 41, -1) != nullptr, true);
  EXPECT_EQ(SpriteAt(1, 531, 41, kChip)->source, PercentDigit(5));
  EXPECT_EQ(SpriteAt(1, 578, 41, kChip)->source, PercentDigit(0));
  EXPECT_EQ(App().SPTGetFlagValue(15), 0);

  // Place 1 is not a button: a click there opens nothing.
  ClickAt(120, 420);
  EXPECT_EQ(h_.SubState(GAMESTAGE_CGMODE), 100);
  // Place 0: picture 0, then (1 unseen) picture 2, larger than the screen, which scrolls.
  ClickAt(30, 420);
  ASSERT_TRUE(Until(GAMESTAGE_CGMODE, 450));
  EXPECT_TRUE(App().Scenario().script_state.replay) << "the viewer hides saving while it shows";
  const SpriteSlot* shown = SpriteAt(1, 0, 0, 3);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->kind, SPRITE_SURFACE);
  EXPECT_EQ(App().GetSurface(3)->GetWidth(), 800);
  EXPECT_EQ(App().Input().cursor_kind, 0);
  Click();
  ASSERT_TRUE(Until(GAMESTAGE_CGMODE, 450));
  EXPECT_EQ(App().GetSurface(3)->GetWidth(), 1000);
  EXPECT_EQ(App().Input().cursor_kind, 2);
  // The pointer near the right edge: 8 pixels a frame, at most to the picture's width.
  h_.MouseMove(790, 300);
  for (int i = 0; i < 27; ++i) Frame();
  EXPECT_EQ(SpriteAt(1, 0, 0, 3)->source, (SpriteRect{200, 0, 1000, 600}));
  h_.MouseMove(400, 90);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(SpriteAt(1, 0, 0, 3)->source.left, 200);
  Click();
  ASSERT_TRUE(Until(GAMESTAGE_CGMODE, 100));
  EXPECT_FALSE(App().Scenario().script_state.replay);
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), "CGMode");
  EXPECT_EQ(SpriteAt(1, 0, 0, 3), nullptr);

  // The KG picture shows centred over black.
  ClickAt(220, 420);
  ASSERT_TRUE(Until(GAMESTAGE_CGMODE, 450));
  EXPECT_NE(SpriteAt(1, 300, 250, 14), nullptr);
  Press(INPUT_CANCEL);
  ASSERT_TRUE(Until(GAMESTAGE_CGMODE, 100));

  // Back: the logo stage again, the context popped.
  Press(INPUT_CANCEL);
  ASSERT_TRUE(Until(GAMESTAGE_LOGO, 0, 5));
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), "ROOT CONTEXT");
  EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
}

TEST_F(GalleryTest, CompletionSetsTheFlagsAndPagesRunAcrossCategories) {
  StartGallery();
  for (int32_t id = 0; id <= 5; ++id) SetSeen(id);
  App().SPTSetFlagValue(15, 2);
  Enter(GAMESTAGE_CGMODE);
  EXPECT_EQ(SpriteAt(1, 484, 41, kChip)->source, PercentDigit(1));
  EXPECT_EQ(App().SPTGetFlagValue(15), 3);
  EXPECT_EQ(App().SPTGetFlagValue(17), 1);
  EXPECT_EQ(App().SPTGetFlagValue(18), 1);
  // Previous on the first page does nothing; next goes to category 1 (one page, nothing in it).
  Press(INPUT_LEFT);
  EXPECT_EQ(h_.SubState(GAMESTAGE_CGMODE), 100);
  Press(INPUT_RIGHT);
  ASSERT_TRUE(Until(GAMESTAGE_CGMODE, 100));
  EXPECT_FALSE(HasButton(2));
  EXPECT_TRUE(HasButton(1));
  EXPECT_FALSE(HasButton(14));
  // Category 6's last page: next does nothing.
  ClickAt(300, 140);
  ASSERT_TRUE(Until(GAMESTAGE_CGMODE, 100));
  EXPECT_FALSE(HasButton(7));
  Press(INPUT_RIGHT);
  EXPECT_EQ(h_.SubState(GAMESTAGE_CGMODE), 100);
  // The music button takes the gallery's place on the stack.
  ClickAt(760, 50);
  ASSERT_TRUE(Until(GAMESTAGE_SONG, 100));
  EXPECT_EQ(App().GetStackedStage(0), GAMESTAGE_LOGO);
}

TEST_F(GalleryTest, WithoutATableNothingOpens) {
  StartGallery(nullptr);
  SetSeen(0);
  Enter(GAMESTAGE_CGMODE);
  for (int32_t id = 14; id <= 21; ++id) EXPECT_FALSE(HasButton(id));
  EXPECT_EQ(SpriteAt(1, 578, 41, kChip)->source, PercentDigit(0));
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(GalleryTest, ADamagedTableIsToldAtStartUp) {
  StartGallery("P0.BMP\nP1.BMP,-3\nP2.BMP,7999\n");
  EXPECT_EQ(startup_boxes_, (std::vector<std::string>{"MakeCGTable:Error: P0.BMP\n", "MakeCGTable:Error: P1.BMP,-3\n",
                                                      "MakeCGTable:Error: P2.BMP,7999\n"}));
  EXPECT_TRUE(GetGalleryTable().cells[0][0][1].IsEmpty());
}

}  // namespace
}  // namespace gallery_test
