// The sample game's boss board and music mode played by pointer alone, at the places their
// pictures show: a won board plays its fanfare without a box; the music mode's continuous-play
// and extra-picture buttons light under the pointer and answer a click like their neighbours.
#include <gtest/gtest.h>

#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "tests/sample/game_driver.h"

namespace {

using sample_test::GameDriver;
using sample_test::Picture;

using namespace sample_test::at;
using sample_test::kExtrasMenu;
using sample_test::kTitleMenu;

// The boss board: the centre of the cell in column i, row j, and the result plate's place.
constexpr int32_t CellX(int32_t i) {
  return 205 + 57 * i + 28;
}
constexpr int32_t CellY(int32_t j) {
  return 99 + 57 * j + 28;
}
constexpr int32_t kBossMove = 200, kBossResult = 310;

TEST(SampleScreens, TheBossBoardIsWonWithItsFanfareAndNoBox) {
  GameDriver g;
  ASSERT_TRUE(g.RunToTitleMenu());
  g.Key("F5");
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_BOSS, kBossMove, "the boss board"));
  ASSERT_TRUE(g.Run(5));
  const Picture empty_board = g.Frame();
  // Side 0 fills the top row from the left while side 1 answers on the row below; the fifth
  // stone of the top row ends its line.
  for (int32_t i = 0; i < 4; ++i) {
    for (int32_t row = 0; row < 2; ++row) {
      ASSERT_TRUE(g.ClickAndSettle(CellX(i), CellY(row)));
      ASSERT_EQ(g.SubState(GAMESTAGE_BOSS), kBossMove) << "column " << i << " row " << row;
    }
  }
  EXPECT_GT(g.Frame().Differs(empty_board, 205, 99, 604, 213), 0.2) << "the stones do not show";
  ASSERT_TRUE(g.ClickAndSettle(CellX(4), CellY(0)));
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_BOSS, kBossResult, "the result of a won board"));
  EXPECT_TRUE(g.App().Sound().se_channel.IsPlaying()) << "no fanfare";
  ASSERT_TRUE(g.Run(40));
  g.Shot("extras-boss-won");
  EXPECT_TRUE(g.Boxes().empty()) << g.Boxes().front();
  // Side 0's plate rose into place over the board.
  EXPECT_GT(g.Frame().Differs(empty_board, 231, 251, 584, 335), 0.3) << "the result plate does not show";
  // A click starts a new game; the boss key gives the title back.
  ASSERT_TRUE(g.ClickAndSettle(400, 300));
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_BOSS, kBossMove, "a new game"));
  g.Key("F5");
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(kTitleMenu); }, 120, "the title after the board"));
}

// Music mode: the pictures of continuous play (off, on) and of the extra picture's button, and
// where they stand.
constexpr int32_t kLoopX = 276 + 17, kLoopY = 554 + 18;
constexpr int32_t kExtraX = 462 + 107, kExtraY = 41 + 23;
constexpr SpriteRect kLoopOff = {742, 249, 777, 285}, kLoopOn = {847, 249, 882, 285};
constexpr int32_t kSongRunning = 100, kSongExtraShown = 500;
constexpr int32_t kMusicUnlockedFlag = 18;
constexpr int32_t kMusicModeX = 616, kMusicModeY = 407;

TEST(SampleScreens, MusicModesContinuousPlayAndExtraButtonsLightAndAnswerClicks) {
  GameDriver g;
  ASSERT_TRUE(g.RunToTitleMenu());
  // As a game played to its promise leaves it (a game-wide flag, kept in the system data).
  g.App().SPTSetFlagValue(kMusicUnlockedFlag, 1);
  g.Click(kExtrasX, kExtrasY);
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(kExtrasMenu); }, 120, "the extras menu"));
  ASSERT_TRUE(g.Run(10));
  g.Click(kMusicModeX, kMusicModeY);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SONG, kSongRunning, "the music mode"));
  ASSERT_TRUE(g.RestPointer());
  const Picture rest = g.Frame();
  CButtonManager& buttons = g.App().Ui().button_manager;

  // Each lights under the pointer as the next-song key beside continuous play does.
  const struct {
    const char* name;
    int32_t id, x, y;
    int32_t left, top, right, bottom;  // the button's picture
  } lit[] = {
      {"next", 5, 229 + 17, 554 + 18, 229, 554, 264, 590},
      {"continuous play", 7, kLoopX, kLoopY, 276, 554, 311, 590},
      {"extra picture", 10, kExtraX, kExtraY, 462, 41, 676, 88},
  };
  for (const auto& b : lit) {
    SCOPED_TRACE(b.name);
    g.Move(b.x, b.y);
    ASSERT_TRUE(g.Run(3));
    EXPECT_EQ(buttons.GetHoverId(), b.id);
    EXPECT_GT(g.Frame().Differs(rest, b.left, b.top, b.right, b.bottom), 0.2) << "not lit";
  }

  // Continuous play: a click switches it on and shows it so; a song played to its end is followed
  // by the next one; another click switches it off.
  ASSERT_EQ(buttons.FindButton(7).source[0], kLoopOff);
  g.Click(kLoopX, kLoopY);
  ASSERT_TRUE(g.Run(5));
  EXPECT_EQ(buttons.FindButton(7).source[0], kLoopOn) << "the click on continuous play did nothing";
  g.Shot("extras-music-loop-on");
  g.Click(100, 572);  // play the first song: music entry 2
  ASSERT_TRUE(g.Run(5));
  EXPECT_EQ(g.App().Stages().stage_record.music, 2);
  ASSERT_TRUE(
      g.RunUntil([&] { return g.App().Stages().stage_record.music == 3; }, 1200, "the second song after the first"));
  EXPECT_TRUE(g.App().Sound().music_channel.IsPlaying());
  g.Click(kLoopX, kLoopY);
  ASSERT_TRUE(g.Run(5));
  EXPECT_EQ(buttons.FindButton(7).source[0], kLoopOff);

  // The extra picture: shown whole by a click, gone at the next.
  g.Click(kExtraX, kExtraY);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SONG, kSongExtraShown, "the extra picture"));
  ASSERT_TRUE(g.Run(5));
  g.Shot("extras-music-extra-picture");
  EXPECT_GT(g.Frame().Differs(rest), 0.5) << "the extra picture does not show";
  g.Click(400, 300);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SONG, kSongRunning, "the player after the extra picture"));
  EXPECT_TRUE(g.Boxes().empty());
  g.Click(kBackX, kBackY);
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(kExtrasMenu); }, 300, "the extras menu after the music mode"));
}

}  // namespace
