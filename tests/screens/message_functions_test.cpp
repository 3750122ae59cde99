// The message window's functions on a waiting page: quick save and quick load through the
// confirmation, the right-click functions, the hidden window and the window's buttons.
#include <unistd.h>

#include "engine/data/save_slots.h"
#include "tests/screens/game_fixture.h"

namespace screens_test {
namespace {

class MessageFunctionsTest : public GameTest {
 protected:
  void SetUp() override {
    StartGame();
    StartNewGame();
  }
  void TurnPage() {
    Press(INPUT_MOUSE0);
    ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 5));
  }
  void AnswerConfirmation(bool yes) {
    ASSERT_TRUE(Until(GAMESTAGE_CONFIRM, 500, 10));
    ClickAt(yes ? kYes.x : kNo.x, yes ? kYes.y : kNo.y);
    ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 200));
  }
  std::vector<int32_t> Characters() {
    const StageRecord& r = App().Stages().stage_record;
    return {r.character_ids[0], r.character_ids[1], r.character_ids[2]};
  }
};

TEST_F(MessageFunctionsTest, QuickSaveThenQuickLoadBringsBackThePageFlagsAndCharacters) {
  TurnPage();  // the second page: flag 700 is 8, two characters
  const std::vector<int32_t> characters = Characters();
  Press(INPUT_QSAVE);
  AnswerConfirmation(true);
  EXPECT_EQ(App().Scenario().settings.quick_save_index, 0);
  EXPECT_EQ(App().Scenario().save_slot_summaries[90].used, true);

  TurnPage();
  App().SPTSetFlagValue(700, 99);
  App().ClearKG(0);
  // No keeps the running game.
  Press(INPUT_QLOAD);
  AnswerConfirmation(false);
  EXPECT_EQ(App().SPTGetFlagValue(700), 99);

  Press(INPUT_QLOAD);
  AnswerConfirmation(true);
  EXPECT_EQ(App().Scenario().script.GetPosition(), 7);
  EXPECT_EQ(App().SPTGetFlagValue(700), 8);
  EXPECT_EQ(Characters(), characters);
  EXPECT_EQ(ContextName(), "Message");
  EXPECT_FALSE(App().Handoff().render_suspended.load());
  EXPECT_EQ(BoxTexts(), "");
  // The loaded game goes on.
  TurnPage();
  EXPECT_EQ(App().Scenario().script.GetPosition(), 9);
}

TEST_F(MessageFunctionsTest, QuickSavesRotateAndAnIndexOutsideTheirSlotsIsRefused) {
  App().Scenario().settings.quick_save_unasked = 1;
  App().Scenario().settings.quick_save_index = 8;
  Press(INPUT_QSAVE);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 5));
  Press(INPUT_QSAVE);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 5));
  EXPECT_EQ(App().Scenario().settings.quick_save_index, 0);
  EXPECT_EQ(App().Scenario().save_slot_summaries[99].used, true);
  EXPECT_EQ(App().Scenario().save_slot_summaries[90].used, true);

  // An index that names no quick-save slot would write into the player's own slots.
  for (int32_t bad : {-3, 10, 57}) {
    App().Scenario().settings.quick_save_index = bad;
    EXPECT_FALSE(App().QuickSave()) << bad;
    EXPECT_EQ(App().Scenario().settings.quick_save_index, bad);
    EXPECT_FALSE(App().QuickLoad()) << bad;
  }
  EXPECT_EQ(App().Scenario().save_slot_summaries[88].used, false);
  App().ReadSaveSlots();
  for (int32_t slot = 0; slot < 90; ++slot) EXPECT_EQ(App().Scenario().save_slot_summaries[slot].used, false) << slot;
  // Quick load with none made does nothing.
  App().Scenario().settings.quick_save_index = -1;
  Press(INPUT_QLOAD);
  EXPECT_EQ(Sub(GAMESTAGE_SCRIPT), SCRIPT_PAGE_WAIT);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
}

TEST_F(MessageFunctionsTest, TheRightClickFunctions) {
  const std::string invalid = "右クリックに無効な機能番号が設定されています\n";
  struct Case {
    int32_t function;
    bool skip_unread;  // the skip function moves on only over read pages or with this option
    int32_t stage;
    int32_t sub;
    bool auto_mode, skip_mode;
    std::string boxes;
  };
  const Case cases[] = {
      {0, false, GAMESTAGE_SCRIPT, SCRIPT_HIDDEN, false, false, ""},
      {1, false, GAMESTAGE_SCRIPT, SCRIPT_HIDDEN, false, false, ""},
      {2, false, GAMESTAGE_SYSTEMMENU, 0, false, false, ""},
      {3, false, GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, false, false, ""},
      {3, true, GAMESTAGE_SCRIPT, SCRIPT_PAGE_BUILD, false, true, ""},
      {4, false, GAMESTAGE_SCRIPT, SCRIPT_PAGE_BUILD, true, false, ""},
      {5, false, GAMESTAGE_SAVELOAD, 0, false, false, ""},
      {6, false, GAMESTAGE_CONFIG, 0, false, false, ""},
      {7, false, GAMESTAGE_BOSS, 0, false, false, ""},
      {8, false, GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, false, false, invalid},
      {-1, false, GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, false, false, invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.function << (c.skip_unread ? " skipping unread text" : ""));
    App().Scenario().script_state.auto_mode = false;
    App().Scenario().script_state.skip_mode = false;
    App().Scenario().script_state.settings.skip_unread = c.skip_unread;
    App().Scenario().settings.right_click_function = c.function;
    h_.ClearBoxes();
    Press(INPUT_MOUSE1);
    Frame();
    EXPECT_EQ(h_.Stage(), c.stage);
    if (c.stage == GAMESTAGE_SCRIPT) {
      EXPECT_EQ(Sub(GAMESTAGE_SCRIPT), c.sub);
    }
    EXPECT_EQ(App().Scenario().script_state.auto_mode, c.auto_mode);
    EXPECT_EQ(App().Scenario().script_state.skip_mode, c.skip_mode);
    EXPECT_EQ(BoxTexts(), c.boxes);
    // Back to the waiting page.
    App().Scenario().script_state.auto_mode = false;
    App().Scenario().script_state.skip_mode = false;
    if (h_.Stage() == GAMESTAGE_SYSTEMMENU) {
      ASSERT_TRUE(Until(GAMESTAGE_SYSTEMMENU, 200, 40));
      Press(INPUT_CANCEL);
    }
    if (h_.Stage() == GAMESTAGE_BOSS) {
      ASSERT_TRUE(Until(GAMESTAGE_BOSS, 200, 5));
      Press(INPUT_MOUSE1);
      Frame();
    }
    // The save/load and configuration screens are left as the reader leaves them.
    if (h_.Stage() == GAMESTAGE_SAVELOAD || h_.Stage() == GAMESTAGE_CONFIG) {
      const int32_t stage = h_.Stage();
      const int32_t running = stage == GAMESTAGE_SAVELOAD ? 100 : 150;
      for (int n = 0; n < 10 && Sub(stage) != running; ++n) Frame();
      Press(INPUT_CANCEL);
      for (int n = 0; n < 5 && h_.Stage() == stage; ++n) Frame();
    }
    ASSERT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
    if (Sub(GAMESTAGE_SCRIPT) == SCRIPT_HIDDEN) Press(INPUT_MOUSE0);
    ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 20));
    EXPECT_EQ(ContextName(), "Message");
    EXPECT_TRUE(App().Ui().button_manager.IsEnabled());
  }
  // An invalid function says so on every release.
  App().Scenario().settings.right_click_function = 12;
  h_.ClearBoxes();
  Press(INPUT_MOUSE1);
  Press(INPUT_MOUSE1);
  EXPECT_EQ(BoxTexts(), invalid + invalid);
}

TEST_F(MessageFunctionsTest, TheAutoKeyTurnsSkipOffAndAutoOnAndMovesOn) {
  for (const bool skipping : {false, true}) {
    SCOPED_TRACE(skipping);
    ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 20));
    const int32_t position = App().Scenario().script.GetPosition();
    App().Scenario().script_state.auto_mode = false;
    App().Scenario().script_state.skip_mode = skipping;
    Frame(INPUT_AUTO);
    EXPECT_TRUE(App().Scenario().script_state.auto_mode);
    EXPECT_FALSE(App().Scenario().script_state.skip_mode);
    EXPECT_NE(Sub(GAMESTAGE_SCRIPT), SCRIPT_PAGE_WAIT) << "the page moves on at once";
    App().Scenario().script_state.auto_mode = false;
    Frame(0);
    ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 20));
    EXPECT_GT(App().Scenario().script.GetPosition(), position);
  }
}

TEST_F(MessageFunctionsTest, AHiddenWindowComesBackOrOpensTheMenuByTheRightClickFunction) {
  for (int32_t function : {0, 1}) {
    SCOPED_TRACE(function);
    App().Scenario().settings.right_click_function = function;
    Press(INPUT_MOUSE1);
    Frame();
    ASSERT_EQ(Sub(GAMESTAGE_SCRIPT), SCRIPT_HIDDEN);
    EXPECT_EQ(App().Scenario().message_window.visible, 0);
    EXPECT_EQ(ContextName(), "Message Hide");
    Press(INPUT_MOUSE1);
    if (function == 0) {
      EXPECT_EQ(h_.Stage(), GAMESTAGE_SYSTEMMENU);
      ASSERT_TRUE(Until(GAMESTAGE_SYSTEMMENU, 200, 40));
      Press(INPUT_MOUSE1);
    }
    ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 5));
    EXPECT_EQ(App().Scenario().message_window.visible, 1);
    EXPECT_EQ(ContextName(), "Message");
    EXPECT_EQ(App().Scenario().script.GetPosition(), 4);
  }
}

TEST_F(MessageFunctionsTest, AClickOnAWindowButtonDoesNotTurnThePage) {
  // The backlog button with one page in the history does nothing, and the click stays its own.
  ClickAt(470, 580);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_EQ(Sub(GAMESTAGE_SCRIPT), SCRIPT_PAGE_WAIT);
  EXPECT_EQ(App().Scenario().script.GetPosition(), 4);
  // The auto button turns auto mode on and moves on.
  ClickAt(540, 580);
  EXPECT_TRUE(App().Scenario().script_state.auto_mode);
}

// A press that begins while the page types and is let go in the first frame the page waits (the
// page typed out by itself meanwhile, as on a loaded machine): on a window button it is that
// button's click; elsewhere it turns no page the reader has not seen whole.
TEST_F(MessageFunctionsTest, AClickHeldAcrossTheEndOfTypingIsNotAPageTurn) {
  Press(INPUT_QSAVE);
  AnswerConfirmation(true);
  struct Row {
    const char* what;
    int32_t x, y;
    int32_t stage;  // where the release leaves the game
  };
  for (const Row& row : {Row{"on the quick load button", 728, 489, GAMESTAGE_CONFIRM},
                         Row{"on the scene", 100, 100, GAMESTAGE_SCRIPT}}) {
    SCOPED_TRACE(row.what);
    const int32_t position = App().Scenario().script.GetPosition();
    App().Scenario().script_state.settings.text_speed = 30;
    ClickAt(100, 100);  // the next page, typing
    ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_TYPING, 20));
    PointAt(row.x, row.y);
    const int32_t typed = App().Scenario().script.GetPosition();
    ASSERT_NE(typed, position);
    Frame(INPUT_MOUSE0);
    Frame(INPUT_MOUSE0);
    ASSERT_EQ(Sub(GAMESTAGE_SCRIPT), SCRIPT_PAGE_TYPING);
    // The page types out by itself while the button is still down; the release comes next.
    App().Scenario().script_state.settings.text_speed = 0;
    Frame(INPUT_MOUSE0);
    ASSERT_EQ(Sub(GAMESTAGE_SCRIPT), SCRIPT_PAGE_WAIT);
    for (int n = 0; n < 3; ++n) Frame(0);
    EXPECT_EQ(h_.Stage(), row.stage);
    EXPECT_EQ(App().Scenario().script.GetPosition(), typed) << "the page was turned";
    if (row.stage == GAMESTAGE_CONFIRM) AnswerConfirmation(false);
  }
}

}  // namespace
}  // namespace screens_test
