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

// A seen entry whose replay is missing from act W: the jump's box, and the screen stays as it was,
// drawn and answering, with nothing of a new game done (flags kept); another entry still replays.
struct FailedReplay {
  int32_t stage;
  int32_t missing_mark;  // seen, without a replay scene
  int32_t missing_x, missing_y;
  int32_t working_mark;
  uint32_t working_input;  // brings the working entry's page (0: the same page)
  int32_t working_x, working_y;
  int32_t working_flag;  // set by the working replay
};

class ReplayTest : public GalleryTest {
 protected:
  void Check(const FailedReplay& c) {
    StartGallery();
    SetMark(c.missing_mark);
    SetMark(c.working_mark);
    Enter(c.stage);
    App().SPTSetFlagValue(700, 7);
    h_.MouseMove(c.missing_x, c.missing_y);
    Frame();
    Frame();
    const std::vector<uint32_t> before = Presented();
    Click();
    Frame();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts().front().find("スクリプトが見つかりません"), std::string::npos) << BoxTexts().front();
    h_.ClearBoxes();
    EXPECT_EQ(h_.Stage(), c.stage);
    EXPECT_EQ(h_.SubState(c.stage), 100);
    EXPECT_FALSE(App().Scenario().script_state.replay);
    EXPECT_EQ(App().SPTGetFlagValue(700), 7) << "a new game was started";
    const std::vector<uint32_t> after = Presented();
    ASSERT_EQ(after.size(), before.size());
    size_t differ = 0;
    for (size_t i = 0; i < after.size(); ++i) differ += after[i] != before[i];
    EXPECT_LT(differ, after.size() / 50) << "the screen's pictures changed";

    if (c.working_input != 0) {
      Press(c.working_input);
      ASSERT_TRUE(Until(c.stage, 100));
    }
    ClickAt(c.working_x, c.working_y);
    ASSERT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
    ASSERT_TRUE(Until(c.stage, 100, 30));
    EXPECT_EQ(App().SPTGetFlagValue(c.working_flag), 1);
    Press(INPUT_CANCEL);
    ASSERT_TRUE(Until(GAMESTAGE_LOGO, 0, 10));
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
  }
  std::vector<uint32_t> Presented() { return App().Graphics().d3d.GetDevice()->GetPresentedFrame().pixels; }
};

// Ending 0 would replay act W, scene 0, jump 0; ending 52 is there.
TEST_F(ReplayTest, AFailedJumpLeavesTheEndingListAsItWas) {
  Check({GAMESTAGE_ENDLIST, 0, 330, 150, 52, 0, 20, 134 + 71 * 2 + 5, 601});
}

// Scene 0 of category 0 would replay scene 1000, jump 0; scene 5 (on the second page) is there.
TEST_F(ReplayTest, AFailedJumpLeavesTheRecollectionAsItWas) {
  Check({GAMESTAGE_REMINISCENCE, 100, 50, 505, 100 + 5, INPUT_RIGHT, 130, 490, 600});
}

// A replay that ends under an effect (an iris shut over the whole screen) leaves nothing of it over
// the gallery that comes back.
TEST_F(ReplayTest, AReplayEndingUnderAnEffectLeavesNothingOverTheScreen) {
  const struct {
    int32_t stage, mark;
    uint32_t page_input;
    int32_t x, y;
  } cases[] = {
      {GAMESTAGE_ENDLIST, 53, 0, 20, 134 + 71 * 3 + 5},
      {GAMESTAGE_REMINISCENCE, 100 + 6, INPUT_RIGHT, 238, 505},
  };
  StartGallery();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    SetMark(c.mark);
    Enter(c.stage);
    if (c.page_input != 0) {
      Press(c.page_input);
      ASSERT_TRUE(Until(c.stage, 100));
    }
    h_.MouseMove(c.x, c.y);
    Frame();
    Frame();
    const std::vector<uint32_t> before = Presented();
    Click();
    ASSERT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
    ASSERT_TRUE(Until(c.stage, 100, 30));
    Frame();
    EXPECT_FALSE(App().IsEffectActive());
    const std::vector<uint32_t> after = Presented();
    ASSERT_EQ(after.size(), before.size());
    size_t differ = 0;
    for (size_t i = 0; i < after.size(); ++i) differ += after[i] != before[i];
    EXPECT_LT(differ, after.size() / 50) << "the screen did not come back as it was";
    Press(INPUT_CANCEL);
    ASSERT_TRUE(Until(GAMESTAGE_LOGO, 0, 10));
  }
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
