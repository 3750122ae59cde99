// The recollection and the ending list: a seen scene or ending replays through the interpreter and
// the gallery comes back on the same page; endings appear once their marks are set.
#include "tests/galleries/gallery_fixture.h"

namespace gallery_test {
namespace {

TEST_F(GalleryTest, ARecollectionReplayComesBackToTheSamePage) {
  StartGallery();
  SetMark(100 + 5);  // category 0, scene 5: page 1, place 1
  Enter(GAMESTAGE_REMINISCENCE);
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), "ReminiscenceMode");
  for (int32_t id = 18; id <= 21; ++id) EXPECT_FALSE(HasButton(id)) << id;
  // 1 of 24 scenes: 4 %.
  EXPECT_EQ(SpriteAt(1, 578, 41, 8)->source, (SpriteRect{176, 116, 220, 158}));
  Press(INPUT_RIGHT);
  ASSERT_TRUE(Until(GAMESTAGE_REMINISCENCE, 100));
  EXPECT_FALSE(HasButton(18));
  EXPECT_TRUE(HasButton(19));
  EXPECT_EQ(SpriteAt(1, 159, 558, 8)->source, (SpriteRect{469, 116, 498, 146})) << "page 2";
  EXPECT_EQ(SpriteAt(1, 212, 558, 8)->source, (SpriteRect{498, 116, 527, 146})) << "of 3";

  ClickAt(130, 490);
  ASSERT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_TRUE(App().Scenario().script_state.replay);
  EXPECT_EQ(h_.SubState(GAMESTAGE_REMINISCENCE), 300);
  ASSERT_TRUE(Until(GAMESTAGE_REMINISCENCE, 100, 30));
  EXPECT_EQ(App().SPTGetFlagValue(600), 1) << "the scene ran";
  EXPECT_FALSE(App().Scenario().script_state.replay);
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), "ReminiscenceMode");
  EXPECT_EQ(App().Ui().button_manager.GetContextCount(), 2u);
  EXPECT_TRUE(HasButton(19)) << "the same page, rebuilt";
  EXPECT_EQ(SpriteAt(1, 159, 558, 8)->source, (SpriteRect{469, 116, 498, 146}));
  EXPECT_FALSE(App().Handoff().render_suspended.load());
  EXPECT_EQ(App().GetStackedStage(0), GAMESTAGE_LOGO);

  // The CG gallery button switches in place.
  Press(INPUT_MESHIDE);
  ASSERT_TRUE(Until(GAMESTAGE_CGMODE, 100));
  EXPECT_EQ(App().GetStackedStage(0), GAMESTAGE_LOGO);
  EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
}

TEST_F(GalleryTest, AllScenesCompleteTheRecollection) {
  StartGallery();
  const int32_t counts[5] = {10, 6, 4, 3, 1};
  for (int32_t g = 0; g < 5; ++g) {
    for (int32_t s = 0; s < counts[g]; ++s) SetMark(100 + 10 * g + s);
  }
  Enter(GAMESTAGE_REMINISCENCE);
  EXPECT_EQ(App().SPTGetFlagValue(15), 2);
  EXPECT_EQ(App().SPTGetFlagValue(17), 0) << "the CG gallery is not complete";
  EXPECT_TRUE(HasButton(18) && HasButton(21));
}

TEST_F(GalleryTest, AnEndingIsListedOnlyOnceItsMarkIsSet) {
  StartGallery();
  SetMark(52);
  EXPECT_TRUE(App().IsEndingSeen(52));
  EXPECT_FALSE(App().IsEndingSeen(3));
  EXPECT_FALSE(App().IsEndingSeen(-1));
  EXPECT_FALSE(App().IsEndingSeen(200));
  Enter(GAMESTAGE_ENDLIST);
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), "ENDLIST");
  EXPECT_TRUE(HasButton(1));
  EXPECT_TRUE(HasButton(19));
  EXPECT_FALSE(HasButton(5));
  // Ending 52 replays act W, scene 10, jump 20, which reaches ending 3.
  ClickAt(20, 134 + 71 * 2 + 5);
  ASSERT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  ASSERT_TRUE(Until(GAMESTAGE_ENDLIST, 100, 30));
  EXPECT_EQ(App().SPTGetFlagValue(601), 1);
  EXPECT_TRUE(App().IsEndingSeen(3));
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), "ENDLIST");
  EXPECT_TRUE(HasButton(5)) << "the list came back with the new ending";
  Press(INPUT_CANCEL);
  ASSERT_TRUE(Until(GAMESTAGE_LOGO, 0, 5));
  EXPECT_EQ(h_.SubState(GAMESTAGE_ENDLIST), 0) << "the next entry sets the list up again";
  App().PushStage(GAMESTAGE_ENDLIST);
  ASSERT_TRUE(Until(GAMESTAGE_ENDLIST, 100, 5));
  EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
}

TEST_F(GalleryTest, TheHoldingStageLeavesOnlyWhenAsked) {
  StartGallery();
  App().PushStage(GAMESTAGE_HOLD22);
  Frame();
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_HOLD22);
  App().SetSubState(GAMESTAGE_HOLD22, 900);
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_LOGO);
  EXPECT_EQ(h_.SubState(GAMESTAGE_HOLD22), 0);
  App().PushStage(GAMESTAGE_EMPTY25);
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_EMPTY25);
  EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
}  // namespace gallery_test
