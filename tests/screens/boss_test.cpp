// The boss-key screen: the game hidden behind a five-in-a-row board, silent and under another
// window title, and everything back as it was on leaving; games played to a win by either side
// and to a draw.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/screens/peripheral_fixture.h"

namespace peripheral_test {
namespace {

// A page with music, the calendar and a standing character's layer on.
constexpr char kPageScenario[] = R"(
act A
text: page
scene 1/0
  bgm 0
  mes 0 0 0 1
  end
)";

constexpr SpriteRect kSideWon[2] = {{139, 0, 492, 84}, {139, 84, 492, 168}};
constexpr SpriteRect kDrawnPlate = {139, 168, 492, 252};

// What must come back after the board: layers, calendar, title, music, buttons and bank 1.
struct Screen {
  RenderSwitches switches;
  bool calendar;
  std::string title;
  bool music;
  std::string context;
  int32_t stage;
  std::vector<SpriteSlot> upper;
};

class BossTest : public PeripheralTest {
 protected:
  void ToPage() {
    Start(kPageScenario);
    // The calendar on, at 7/14.
    App().SPTSetFlagValue(20, 1);
    App().SPTSetFlagValue(21, 7);
    App().SPTSetFlagValue(22, 14);
    ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 30));
  }
  Screen Take() {
    Screen s{App().Handoff().Switches(),
             App().IsCalendarShown(),
             WindowTitle(),
             App().Sound().music_channel.IsPlaying(),
             ContextName(),
             h_.Stage(),
             {}};
    for (int32_t i = 0; i < SpriteBanks::kSlotsPerBank; ++i) s.upper.push_back(*App().GetSprite(1, i));
    return s;
  }
  void ExpectSame(const Screen& a, const Screen& b) {
    EXPECT_EQ(a.switches, b.switches);
    EXPECT_EQ(a.calendar, b.calendar);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.music, b.music);
    EXPECT_EQ(a.context, b.context);
    EXPECT_EQ(a.stage, b.stage);
    EXPECT_EQ(Shown(a.upper), Shown(b.upper));
  }
  // What the sprites in use show, in slot order (the slots themselves may differ once the calendar
  // has been built again).
  static std::vector<std::string> Shown(const std::vector<SpriteSlot>& bank) {
    std::vector<std::string> out;
    for (const SpriteSlot& s : bank) {
      if (!s.in_use) continue;
      out.push_back(std::to_string(s.kind) + " " + std::to_string(s.texture) + " " + std::to_string(s.x) + "," +
                    std::to_string(s.y) + " " + std::to_string(s.source.left) + "," + std::to_string(s.source.top) +
                    "," + std::to_string(s.source.right) + "," + std::to_string(s.source.bottom) + " " +
                    s.text.GetString());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // The boss key's way in, as the screens take it: the stage pushed over the current one.
  void EnterBoard() {
    App().PushStage(GAMESTAGE_BOSS);
    ASSERT_TRUE(Until(GAMESTAGE_BOSS, 200, 5));
  }
  void Play(int32_t column, int32_t row) { ClickAt(205 + 57 * column + 28, 99 + 57 * row + 28); }
  int32_t Sub() { return h_.SubState(GAMESTAGE_BOSS); }
  // Bank-1 sprites of the board's sheet showing `source`.
  int Count(const SpriteRect& source) {
    int n = 0;
    for (const SpriteSlot* s : SpritesInUse(1)) n += s->texture == 25 && s->source == source ? 1 : 0;
    return n;
  }
};

TEST_F(BossTest, FromTheScriptPageTheBoardHidesTheGameAndTheKeyBringsItBack) {
  ToPage();
  ASSERT_TRUE(App().IsCalendarShown());
  ASSERT_TRUE(App().Sound().music_channel.IsPlaying());
  const Screen before = Take();

  // The boss key on the waiting page.
  Press(INPUT_BOSS);
  ASSERT_TRUE(Until(GAMESTAGE_BOSS, 200, 5));
  EXPECT_EQ(WindowTitle(), testing_support::Sjis("ＧＯ！目並べ"));
  EXPECT_FALSE(App().Sound().music_channel.IsPlaying());
  EXPECT_EQ(App().Handoff().Switches(), (RenderSwitches{false, true, false, false, true, false}));
  EXPECT_FALSE(App().IsCalendarShown());
  EXPECT_EQ(ContextName(), "BOSS");
  // Bank 1 holds only the board: its background, no stones, the two side markers.
  EXPECT_EQ(SpritesInUse(1).size(), 3u);
  const SpriteSlot* background = SpriteAt(1, 0, 0);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->kind, SPRITE_SURFACE);
  EXPECT_EQ(background->texture, 5);
  EXPECT_EQ(Count({0, 55, 139, 134}), 1);   // side 0 to move
  EXPECT_EQ(Count({0, 292, 139, 371}), 1);  // side 1 waiting

  // A stone, then the right button does nothing with right-click function 0, and the key leaves.
  Play(3, 3);
  EXPECT_EQ(Count({0, 0, 62, 55}), 1);
  App().Scenario().settings.right_click_function = 0;
  Press(INPUT_MOUSE1);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_BOSS);
  Press(INPUT_BOSS);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 3));
  ExpectSame(before, Take());
  EXPECT_EQ(Sub(), 0);
  EXPECT_TRUE(App().GetTexture(25)->GetTiles().empty());

  // With right-click function 7 the right button opens the board and leaves it, and a second
  // visit starts anew.
  App().Scenario().settings.right_click_function = 7;
  Press(INPUT_MOUSE1);
  ASSERT_TRUE(Until(GAMESTAGE_BOSS, 200, 5));
  EXPECT_EQ(Count({0, 0, 62, 55}), 0);
  Press(INPUT_MOUSE1);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 3));
  ExpectSame(before, Take());
}

TEST_F(BossTest, AMusicChangeUnderWayStaysSilentOnTheBoardAndItsPieceComesBack) {
  ToPage();
  App().ChangeBGM(1);
  ASSERT_TRUE(App().IsBGMFading());
  Press(INPUT_BOSS);
  ASSERT_TRUE(Until(GAMESTAGE_BOSS, 200, 5));
  for (int i = 0; i < 200; ++i) {
    Frame();
    ASSERT_FALSE(App().Sound().music_channel.IsPlaying()) << i;
  }
  Press(INPUT_BOSS);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 3));
  EXPECT_TRUE(App().Sound().music_channel.IsPlaying());
  EXPECT_FALSE(App().IsBGMFading());
}

TEST_F(BossTest, FromTheSystemMenuTheMenuComesBackWithItsPanel) {
  ToPage();
  Press(INPUT_MENU);
  ASSERT_TRUE(Until(GAMESTAGE_SYSTEMMENU, 200, 60));
  const Screen menu = Take();
  Press(INPUT_BOSS);
  ASSERT_TRUE(Until(GAMESTAGE_BOSS, 200, 5));
  EXPECT_EQ(WindowTitle(), testing_support::Sjis("ＧＯ！目並べ"));
  Play(0, 0);
  Press(INPUT_BOSS);
  ASSERT_TRUE(Until(GAMESTAGE_SYSTEMMENU, 200, 2));
  ExpectSame(menu, Take());
  // The menu still answers: cancel closes it over the page.
  Press(INPUT_CANCEL);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 5));
}

TEST_F(BossTest, OverAScreenThatKeptTheDisplayStateEachGetsItsOwnBack) {
  ToPage();
  const Screen page = Take();
  // A screen over the page (as the save and configuration screens do) keeps the page's display
  // state and turns the layers its own way.
  App().SaveDisplayState();
  App().SetDrawCharacters(false);
  App().SetDrawMessageWindow(false);
  App().SetDrawCutIn(false);
  App().ShowCalendar(false);
  App().Ui().button_manager.Push("SCREEN");
  App().PushStage(GAMESTAGE_EMPTY27);
  const Screen screen = Take();

  EnterBoard();
  // The boss key pushed again while the board is up (from a screen over it) changes nothing.
  App().PushStage(GAMESTAGE_CONFIRM);
  App().PushStage(GAMESTAGE_BOSS);
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_CONFIRM);
  App().PopStage();
  EXPECT_EQ(WindowTitle(), testing_support::Sjis("ＧＯ！目並べ"));
  Press(INPUT_BOSS);
  ExpectSame(screen, Take());

  // The screen leaves: the page's state, not the screen's, comes back.
  App().PopStage();
  App().Ui().button_manager.Pop();
  App().RestoreDisplayState();
  ExpectSame(page, Take());
}

// The save/load and configuration screens, opened from the page by the right button as a reader
// would, come back exactly as they were after the board, and still answer.
TEST_F(BossTest, FromTheSaveAndConfigurationScreensEachComesBackAsItWas) {
  ToPage();
  struct Case {
    int32_t right_click_function;
    int32_t stage;
    int32_t running;
  };
  for (const Case& c : {Case{5, GAMESTAGE_SAVELOAD, 100}, Case{6, GAMESTAGE_CONFIG, 150}}) {
    SCOPED_TRACE(c.stage);
    App().Scenario().settings.right_click_function = c.right_click_function;
    Press(INPUT_MOUSE1);
    ASSERT_TRUE(Until(c.stage, c.running, 120));
    const Screen screen = Take();
    Press(INPUT_BOSS);
    ASSERT_TRUE(Until(GAMESTAGE_BOSS, 200, 5));
    EXPECT_EQ(WindowTitle(), testing_support::Sjis("ＧＯ！目並べ"));
    Press(INPUT_BOSS);
    ASSERT_TRUE(Until(c.stage, c.running, 5));
    ExpectSame(screen, Take());
    Press(INPUT_CANCEL);
    for (int n = 0; n < 60 && h_.Stage() == c.stage; ++n) Frame();
    ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 60));
  }
}

TEST_F(BossTest, FiveInARowWinsForEitherSideOnlyAtTheEndOfTheLine) {
  ToPage();
  EnterBoard();
  // Side 0 builds row 0 left to right; side 1 answers on row 1. The fifth stone of side 0 wins.
  for (int32_t c = 0; c < 4; ++c) {
    Play(c, 0);
    Play(c, 1);
  }
  EXPECT_EQ(Sub(), 200);
  Play(4, 0);
  ASSERT_TRUE(Until(GAMESTAGE_BOSS, 310, 1));
  EXPECT_EQ(Count(kSideWon[0]), 1);
  const SpriteSlot* plate = nullptr;
  for (const SpriteSlot* s : SpritesInUse(1)) plate = s->source == kSideWon[0] ? s : plate;
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(plate->x, 231);
  EXPECT_EQ(plate->y, 600);
  EXPECT_EQ(plate->y_end, 251);
  EXPECT_EQ(plate->motion_end - plate->motion_start, 30u);
  // Clicks on the board do nothing more until the plate is clicked away: a new game, side 0 first.
  Click();
  ASSERT_TRUE(Until(GAMESTAGE_BOSS, 200, 2));
  EXPECT_EQ(Count({0, 0, 62, 55}), 0);
  EXPECT_EQ(Count({0, 55, 139, 134}), 1);

  // Side 1 fills the middle of its row 3 line (no win), then extends it at the end (a win).
  const int32_t moves[][2] = {{0, 6}, {0, 3}, {2, 6}, {1, 3}, {4, 6}, {3, 3}, {6, 6}, {4, 3}, {0, 5}, {2, 3}};
  for (const auto& m : moves) Play(m[0], m[1]);
  EXPECT_EQ(Sub(), 200);
  EXPECT_EQ(Count({0, 55, 139, 134}), 1);  // side 0 to move
  Play(3, 5);
  // An occupied cell and a point off the board change nothing.
  Play(3, 5);
  ClickAt(204, 150);
  EXPECT_EQ(Count({62, 0, 124, 55}), 5);
  Play(5, 3);
  ASSERT_TRUE(Until(GAMESTAGE_BOSS, 310, 1));
  EXPECT_EQ(Count(kSideWon[1]), 1);
  // The key leaves from the plate.
  Press(INPUT_BOSS);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
}

TEST_F(BossTest, AFullBoardWithoutALineIsADraw) {
  ToPage();
  EnterBoard();
  // Columns in pairs: stones alternate by row within a column pair, so no five ever line up.
  std::vector<std::pair<int32_t, int32_t>> zero, one;
  for (int32_t r = 0; r < 7; ++r) {
    for (int32_t c = 0; c < 7; ++c) (((c / 2) + r) % 2 == 0 ? zero : one).push_back({c, r});
  }
  ASSERT_EQ(zero.size(), 25u);
  ASSERT_EQ(one.size(), 24u);
  for (size_t i = 0; i < zero.size(); ++i) {
    Play(zero[i].first, zero[i].second);
    if (i < one.size()) Play(one[i].first, one[i].second);
  }
  ASSERT_TRUE(Until(GAMESTAGE_BOSS, 310, 1));
  EXPECT_EQ(Count(kDrawnPlate), 1);
  EXPECT_EQ(Count({0, 0, 62, 55}) + Count({62, 0, 124, 55}), 49);
  Click();
  ASSERT_TRUE(Until(GAMESTAGE_BOSS, 200, 2));
  EXPECT_EQ(Count({0, 55, 139, 134}), 1);
}

}  // namespace
}  // namespace peripheral_test
