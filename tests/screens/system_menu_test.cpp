// The system menu over a running game and the confirmation with its panel: open and close, the
// screen below drawn again, back to the title, quit with no, and a menu that cannot get a sprite.
#include "tests/screens/game_fixture.h"

namespace screens_test {
namespace {

// The menu's title and quit items.
constexpr Point kMenuTitle = {400, 271};
constexpr Point kMenuQuit = {400, 307};

class SystemMenuTest : public GameTest {
 protected:
  void SetUp() override {
    StartGame();
    StartNewGame();
    Frame();
  }
  // Esc on a waiting page, then the frames of the unrolling panel.
  void OpenMenu() {
    Press(INPUT_MENU);
    ASSERT_EQ(h_.Stage(), GAMESTAGE_SYSTEMMENU);
    ASSERT_TRUE(Until(GAMESTAGE_SYSTEMMENU, 200, 40));
    EXPECT_EQ(ContextName(), "Popup");
  }
  uint64_t PresentCount() { return App().Graphics().d3d.GetDevice()->GetPresentedFrame().count; }
};

TEST_F(SystemMenuTest, OpensOverThePageAndClosesRestoringIt) {
  const std::vector<uint32_t> page = Presented();
  OpenMenu();
  Frame();
  EXPECT_NE(Presented(), page);  // the panel is up
  Press(INPUT_CANCEL);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 5));
  EXPECT_EQ(ContextName(), "Message");
  EXPECT_TRUE(App().Ui().button_manager.IsEnabled());
  Frame();
  Frame();
  EXPECT_EQ(Presented(), page);
  // The game goes on: a click turns the page.
  Press(INPUT_MOUSE0);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 5));
  EXPECT_EQ(App().Scenario().script.GetPosition(), 7);
}

TEST_F(SystemMenuTest, WithEffectsOffThePanelIsInPlaceAtOnce) {
  App().Scenario().settings.effects_off = 1;
  Press(INPUT_MENU);
  Frame();  // the set-up
  Frame();  // the unroll ends at once
  EXPECT_EQ(Sub(GAMESTAGE_SYSTEMMENU), 200);
}

TEST_F(SystemMenuTest, BackToTheTitleAsksAndNoKeepsTheMenu) {
  OpenMenu();
  ClickAt(kMenuTitle.x, kMenuTitle.y);
  ASSERT_TRUE(Until(GAMESTAGE_CONFIRM, 500, 10));
  ClickAt(kNo.x, kNo.y);
  ASSERT_TRUE(Until(GAMESTAGE_SYSTEMMENU, 200, 5));
  EXPECT_EQ(ContextName(), "Popup");
  ClickAt(kMenuTitle.x, kMenuTitle.y);
  ASSERT_TRUE(Until(GAMESTAGE_CONFIRM, 500, 10));
  ClickAt(kYes.x, kYes.y);
  ASSERT_TRUE(Until(GAMESTAGE_TITLE, 110, 10));
  EXPECT_EQ(ContextName(), "Title");
  EXPECT_TRUE(h_.Stages().stage_stack.empty());
}

TEST_F(SystemMenuTest, QuitAsksAndNoReturnsToARunningDrawingGame) {
  h_.Close();
  h_.PumpMessages();
  ASSERT_TRUE(Until(GAMESTAGE_CONFIRM, 500, 10)) << h_.Stage() << " " << Sub(h_.Stage()) << BoxTexts();
  EXPECT_EQ(ContextName(), "Query");
  ClickAt(kNo.x, kNo.y);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 5));
  EXPECT_FALSE(App().Handoff().render_suspended.load());
  EXPECT_EQ(ContextName(), "Message");
  const uint64_t before = PresentCount();
  Press(INPUT_MOUSE0);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 5));
  EXPECT_EQ(App().Scenario().script.GetPosition(), 7);
  EXPECT_GT(PresentCount(), before);

  // The quit item of the menu asks the same question.
  OpenMenu();
  ClickAt(kMenuQuit.x, kMenuQuit.y);
  ASSERT_TRUE(Until(GAMESTAGE_CONFIRM, 500, 10));
  EXPECT_EQ(App().GetStackedStage(0), GAMESTAGE_QUIT);
  Press(INPUT_MOUSE1);
  ASSERT_TRUE(Until(GAMESTAGE_SYSTEMMENU, 200, 5));
}

TEST_F(SystemMenuTest, AMenuWithoutAFreeSpriteLeavesThePageItsButtons) {
  std::vector<int32_t> taken;
  for (int32_t i; (i = App().AllocSprite(1, 0)) != -1;) taken.push_back(i);
  const size_t contexts = App().Ui().button_manager.GetContextCount();
  Press(INPUT_MENU);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 5));
  ASSERT_EQ(h_.Boxes().size(), 1u);
  EXPECT_EQ(App().Ui().button_manager.GetContextCount(), contexts);
  EXPECT_EQ(ContextName(), "Message");

  // The confirmation without sprites asks through the box.
  h_.ClearBoxes();
  h_.AnswerBoxesWith(plat::kAnswerCancel);
  Press(INPUT_QSAVE);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 10));
  EXPECT_EQ(h_.Boxes().size(), 2u);  // no free object, then the question
  EXPECT_EQ(App().Scenario().settings.quick_save_index, -1);
  EXPECT_EQ(ContextName(), "Message");
  for (int32_t i : taken) App().FreeSprite(i, 1);
}

}  // namespace
}  // namespace screens_test
