// Every button the sample game's screens offer answers a click at its middle: the centre of its
// rectangle, hit-tested the way a real click is (the button manager, through the screen's hit map
// from the sample's "data.fpk" where the screen has one), reports the button's own id. Checked once
// for every entry of the screens' button tables, and once on every screen as the game itself sets
// it up, with the buttons screens add of their own and those shown only under a flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/data/persistent_cells.h"
#include "engine/script/script_state.h"
#include "engine/ui/button_contexts.h"
#include "engine/ui/button_manager.h"
#include "tests/sample/game_driver.h"

namespace {

using sample_test::GameDriver;
using sample_test::OpenThirdPage;
using namespace sample_test::at;

const std::string kDataArchive = sample_test::GameFolder() + "/" + kButtonMapArchive;

struct Centre {
  int32_t x, y;
};
Centre CentreOf(const SpriteRect& r) {
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string Describe(const ButtonContext& c) {
  return std::string(c.name) + (c.has_map ? std::string(", map ") + c.map_file.GetString() : ", rectangles");
}

// The screen's buttons as they stand, each pointed at through the manager's hit test; the ids seen.
std::set<int32_t> ExpectButtonsHit(CButtonManager& m, uint32_t now, const std::string& screen) {
  std::set<int32_t> ids;
  const ButtonContext* c = m.GetCurrentContext();
  if (c == nullptr) {
    ADD_FAILURE() << screen << ": no button context";
    return ids;
  }
  const ButtonContext context = *c;
  const bool enabled = m.IsEnabled();
  m.SetEnable(true);
  for (const ButtonRecord& b : context.buttons) {
    const Centre at = CentreOf(b.hit);
    m.Update(now, at.x, at.y, false);
    EXPECT_EQ(m.GetHoverId(), b.id) << screen << " (" << Describe(context) << "): button " << b.id << " at the centre ("
                                    << at.x << ", " << at.y << ") of its rectangle hits " << m.GetHoverId();
    ids.insert(b.id);
  }
  // Nothing left hovered: the screen goes on as it stood.
  m.Update(now, -1000, -1000, false);
  m.EndFades();
  m.SetEnable(enabled);
  return ids;
}

// Every entry of every table the screens build their buttons from, in its context with the
// context's own hit map as the sample ships it.
TEST(SampleHitMaps, EveryTableButtonHitsItsIdThroughItsScreensMap) {
  int32_t checked = 0;
  for (const ButtonContextTables& t : kButtonContexts) {
    CButtonManager m;
    ASSERT_TRUE(m.Init());
    m.Push(t.name);
    if (t.map_file != nullptr) {
      ASSERT_TRUE(m.Load(t.map_file, kDataArchive.c_str())) << t.map_file << " of " << t.name;
    }
    for (const std::span<const ButtonDef>& table : t.tables) {
      for (const ButtonDef& def : table) ASSERT_TRUE(m.AddButton(def));
    }
    checked += static_cast<int32_t>(ExpectButtonsHit(m, 0, std::string("the table of ") + t.name).size());
  }
  EXPECT_GT(checked, 150);
}

// --- The screens as the game sets them up.

bool InContext(GameDriver& g, int32_t stage, const char* context) {
  return g.Stage() == stage && std::string(g.App().Ui().button_manager.GetContextName()) == context;
}

// Waits for the screen's stage and context, lets its set-up finish, and checks its buttons; the
// ids of `required` must be among them.
void CheckScreen(GameDriver& g, const std::string& screen, int32_t stage, const char* context,
                 const std::set<int32_t>& required = {}) {
  SCOPED_TRACE(screen);
  ASSERT_TRUE(g.RunUntil([&] { return InContext(g, stage, context); }, 600, screen));
  ASSERT_TRUE(g.Run(40));
  ASSERT_TRUE(InContext(g, stage, context)) << g.Where();
  const std::set<int32_t> ids = ExpectButtonsHit(g.App().Ui().button_manager, static_cast<uint32_t>(g.frame()), screen);
  for (int32_t id : required) EXPECT_TRUE(ids.count(id)) << screen << " offers no button " << id;
}

// The centre of the current context's button `id`.
Centre ButtonCentre(GameDriver& g, int32_t id) {
  ButtonRecord& b = g.App().Ui().button_manager.FindButton(id);
  EXPECT_NE(b.id, -1) << "no button " << id << " in " << g.App().Ui().button_manager.GetContextName();
  return CentreOf(b.hit);
}

// Flag 17 offers the voice messages in the extras, flag 18 the extra picture's card in music mode.
constexpr int32_t kVoiceMessagesFlag = 17, kExtraSongFlag = 18;
constexpr int32_t kEndings = 11, kExtraEndingFirst = 50, kExtraEndings = 6;

// Every ending seen: the list offers each of its table's buttons.
std::set<int32_t> EndListIds() {
  std::set<int32_t> ids;
  for (const ButtonDef& def : button_tables::kEndListButtons) ids.insert(def.id);
  return ids;
}

// The title's menus draw each item's picture on its rectangle: a click anywhere on the face a player
// sees (the pixels its picture covers more than half) is a click on that item, not on the one
// below it.
void ExpectFacesOnTheirRectangles(GameDriver& g, const std::string& screen) {
  const ButtonContext* c = g.App().Ui().button_manager.GetCurrentContext();
  ASSERT_NE(c, nullptr) << screen;
  ASSERT_FALSE(c->buttons.empty()) << screen;
  for (const ButtonRecord& b : c->buttons) {
    const CDD9Texture* texture = g.App().GetTexture(b.chip[0]);
    const sample_test::KgSheet* sheet = texture != nullptr ? sample_test::SheetOf(*texture) : nullptr;
    ASSERT_NE(sheet, nullptr) << screen << ": button " << b.id << " draws no picture the test can read";
    const SpriteRect& source = b.source[0];
    int shown = 0, off = 0, first_x = 0, first_y = 0;
    for (int32_t y = std::max(source.top, 0); y < std::min(source.bottom, sheet->height); ++y) {
      for (int32_t x = std::max(source.left, 0); x < std::min(source.right, sheet->width); ++x) {
        if ((sheet->pixels[static_cast<size_t>(y) * sheet->width + x] >> 24) < 128) continue;
        const int32_t sx = b.dest[0].left + x - source.left, sy = b.dest[0].top + y - source.top;
        ++shown;
        if (sx >= b.hit.left && sx < b.hit.right && sy >= b.hit.top && sy < b.hit.bottom) continue;
        if (off++ == 0) {
          first_x = sx;
          first_y = sy;
        }
      }
    }
    EXPECT_GT(shown, 0) << screen << ": button " << b.id << " shows nothing";
    EXPECT_EQ(off, 0) << screen << ": " << off << " of the " << shown << " pixels of button " << b.id
                      << "'s face lie outside its rectangle (" << b.hit.left << ", " << b.hit.top << ")-("
                      << b.hit.right << ", " << b.hit.bottom << "), the first at (" << first_x << ", " << first_y
                      << ")";
  }
}

TEST(SampleButtons, EveryItemOfTheTitlesMenusTakesClicksAllOverItsFace) {
  GameDriver g;
  ASSERT_TRUE(g.RunToTitleMenu());
  // つづきから too, as once a save exists.
  g.App().Scenario().settings.last_saved_slot = 0;
  g.App().Ui().button_manager.Pop();
  g.App().PushTitleContext(0);
  ExpectFacesOnTheirRectangles(g, "title");
  g.Click(kExtrasX, kExtrasY);
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(sample_test::kExtrasMenu); }, 120, "the extras menu"));
  ExpectFacesOnTheirRectangles(g, "extras menu");
  g.Click(kQuitX, kQuitY);
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(sample_test::kTitleMenu); }, 120, "the title"));
  g.Click(666, 487);
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(sample_test::kInitMenu); }, 120, "the initialise menu"));
  ExpectFacesOnTheirRectangles(g, "initialise menu");
}

TEST(SampleButtons, EveryButtonOfTheTitlesScreensHitsItsId) {
  GameDriver g;
  ASSERT_TRUE(g.RunToTitleMenu());
  CheckScreen(g, "title", GAMESTAGE_TITLE, kTitleContextName, {1, 2, 4, 5, 6});

  g.Click(666, 487);
  CheckScreen(g, "initialise menu", GAMESTAGE_TITLE, kInitContextName);
  g.Click(kQuitX, kQuitY);
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(sample_test::kTitleMenu); }, 120, "the title"));

  g.Click(kLoadX, kLoadY);
  CheckScreen(g, "load", GAMESTAGE_SAVELOAD, kSaveLoadContextName);
  g.Click(kBackX, kBackY);
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(sample_test::kTitleMenu); }, 300, "the title"));

  // Each page of the configuration, reached through its tabs.
  g.Click(641, 447);
  std::set<std::string> pages;
  // Each page waits for input in a sub-state of its own: 150, 250, 350.
  const auto config_waits = [&] {
    const int32_t s = g.SubState(GAMESTAGE_CONFIG);
    return g.Stage() == GAMESTAGE_CONFIG && (s == 150 || s == 250 || s == 350);
  };
  for (int32_t visit = 0; visit < 4 && pages.size() < 3; ++visit) {
    ASSERT_TRUE(g.RunUntil(config_waits, 300, "a page of the configuration"));
    CheckScreen(g, "configuration page " + std::to_string(visit), GAMESTAGE_CONFIG, "SysCFG", {2, 3, 4, 5});
    pages.insert(g.App().Ui().button_manager.GetCurrentContext()->map_file.GetString());
    // The top tab and the bottom one in turn lead to the two other pages.
    const Centre tab = ButtonCentre(g, visit % 2 == 0 ? 2 : 3);
    g.Click(tab.x, tab.y);
    ASSERT_TRUE(g.Run(10));
  }
  EXPECT_EQ(pages.size(), 3u) << "the tabs did not lead to every page";
  ASSERT_TRUE(g.RunUntil(config_waits, 300, "a page of the configuration"));
  g.Click(kBackX, kBackY);
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(sample_test::kTitleMenu); }, 300, "the title"));

  g.Key("F5");
  CheckScreen(g, "boss", GAMESTAGE_BOSS, "BOSS");
  g.Key("F5");
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(sample_test::kTitleMenu); }, 300, "the title"));

  // The extras with everything a finished game unlocks: the voice messages, the music card and
  // every ending.
  g.App().SPTSetFlagValue(kVoiceMessagesFlag, 1);
  g.App().SPTSetFlagValue(kExtraSongFlag, 1);
  for (int32_t i = 0; i < kEndings; ++i) g.App().Scenario().script_flags.SetEndingMark(i, 1);
  for (int32_t i = 0; i < kExtraEndings; ++i) g.App().Scenario().script_flags.SetEndingMark(kExtraEndingFirst + i, 1);
  // Every picture and every recollection scene seen: the galleries offer all their thumbnails.
  PersistentCells& cells = g.App().Scenario().persistent_cells;
  for (int32_t id = 0; id < PersistentCells::kSeenCount; ++id) cells.Set(PersistentCells::kSeenBase + id, 1);
  for (int32_t mark = 100; mark < 150; ++mark) cells.Set(PersistentCells::kEndingBase + mark, 1);
  g.Click(kExtrasX, kExtrasY);
  const auto extras = [&] { return g.InTitleMenu(sample_test::kExtrasMenu); };
  CheckScreen(g, "extras", GAMESTAGE_TITLE, kOmakeContextName, {4});
  ASSERT_TRUE(g.RunUntil(extras, 60, "the extras"));

  const struct {
    const char* name;
    int32_t x, y, stage;
    const char* context;
    std::set<int32_t> required;
  } from_extras[] = {
      {"CG gallery", 566, 327, GAMESTAGE_CGMODE, kCGModeContextName, {}},
      {"recollection", 591, 367, GAMESTAGE_REMINISCENCE, kReminiscenceContextName, {}},
      // Continuous play (7) and, with flag 18, the extra picture (10).
      {"music mode", 616, 407, GAMESTAGE_SONG, kSongContextName, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"ending list", 641, 447, GAMESTAGE_ENDLIST, kEndListContextName, EndListIds()},
      {"voice messages", 541, 267, GAMESTAGE_VOICEMESSAGE, kVoiceMessageContextName, {}},
  };
  for (const auto& s : from_extras) {
    g.Click(s.x, s.y);
    CheckScreen(g, s.name, s.stage, s.context, s.required);
    g.Click(kBackX, kBackY);
    ASSERT_TRUE(g.RunUntil(extras, 600, std::string("the extras after the ") + s.name));
    ASSERT_TRUE(g.Run(10));
  }
}

TEST(SampleButtons, EveryButtonOfTheStorysScreensHitsItsId) {
  GameDriver g;
  ASSERT_TRUE(OpenThirdPage(g));
  const auto page = [&] { return g.PageWaits(); };
  CheckScreen(g, "message window", GAMESTAGE_SCRIPT, kMessageContextName, {5, 6});

  g.Click(488, 582);
  CheckScreen(g, "backlog", GAMESTAGE_BACKLOG, kBacklogContextName);
  g.RightClick(400, 300);
  ASSERT_TRUE(g.RunUntil(page, 300, "the page after the backlog"));

  g.Click(kMenuX, kMenuY);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SYSTEMMENU, sample_test::kMenuReady, "the system menu"));
  CheckScreen(g, "system menu", GAMESTAGE_SYSTEMMENU, kPopupContextName, {2, 3});
  g.Click(kMenuSaveX, kMenuSaveY);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SAVELOAD, sample_test::kSaveLoadReady, "the save screen"));
  CheckScreen(g, "save", GAMESTAGE_SAVELOAD, kSaveLoadContextName);
  g.Click(kBackX, kBackY);
  ASSERT_TRUE(g.RunUntil(page, 300, "the page after the save screen"));

  g.Click(728, 468);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_CONFIRM, sample_test::kConfirmReady, "the quick save question"));
  CheckScreen(g, "confirmation", GAMESTAGE_CONFIRM, kQueryContextName);
  g.Click(kNoX, kNoY);
  ASSERT_TRUE(g.RunUntil(page, 300, "the page after the question"));

  // The first choice, with the message window's buttons beside its bars.
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_SELECT; }, 20, "the first choice"));
  ASSERT_TRUE(g.RunUntilChoice());
  CheckScreen(g, "choice", GAMESTAGE_SELECT, kSelectContextName);
  g.Click(400, 223);
  ASSERT_TRUE(g.RunUntil([&] { return g.Stage() != GAMESTAGE_SELECT; }, 60, "the first answer"));

  // The timed choice: its bars alone.
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_SELECT; }, 20, "the timed choice"));
  ASSERT_TRUE(g.RunUntilChoice());
  CheckScreen(g, "timed choice", GAMESTAGE_SELECT, kSelectContextName);
  g.Click(400, 223);

  // Five days on, before the promise.
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_DATECHANGE; }, 20, "the date change"));
  CheckScreen(g, "date change", GAMESTAGE_DATECHANGE, "DATECHANGE");

  // The promise: the window offers the status pages by its option button.
  ASSERT_TRUE(g.ReadUntil([&] { return g.Scene() == "B/1/0" && g.PageWaits(); }, 20, "the promise"));
  CheckScreen(g, "message window at night", GAMESTAGE_SCRIPT, kMessageContextName, {button_tables::kMessageOptionId});
  const Centre option = ButtonCentre(g, button_tables::kMessageOptionId);
  g.Click(option.x, option.y);
  CheckScreen(g, "status", GAMESTAGE_STATUS, kStatusContextName);
  g.Click(kBackX, kBackY);
  ASSERT_TRUE(g.RunUntil(page, 300, "the page after the status"));

  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_MAP; }, 20, "the map"));
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_MAP, 100, "the map's destinations"));
  CheckScreen(g, "map", GAMESTAGE_MAP, kMap2ContextName);
  const Centre home = ButtonCentre(g, 4);
  g.Click(home.x, home.y);
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_MOVIE; }, 20, "the ending movie"));
  ASSERT_TRUE(g.Run(20));
  // The movie takes no button of its own: the context beneath it is silenced or empty.
  const ButtonContext* c = g.App().Ui().button_manager.GetCurrentContext();
  ASSERT_NE(c, nullptr);
  ExpectButtonsHit(g.App().Ui().button_manager, static_cast<uint32_t>(g.frame()), "movie");
}

}  // namespace
