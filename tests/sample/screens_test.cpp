// Every screen of the sample game entered and left as a person does: from the title and its
// extras, and from a page of the game through the message window's buttons, the right button
// and the system menu. Each screen must show (its stage, and a picture unlike the one it covers)
// and give back the screen it came from as it was.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/script/script_state.h"
#include "tests/sample/game_driver.h"

namespace {

using sample_test::GameDriver;
using sample_test::OpenThirdPage;
using sample_test::Picture;

using sample_test::Click;
using sample_test::Key;
using sample_test::Rect;
using sample_test::RightClick;
using sample_test::Visit;
using sample_test::VisitScreen;

using namespace sample_test::at;
using sample_test::kConfigReady;
using sample_test::kConfirmReady;
using sample_test::kExtrasMenu;
using sample_test::kInitMenu;
using sample_test::kMenuReady;
using sample_test::kSaveLoadReady;
using sample_test::kTitleMenu;

TEST(SampleScreens, EveryScreenOfTheTitleEnteredAndLeft) {
  GameDriver g;
  ASSERT_TRUE(g.RunToTitleMenu());
  const auto title = [&] { return g.InTitleMenu(kTitleMenu); };
  const Visit from_title[] = {
      {"load", Click(kLoadX, kLoadY), GAMESTAGE_SAVELOAD, kSaveLoadReady, {}, Click(kBackX, kBackY)},
      {"configuration", Click(641, 447), GAMESTAGE_CONFIG, kConfigReady, {}, Click(kBackX, kBackY)},
      {"configuration-by-right-button", Click(641, 447), GAMESTAGE_CONFIG, kConfigReady, {}, RightClick()},
      {"boss-key", Key("F5"), GAMESTAGE_BOSS, -1, {}, Key("F5")},
  };
  for (const Visit& v : from_title) VisitScreen(g, v, title);

  // The initialise menu replaces the main menu's items and gives them back.
  {
    ASSERT_TRUE(g.RestPointer());
    const Picture before = g.Frame();
    g.Click(666, 487);
    ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(kInitMenu); }, 60, "the initialise menu"));
    ASSERT_TRUE(g.Run(10));
    EXPECT_GT(g.Frame().Differs(before, 423, 247, 800, 547), 0.05) << "the initialise menu does not show";
    g.Click(kQuitX, kQuitY);
    ASSERT_TRUE(g.RunUntil(title, 60, "the main menu back"));
    ASSERT_TRUE(g.RestPointer());
    EXPECT_LT(g.Frame().Differs(before), 0.02);
  }

  g.Click(kExtrasX, kExtrasY);
  const auto extras = [&] { return g.InTitleMenu(kExtrasMenu); };
  ASSERT_TRUE(g.RunUntil(extras, 60, "the extras menu"));
  ASSERT_TRUE(g.Run(10));
  const Visit from_extras[] = {
      {"cg-gallery", Click(566, 327), GAMESTAGE_CGMODE, -1, {}, Click(kBackX, kBackY)},
      {"recollection", Click(591, 367), GAMESTAGE_REMINISCENCE, -1, {}, Click(kBackX, kBackY)},
      {"music-mode", Click(616, 407), GAMESTAGE_SONG, -1, {}, Click(kBackX, kBackY)},
      {"ending-list", Click(641, 447), GAMESTAGE_ENDLIST, -1, {}, Click(kBackX, kBackY)},
  };
  for (const Visit& v : from_extras) VisitScreen(g, v, extras);
  // Without an ending reached the voice messages are not offered: a click there does nothing.
  g.Click(541, 267);
  ASSERT_TRUE(g.Run(30));
  EXPECT_TRUE(extras()) << g.Where();

  // The extra scenario plays to its end and gives the title back.
  g.Click(666, 487);
  ASSERT_TRUE(g.RunUntilPageWaits());
  EXPECT_EQ(g.Scene(), "G/0/0");
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_TITLE; }, 10, "the title after the extra scenario"));
  ASSERT_TRUE(g.RunToTitleMenu());
}

TEST(SampleScreens, EveryScreenOfTheGameEnteredAndLeft) {
  GameDriver g;
  ASSERT_TRUE(OpenThirdPage(g));
  const auto page = [&] { return g.PageWaits(); };
  constexpr Rect kMenuPanel = {320, 119, 487, 343};
  constexpr Rect kQuestion = {255, 117, 547, 233};
  constexpr Rect kWindow = {10, 440, 690, 560};
  const Visit from_page[] = {
      {"backlog", Click(488, 582), GAMESTAGE_BACKLOG, -1, {}, Click(744, 562)},
      {"backlog-left-by-right-button", Click(488, 582), GAMESTAGE_BACKLOG, -1, {}, RightClick()},
      {"system-menu", Click(kMenuX, kMenuY), GAMESTAGE_SYSTEMMENU, kMenuReady, kMenuPanel, Click(467, 137)},
      {"system-menu-by-right-button", Click(kMenuX, kMenuY), GAMESTAGE_SYSTEMMENU, kMenuReady, kMenuPanel,
       RightClick()},
      {"configuration", Click(kConfigX, kConfigY), GAMESTAGE_CONFIG, kConfigReady, {}, Click(kBackX, kBackY)},
      {"quick-save-question", Click(728, 468), GAMESTAGE_CONFIRM, kConfirmReady, kQuestion, Click(kNoX, kNoY)},
      {"boss-key", Key("F5"), GAMESTAGE_BOSS, -1, {}, Key("F5")},
  };
  for (const Visit& v : from_page) VisitScreen(g, v, page);

  // The menu's save and load items put the save/load screen in the menu's place; it returns to
  // the page.
  for (const int32_t item_y : {kMenuSaveY, kMenuLoadY}) {
    SCOPED_TRACE(item_y == kMenuSaveY ? "save" : "load");
    ASSERT_TRUE(g.RestPointer());
    const Picture before = g.Frame();
    g.Click(kMenuX, kMenuY);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SYSTEMMENU, kMenuReady, "the menu"));
    g.Click(kMenuSaveX, item_y);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SAVELOAD, kSaveLoadReady, "the save/load screen"));
    ASSERT_TRUE(g.Run(30));
    EXPECT_GT(g.Frame().Differs(before), 0.3);
    g.Click(kBackX, kBackY);
    ASSERT_TRUE(g.RunUntil(page, 300, "the page after the save/load screen"));
    ASSERT_TRUE(g.RestPointer());
    EXPECT_LT(g.Frame().Differs(before), 0.02);
  }

  // The right button hides the window; a click shows it again.
  {
    ASSERT_TRUE(g.RestPointer());
    const Picture before = g.Frame();
    g.RightClick(400, 300);
    ASSERT_TRUE(g.RunUntil([&] { return g.SubState(GAMESTAGE_SCRIPT) == SCRIPT_HIDDEN; }, 60, "the hidden window"));
    ASSERT_TRUE(g.Run(10));
    EXPECT_GT(g.Frame().Differs(before, kWindow.left, kWindow.top, kWindow.right, kWindow.bottom), 0.3);
    g.Click(400, 300);
    ASSERT_TRUE(g.RunUntil(page, 60, "the window back"));
    ASSERT_TRUE(g.RestPointer());
    EXPECT_LT(g.Frame().Differs(before), 0.02);
  }

  // The choice screen offers the window's functions too, and gives the choice back as it was
  // (the system menu opened from it once showed no items and took no clicks).
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_SELECT; }, 20, "the first choice"));
  const auto choice = [&] { return g.ChoiceWaits(); };
  ASSERT_TRUE(g.RunUntilChoice());
  const Visit from_choice[] = {
      {"choice-backlog", Click(488, 582), GAMESTAGE_BACKLOG, -1, {}, Click(744, 562)},
      {"choice-system-menu", Click(kMenuX, kMenuY), GAMESTAGE_SYSTEMMENU, kMenuReady, kMenuPanel, Click(467, 137)},
      {"choice-configuration", Click(kConfigX, kConfigY), GAMESTAGE_CONFIG, kConfigReady, {}, Click(kBackX, kBackY)},
  };
  for (const Visit& v : from_choice) VisitScreen(g, v, choice);

  // The menu's "back to the title", answered no, leaves the menu open; answered yes, the title.
  g.Click(kMenuX, kMenuY);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SYSTEMMENU, kMenuReady, "the menu"));
  g.Click(kMenuTitleX, kMenuTitleY);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_CONFIRM, kConfirmReady, "the back-to-title question"));
  g.Click(kNoX, kNoY);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SYSTEMMENU, kMenuReady, "the menu after no"));
  g.Click(kMenuTitleX, kMenuTitleY);
  ASSERT_TRUE(g.AnswerYes("the back-to-title question"));
  ASSERT_TRUE(g.RunToTitleMenu());
}

}  // namespace
