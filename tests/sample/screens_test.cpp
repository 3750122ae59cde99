// Every screen of the sample game entered and left as a person does: from the title and its
// extras, and from a page of the game through the message window's buttons, the right button
// and the system menu. Each screen must show (its stage, and a picture unlike the one it covers)
// and give back the screen it came from as it was.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/app/choice_stage.h"
#include "engine/app/game_stage.h"
#include "engine/app/headless_player.h"
#include "engine/app/morvane.h"
#include "engine/render/sprite_banks.h"
#include "engine/script/script_state.h"
#include "tests/sample/game_driver.h"

namespace {

using sample_test::GameDriver;
using sample_test::OpenThirdPage;
using sample_test::Picture;

using sample_test::Click;
using sample_test::Input;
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
  ASSERT_TRUE(g.ReadUntil([&] { return g.PageWaits(); }, 2, "the extra scenario's first page"));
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

// The sprites of the page as they stand: every slot in use, with what it shows.
struct PageSprite {
  int32_t bank, index;
  SpriteSlot look;
};

std::vector<PageSprite> PageSprites(GameDriver& g) {
  std::vector<PageSprite> out;
  SpriteBanks& banks = g.App().Scene().sprite_banks;
  for (int32_t bank = 0; bank < 2; ++bank) {
    for (int32_t i = 0; i < SpriteBanks::kSlotsPerBank; ++i) {
      const SpriteSlot& s = banks.Slot(bank, i);
      if (s.in_use) out.push_back({bank, i, s});
    }
  }
  return out;
}

bool SameSprite(const SpriteSlot& a, const SpriteSlot& b) {
  return a.in_use && b.in_use && a.kind == b.kind && a.texture == b.texture && a.x == b.x && a.y == b.y &&
         a.source == b.source && a.text == b.text;
}

// The frame of a screen opened over the page against the same frame drawn without the page's
// layers: its sprites still in use as they were, and (under a screen that fills the picture) its
// characters, message window and cut-in. The share of `region` they change.
double PageShowsThrough(GameDriver& g, const std::vector<PageSprite>& page, const Rect& region, bool whole) {
  const Picture shown = g.Frame();
  SpriteBanks& banks = g.App().Scene().sprite_banks;
  std::vector<SpriteSlot*> hidden;
  for (const PageSprite& p : page) {
    SpriteSlot* s = banks.GetSprite(p.bank, p.index);
    if (!SameSprite(*s, p.look)) continue;  // freed, or taken again by the screen
    s->in_use = 0;
    hidden.push_back(s);
  }
  const RenderSwitches on = g.App().Handoff().Switches();
  if (whole) g.App().SetSceneLayers(false);
  bool ran = g.Run(1);
  const Picture bare = g.Frame();
  for (SpriteSlot* s : hidden) s->in_use = 1;
  g.App().SetDrawCharacters(on.characters);
  g.App().SetDrawMessageWindow(on.message_window);
  g.App().SetDrawCutIn(on.cut_in);
  ran = g.Run(1) && ran;
  EXPECT_TRUE(ran);
  return shown.Differs(bare, region.left, region.top, region.right, region.bottom);
}

// Every screen a reader opens over a page, by each of its ways, on every page and choice of a
// played route up to the map, and the map itself: no layer of the page is drawn over it. (The
// calendar, rebuilt by the date change after the sheet had taken the first slots, once lay over
// the backlog's heading and oldest entry on the street.)
TEST(SampleScreens, NoLayerOfThePageIsDrawnOverAScreenOpenedOnIt) {
  GameDriver g;
  ASSERT_TRUE(g.StartNewGame());
  constexpr Rect kWhole = {};
  // The backlog's heading and its oldest entry shown.
  constexpr Rect kBacklogTop = {0, 0, 800, 197};
  constexpr Rect kMenuPanel = {320, 119, 487, 343};
  struct Screen {
    const char* name;
    bool on_choices;  // a choice offers it too
    bool every_page;  // else on the first page of each scene
    std::vector<Input> enter;
    int32_t stage, sub_state;
    int settle;  // frames from its set-up to a still picture (slid in, unrolled, buttons lit)
    Rect region;
    bool whole;
    Input leave;
  };
  const Input wheel_up = {Input::kKey, 0, 0, "wheel"};
  constexpr int32_t kBacklogReady = 100;  // its page built, the entries sliding in
  const Input back = Click(kBackX, kBackY);
  // clang-format off
  const std::vector<Screen> screens = {
      {"backlog-by-its-button", true, true, {Click(488, 582)}, GAMESTAGE_BACKLOG, kBacklogReady, 12, kBacklogTop, true, RightClick()},
      {"backlog-by-the-wheel", true, true, {wheel_up}, GAMESTAGE_BACKLOG, kBacklogReady, 12, kBacklogTop, true, RightClick()},
      {"backlog-by-tab", true, true, {Key("Tab")}, GAMESTAGE_BACKLOG, kBacklogReady, 12, kBacklogTop, true, RightClick()},
      {"backlog-by-up", false, true, {Key("Up")}, GAMESTAGE_BACKLOG, kBacklogReady, 12, kBacklogTop, true, RightClick()},
      {"system-menu", true, false, {Click(kMenuX, kMenuY)}, GAMESTAGE_SYSTEMMENU, kMenuReady, 32, kMenuPanel, false,
       RightClick()},
      {"configuration", true, false, {Click(kConfigX, kConfigY)}, GAMESTAGE_CONFIG, kConfigReady, 32, kWhole, true,
       back},
      {"save-from-the-menu", false, false, {Click(kMenuX, kMenuY), Click(kMenuSaveX, kMenuSaveY)}, GAMESTAGE_SAVELOAD,
       kSaveLoadReady, 32, kWhole, true, back},
      {"status", false, false, {Click(755, 420)}, GAMESTAGE_STATUS, -1, 32, kWhole, true, back},
  };
  // clang-format on

  std::map<std::string, int> pages_of_scene;
  std::vector<PageSprite> last_page;
  int looked = 0;
  for (int stop = 0; stop < 80; ++stop) {
    const auto waits = [&] {
      const bool typing = g.Stage() == GAMESTAGE_SCRIPT && g.SubState(GAMESTAGE_SCRIPT) == SCRIPT_PAGE_TYPING;
      return typing || g.PageWaits() || g.ChoiceWaits() || g.Stage() == GAMESTAGE_MAP || g.WaitsForClick();
    };
    ASSERT_TRUE(g.RunUntil(waits, 1500, "a page, a choice or the map"));
    if (g.Stage() == GAMESTAGE_MAP) {
      ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_MAP, 100, "the map's destinations"));
      ASSERT_TRUE(g.Run(30));
      g.Shot("cover-map");
      EXPECT_LT(PageShowsThrough(g, last_page, kWhole, true), 0.001) << "the page shows over the map";
      ++looked;
      break;
    }
    if (!g.PageWaits() && !g.ChoiceWaits()) {  // the date change, or a page still typing (an impatient reader)
      g.Click(300, 500);
      ASSERT_TRUE(g.Run(2));
      continue;
    }
    const bool choice = g.ChoiceWaits();
    // A timed choice runs out meanwhile; its window functions are not the reader's to look at.
    const bool timed = choice && g.SubState(GAMESTAGE_SELECT) == kChoiceTimed;
    const std::string page = g.Scene() + " page " + std::to_string(++pages_of_scene[g.Scene()]);
    const auto ready = [&] { return choice ? g.ChoiceWaits() : g.PageWaits(); };
    for (const Screen& screen : screens) {
      if (timed || (choice && !screen.on_choices) || (!screen.every_page && pages_of_scene[g.Scene()] > 1)) continue;
      if (screen.stage == GAMESTAGE_BACKLOG && g.App().Scenario().backlog.GetCount() <= 1) continue;
      if (screen.stage == GAMESTAGE_STATUS && g.Flag(27) == 0) continue;  // no status button yet
      SCOPED_TRACE(screen.name + std::string(" on ") + page);
      const std::vector<PageSprite> sprites = PageSprites(g);
      for (size_t step = 0; step < screen.enter.size(); ++step) {
        const Input& in = screen.enter[step];
        if (in.key != nullptr && std::string(in.key) == "wheel") {
          headless_player::InputEvent e;
          e.kind = headless_player::InputEvent::Kind::kWheel;
          e.x = 1;
          g.session().Inject(e);
        } else if (in.kind == Input::kKey) {
          g.Key(in.key);
        } else {
          g.Click(in.x, in.y);
        }
        if (step + 1 < screen.enter.size()) {
          ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SYSTEMMENU, kMenuReady, "the menu"));
        }
      }
      ASSERT_TRUE(g.RunUntil(
          [&] {
            return g.Stage() == screen.stage && (screen.sub_state < 0 || g.SubState(screen.stage) == screen.sub_state);
          },
          240, screen.name));
      ASSERT_TRUE(g.Run(screen.settle));
      std::string shot = "cover-" + page + "-" + screen.name;
      for (char& c : shot) c = c == '/' || c == ' ' ? '-' : c;
      g.Shot(shot);
      EXPECT_LT(PageShowsThrough(g, sprites, screen.region, screen.whole), 0.001) << "the page shows over it";
      ++looked;
      if (screen.leave.kind == Input::kRightClick) {
        g.RightClick(400, 300);
      } else {
        g.Click(screen.leave.x, screen.leave.y);
      }
      ASSERT_TRUE(g.RunUntil(ready, 300, std::string("the page after ") + screen.name));
    }
    last_page = PageSprites(g);
    if (choice) {
      g.Click(400, 165);  // the first answer: up at once, then by the river
    } else {
      g.Click(300, 500);
    }
    ASSERT_TRUE(g.Run(2));
  }
  EXPECT_EQ(g.Stage(), GAMESTAGE_MAP) << "the route did not reach the map; at " << g.Where();
  EXPECT_GT(looked, 0);
}

}  // namespace
