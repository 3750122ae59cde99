// A yes/no question of the sample game stands over a still copy of the screen it is asked from:
// the copy shows that screen as it stands when the question opens, with nothing of the pointer's
// way to the click still lit, and without the menu the question was asked from.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "tests/sample/game_driver.h"

namespace {

using sample_test::GameDriver;
using sample_test::Picture;
using namespace sample_test::at;
using sample_test::kConfirmReady;
using sample_test::kMenuReady;
using sample_test::kSaveLoadReady;

// The question's panel (with its buttons) and the system menu's panel.
constexpr int32_t kQuestionLeft = 255, kQuestionBottom = 233;
constexpr int32_t kMenuLeft = 320, kMenuRight = 487, kMenuBottom = 343;

// Slots 0 and 1 of the save screen's page: the left column's first two rows (89 pixels apart).
constexpr int32_t kSlotX = 150, kSlot0Y = 140, kSlot1Y = 229;

TEST(SampleQuestions, ASlotPassedOnTheWayToTheClickedOneIsNotLitUnderTheQuestion) {
  GameDriver g;
  ASSERT_TRUE(g.StartNewGame());
  g.Click(kMenuX, kMenuY);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SYSTEMMENU, kMenuReady, "the system menu"));
  g.Click(kMenuSaveX, kMenuSaveY);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SAVELOAD, kSaveLoadReady, "the save screen"));
  ASSERT_TRUE(g.RestPointer());
  const Picture rest = g.Frame();

  // The pointer rests on slot 0, then moves on to slot 1 and clicks it at once: slot 0's light is
  // still fading when the question opens.
  g.Move(kSlotX, kSlot0Y);
  ASSERT_TRUE(g.Run(20));
  ASSERT_GT(g.Frame().Differs(rest, 1, 95, kQuestionLeft, 184), 0.02) << "slot 0 does not light under the pointer";
  g.Move(kSlotX, kSlot1Y);
  ASSERT_TRUE(g.Run(2));
  g.Click(kSlotX, kSlot1Y);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_CONFIRM, kConfirmReady, "the save question"));
  ASSERT_TRUE(g.Run(5));
  // Slot 0 left of the question's panel, where nothing else changed.
  EXPECT_LT(g.Frame().Differs(rest, 1, 95, kQuestionLeft, 184), 0.005) << "slot 0 stays lit under the question";

  g.Click(kNoX, kNoY);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SAVELOAD, kSaveLoadReady, "the save screen after no"));
}

TEST(SampleQuestions, TheMenusQuestionsStandAloneAndTheMenuComesBackOnNo) {
  GameDriver g;
  ASSERT_TRUE(g.StartNewGame());
  ASSERT_TRUE(g.RestPointer());
  const Picture page = g.Frame();
  const struct {
    const char* name;
    int32_t item_y;
    int32_t stage;
  } asks[] = {{"back to the title", kMenuTitleY, GAMESTAGE_CONFIRM}, {"quit", 307, GAMESTAGE_CONFIRM}};
  for (const auto& ask : asks) {
    SCOPED_TRACE(ask.name);
    g.Click(kMenuX, kMenuY);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SYSTEMMENU, kMenuReady, "the system menu"));
    ASSERT_TRUE(g.Run(5));
    ASSERT_GT(g.Frame().Differs(page, kMenuLeft, kQuestionBottom, kMenuRight, kMenuBottom), 0.5) << "no menu";
    g.Click(kMenuTitleX, ask.item_y);
    ASSERT_TRUE(g.RunUntilReady(ask.stage, kConfirmReady, "the question"));
    ASSERT_TRUE(g.Run(5));
    // Below the question's panel the page shows, not the rest of the menu.
    EXPECT_LT(g.Frame().Differs(page, kMenuLeft, kQuestionBottom, kMenuRight, kMenuBottom), 0.02);
    g.Click(kNoX, kNoY);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SYSTEMMENU, kMenuReady, "the menu after no"));
    ASSERT_TRUE(g.Run(5));
    EXPECT_GT(g.Frame().Differs(page, kMenuLeft, kQuestionBottom, kMenuRight, kMenuBottom), 0.5)
        << "the menu did not come back";
    g.RightClick(400, 300);
    ASSERT_TRUE(g.RunUntil([&] { return g.PageWaits(); }, 120, "the page"));
    ASSERT_TRUE(g.RestPointer());
  }
}

// Quick load before any quick save, by F4 and by the window's button: nothing opens and nothing
// changes, on a page and on a choice. A page answers with the click its window's functions make.
TEST(SampleQuestions, QuickLoadWithoutAQuickSaveAsksNothing) {
  GameDriver g;
  ASSERT_TRUE(g.StartNewGame());
  ASSERT_TRUE(g.ReadUntil([&] { return g.Scene() == "A/0/0" && g.PageWaits(); }, 2, "the first page"));
  struct Way {
    const char* name;
    bool key;
  };
  for (const bool choice : {false, true}) {
    if (choice) {
      ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_SELECT; }, 20, "the first choice"));
      ASSERT_TRUE(g.RunUntilChoice());
    }
    for (const Way& way : {Way{"F4", true}, Way{"button", false}}) {
      SCOPED_TRACE(std::string(way.name) + (choice ? " on the choice" : " on a page"));
      ASSERT_TRUE(g.RestPointer());
      const Picture before = g.Frame();
      const std::string scene = g.Scene();
      g.App().Sound().se2_channel.Stop();
      if (way.key) {
        g.Key("F4");
      } else {
        g.Click(728, 489);
      }
      ASSERT_TRUE(g.Run(3));
      // The choice screen checks for a quick save before its click; a page clicks first.
      if (!choice) {
        EXPECT_TRUE(g.App().Sound().se2_channel.IsPlaying()) << "no click";
      }
      ASSERT_TRUE(g.Run(30));
      EXPECT_EQ(g.Stage(), choice ? GAMESTAGE_SELECT : GAMESTAGE_SCRIPT);
      EXPECT_TRUE(choice ? g.ChoiceWaits() : g.PageWaits()) << g.Where();
      EXPECT_EQ(g.Scene(), scene);
      EXPECT_TRUE(g.Boxes().empty());
      ASSERT_TRUE(g.RestPointer());
      EXPECT_LT(g.Frame().Differs(before), 0.002);
    }
  }
}

}  // namespace
