// The sample game played through as a person plays it: from the logo over one route to the
// ending and back to the title, then the galleries showing what that route saw, then the quit.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/script/script_state.h"
#include "tests/sample/game_driver.h"
#include "tests/support/temp_dir.h"

namespace {

using sample_test::GameDriver;
using sample_test::Picture;
using testing_support::TempDir;

using namespace sample_test::at;
using sample_test::kExtrasMenu;
using sample_test::kTitleMenu;

// Extras menu items.
constexpr int32_t kCGGalleryX = 566, kCGGalleryY = 327;
constexpr int32_t kMusicModeX = 616, kMusicModeY = 407;
constexpr int32_t kEndListX = 641, kEndListY = 447;
constexpr int32_t kVoiceMessageX = 541, kVoiceMessageY = 267;

// Opens an extras screen, lets it settle and hands back its picture; false when it never came.
bool OpenExtra(GameDriver& g, int32_t x, int32_t y, int32_t stage, Picture* shown) {
  g.Click(x, y);
  if (!g.RunUntilStage(stage, 120) || !g.Run(60)) return false;
  *shown = g.Frame();
  return true;
}

bool BackToExtras(GameDriver& g) {
  g.Click(kBackX, kBackY);
  return g.RunUntil([&] { return g.InTitleMenu(kExtrasMenu); }, 300, "the extras menu") && g.Run(10);
}

TEST(SampleRoute, FromTheLogoToTheEndingThenTheGalleriesShowWhatWasSeen) {
  TempDir dir;
  {
    GameDriver g(dir.File("saves"));
    ASSERT_TRUE(g.Run(5));
    EXPECT_EQ(g.Stage(), GAMESTAGE_LOGO);
    ASSERT_TRUE(g.RunToTitleMenu());
    g.Shot("route-01-title");

    // A new game opens the first scene.
    g.Click(kStartX, kStartY);
    ASSERT_TRUE(g.RunUntilPageWaits());
    EXPECT_EQ(g.Scene(), "A/0/0");
    EXPECT_EQ(g.Flag(21), 4) << "the calendar shows April";

    // The keys a reader expects: Space turns the page; Delete hides the window and shows it again.
    const Picture first_page = g.Frame();
    g.Key("Space");
    ASSERT_TRUE(g.RunUntil([&] { return !g.PageWaits(); }, 10, "the page turned by Space"));
    ASSERT_TRUE(g.RunUntilPageWaits());
    EXPECT_GT(g.Frame().Differs(first_page, 0, 392, 800, 600), 0.005) << "Space did not turn the page";
    g.Key("Delete");
    ASSERT_TRUE(g.RunUntil([&] { return g.SubState(GAMESTAGE_SCRIPT) == SCRIPT_HIDDEN; }, 10, "the hidden window"));
    g.Key("Delete");
    ASSERT_TRUE(g.RunUntilPageWaits(10));

    // The first choice, picked by a click on its second bar ("sleep a little longer").
    ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_SELECT; }, 20, "the first choice"));
    EXPECT_EQ(g.Scene(), "A/1/0");
    ASSERT_TRUE(g.RunUntilChoice());
    g.Shot("route-02-choice");
    g.Click(400, 223);
    ASSERT_TRUE(g.RunUntil([&] { return g.Scene() == "A/2/1"; }, 120, "the scene of the second answer"));
    EXPECT_EQ(g.Flag(100), 0);

    // Overslept, the hurried street follows, on the same morning: no date change on the way.
    ASSERT_TRUE(g.ReadUntil([&] { return g.Scene() == "A/3/1" && g.PageWaits(); }, 20, "the hurried street"));
    EXPECT_EQ(g.Flag(100), 1);
    EXPECT_EQ(g.Flag(22), 1) << "the first day of the term is still April 1st";
    g.Shot("route-03-hurried-street");

    // The timed choice, left alone: after its ten seconds the time-out destination follows.
    ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_SELECT; }, 20, "the timed choice"));
    EXPECT_EQ(g.Scene(), "A/4/1");
    ASSERT_TRUE(g.RunUntilChoice());
    const int64_t timer_start = g.frame();
    ASSERT_TRUE(g.Run(300));
    g.Shot("route-04-timed-choice");
    EXPECT_EQ(g.Stage(), GAMESTAGE_SELECT) << "the timed choice ended after 5 of its 10 seconds";
    ASSERT_TRUE(g.RunUntil([&] { return g.Stage() != GAMESTAGE_SELECT; }, 400, "the time-out"));
    EXPECT_NEAR(static_cast<double>(g.frame() - timer_start), 600.0, 10.0);
    ASSERT_TRUE(g.RunUntil([&] { return g.Scene() != "A/4/0"; }, 60, "the time-out destination"));
    EXPECT_EQ(g.Scene(), "A/5/1");

    // Act B: five days on, the promise, where the message window starts to offer the status screen.
    ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_DATECHANGE; }, 20, "the date change"));
    g.Shot("route-04a-date-change");
    ASSERT_TRUE(g.ReadUntil([&] { return g.Scene() == "B/1/0" && g.PageWaits(); }, 20, "the promise"));
    EXPECT_EQ(g.Flag(22), 6);
    // Every page's stars (the level flags) and the mark lit in the same trait's row agree; the
    // male pages (0 and 8) have no row for the fifth trait.
    for (int32_t page = 1; page < 11; ++page) {
      for (int32_t trait = 0; trait < (page == 8 ? 4 : 5); ++trait) {
        const int32_t flag = 100 + page * 10 + trait;
        EXPECT_GT(g.Flag(flag), 0) << "page " << page << " trait " << trait;
        EXPECT_EQ(g.Flag(flag), g.Flag(flag + 5)) << "page " << page << " trait " << trait;
      }
    }
    sample_test::VisitScreen(
        g, {"status", sample_test::Click(755, 420), GAMESTAGE_STATUS, -1, {}, sample_test::Click(kBackX, kBackY)},
        [&] { return g.PageWaits(); });

    // The map, where the school is picked.
    ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_MAP; }, 20, "the map"));
    EXPECT_EQ(g.Scene(), "B/2/0");
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_MAP, 100, "the map's destinations"));
    ASSERT_TRUE(g.Run(10));
    g.Shot("route-05-map");
    // The middle of the screen, where a reader clicks through the pages, holds no destination.
    g.Click(400, 300);
    ASSERT_TRUE(g.Run(30));
    EXPECT_EQ(g.Stage(), GAMESTAGE_MAP) << "a click in the middle of the map chose a destination";
    // The right button opens the system menu over the map; closed, it leaves the map as it was.
    ASSERT_TRUE(g.RestPointer());
    const Picture map = g.Frame();
    g.RightClick(400, 300);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SYSTEMMENU, sample_test::kMenuReady, "the menu over the map"));
    g.RightClick(400, 300);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_MAP, 100, "the map after the menu"));
    ASSERT_TRUE(g.RestPointer());
    EXPECT_LT(g.Frame().Differs(map), 0.02) << "the map did not come back as it was";
    // The menu's configuration closes the menu for good: the map follows the configuration.
    g.RightClick(400, 300);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SYSTEMMENU, sample_test::kMenuReady, "the menu over the map"));
    g.Click(kMenuSaveX, kMenuConfigY);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_CONFIG, sample_test::kConfigReady, "the configuration over the map"));
    g.Click(kBackX, kBackY);
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_MAP, 100, "the map after the configuration"));
    ASSERT_TRUE(g.RestPointer());
    EXPECT_LT(g.Frame().Differs(map), 0.02) << "the map did not come back after the configuration";
    g.Click(547, 365);
    ASSERT_TRUE(g.RunUntil([&] { return g.Scene() == "B/3/20"; }, 120, "the school's scene"));

    // The end of the game leads back to the title.
    ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_TITLE; }, 20, "the title after the ending"));
    ASSERT_TRUE(g.RunToTitleMenu());
    EXPECT_EQ(g.Flag(17), 1) << "the promise unlocks the voice messages";

    // The CG gallery: the event picture seen (the second, the blanket) is shown, the two not
    // seen are locked alike.
    g.Click(kExtrasX, kExtrasY);
    ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(kExtrasMenu); }, 120, "the extras menu"));
    Picture gallery;
    ASSERT_TRUE(OpenExtra(g, kCGGalleryX, kCGGalleryY, GAMESTAGE_CGMODE, &gallery));
    g.Shot("route-06-cg-gallery");
    constexpr int32_t kThumbTop = 413, kThumbWidth = 76, kThumbHeight = 52;
    EXPECT_GT(gallery.BlocksDiffer(113, kThumbTop, 16, kThumbTop, kThumbWidth, kThumbHeight), 0.2)
        << "the seen event picture's thumbnail looks like a locked one";
    EXPECT_LT(gallery.BlocksDiffer(16, kThumbTop, 210, kThumbTop, kThumbWidth, kThumbHeight), 0.05)
        << "the two locked thumbnails differ";
    // The seen picture opens in full; the locked one does not.
    g.Click(54, 440);
    ASSERT_TRUE(g.Run(60));
    EXPECT_LT(g.Frame().Differs(gallery), 0.05) << "a locked thumbnail opened something";
    g.Click(151, 440);
    ASSERT_TRUE(g.Run(60));
    g.Shot("route-07-cg-view");
    EXPECT_GT(g.Frame().Differs(gallery), 0.5) << "the seen event picture did not open";
    EXPECT_EQ(g.Stage(), GAMESTAGE_CGMODE);
    g.Click(400, 300);
    ASSERT_TRUE(g.Run(60));
    EXPECT_LT(g.Frame().Differs(gallery), 0.05) << "the gallery did not come back from the picture";
    ASSERT_TRUE(BackToExtras(g));

    // The music mode lists the songs; one picked from the list plays.
    Picture music;
    ASSERT_TRUE(OpenExtra(g, kMusicModeX, kMusicModeY, GAMESTAGE_SONG, &music));
    g.Shot("route-08-music-mode");
    g.Click(600, 151);  // the second song of the list: music entry 3, heard in the morning
    ASSERT_TRUE(g.Run(30));
    EXPECT_GT(g.Frame().Differs(music, 421, 139, 792, 162), 0.2) << "the picked song is not lit";
    g.Click(100, 572);  // play
    ASSERT_TRUE(g.Run(30));
    EXPECT_EQ(g.App().Stages().stage_record.music, 3);
    ASSERT_TRUE(BackToExtras(g));

    // The ending list shows the ending reached (the second, the school's) and not the others.
    Picture endings;
    ASSERT_TRUE(OpenExtra(g, kEndListX, kEndListY, GAMESTAGE_ENDLIST, &endings));
    g.Shot("route-09-ending-list");
    EXPECT_GT(endings.BlocksDiffer(314, 170, 314, 134, 478, 32), 0.2) << "the ending reached is not listed";
    EXPECT_LT(endings.BlocksDiffer(314, 134, 314, 206, 478, 32), 0.05) << "an ending not reached is listed";
    // Chosen, it replays the school's scene, and the list comes back as it was when it ends.
    ASSERT_TRUE(g.RestPointer());
    const Picture list = g.Frame();
    g.Click(553, 186);
    ASSERT_TRUE(
        g.RunUntil([&] { return g.Scene() == "B/3/20" && g.PageWaits(); }, 600, "the school's ending replayed"));
    g.Shot("route-09a-ending-replay");
    EXPECT_GT(g.Frame().Differs(list), 0.5) << "the replay does not show";
    ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_ENDLIST && g.SubState(GAMESTAGE_ENDLIST) == 100; }, 10,
                            "the ending list after the replay"));
    ASSERT_TRUE(g.RestPointer());
    g.Shot("route-09b-ending-list-again");
    EXPECT_LT(g.Frame().Differs(list), 0.02) << "the ending list did not come back as it was";
    EXPECT_FALSE(g.App().Scenario().script_state.replay);
    EXPECT_TRUE(g.Boxes().empty());
    ASSERT_TRUE(BackToExtras(g));

    // The voice messages, offered once an ending was reached.
    Picture voices;
    ASSERT_TRUE(OpenExtra(g, kVoiceMessageX, kVoiceMessageY, GAMESTAGE_VOICEMESSAGE, &voices));
    g.Shot("route-10-voice-messages");
    ASSERT_TRUE(BackToExtras(g));

    // Back to the main menu and quit, answering yes.
    g.Click(kQuitX, kQuitY);
    ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(kTitleMenu); }, 120, "the title menu"));
    ASSERT_TRUE(g.Run(5));
    g.Click(kQuitX, kQuitY);
    ASSERT_TRUE(g.AnswerYes("the quit question"));
    for (int i = 0; i < 300 && g.session().Step(); ++i) {
    }
    EXPECT_TRUE(g.App().IsQuitting()) << "the game did not end; at " << g.Where();
  }
  // What the route saw stays in the system data.
  bool ok = false;
  const std::string dump = sample_test::SaveDump(dir.File("saves/system.dat"), &ok);
  ASSERT_TRUE(ok) << dump;
  // The school's ending, and the recollection's places of the overslept morning, the street, the
  // school's gate and the promise.
  EXPECT_NE(dump.find("\nendings 1=1 101=1 102=1 103=1 106=1 107=1 110=1 111=1 112=1 113=1 114=1 120=1 121=1 122=1 "
                      "123=1 130=1\n"),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find(" 11=1"), std::string::npos) << "the event picture seen: " << dump;
  EXPECT_EQ(dump.find(" 10=1"), std::string::npos) << "an event picture not seen: " << dump;
  EXPECT_NE(dump.find("\nflags 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 1 1 0\n"), std::string::npos) << dump;
}

// The other route: the timed choice answered (the river), home picked on the map, the ending
// movie and the closing pictures; the river is then offered by the recollection gallery: its
// thumbnail is unlocked, and it replays and returns to the gallery.
TEST(SampleRoute, TheRiverAndHomeThenTheRecollectionReplaysTheRiver) {
  GameDriver g;
  ASSERT_TRUE(g.StartNewGame());
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_SELECT; }, 20, "the first choice"));
  ASSERT_TRUE(g.RunUntilChoice());
  g.Click(400, 165);
  ASSERT_TRUE(g.RunUntil([&] { return g.Stage() != GAMESTAGE_SELECT; }, 60, "the first answer"));
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_SELECT; }, 20, "the timed choice"));
  ASSERT_TRUE(g.RunUntilChoice());
  g.Click(400, 165);
  ASSERT_TRUE(g.ReadUntil([&] { return g.Scene() == "A/5/0" && g.PageWaits(); }, 20, "the river"));

  // Home from the map: the ending movie plays, the closing pictures follow, then the title.
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_MAP; }, 20, "the map"));
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_MAP, 100, "the map's destinations"));
  g.Click(153, 453);
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_MOVIE; }, 20, "the ending movie"));
  EXPECT_EQ(g.Scene(), "B/3/10");
  ASSERT_TRUE(g.Run(100));
  const Picture movie = g.Frame();
  g.Shot("ending-01-movie");
  ASSERT_TRUE(g.Run(100));
  ASSERT_EQ(g.Stage(), GAMESTAGE_MOVIE);
  EXPECT_GT(g.Frame().Differs(movie), 0.02) << "the movie stands still";
  ASSERT_TRUE(g.RunUntil([&] { return g.Stage() == GAMESTAGE_PICTURES; }, 1200, "the closing pictures"));
  ASSERT_TRUE(g.Run(100));
  g.Shot("ending-02-pictures");
  EXPECT_GT(g.Frame().Differs(movie), 0.3) << "the closing pictures do not show";
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(kTitleMenu); }, 2400, "the title after the ending"));

  g.Click(kExtrasX, kExtrasY);
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(kExtrasMenu); }, 120, "the extras menu"));
  g.Click(591, 367);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_REMINISCENCE, 100, "the recollection gallery"));
  ASSERT_TRUE(g.RestPointer());
  const Picture gallery = g.Frame();
  g.Shot("recollection-01-gallery");
  constexpr int32_t kThumbTop = 477, kThumbWidth = 76, kThumbHeight = 65;
  EXPECT_GT(gallery.BlocksDiffer(16, kThumbTop, 113, kThumbTop, kThumbWidth, kThumbHeight), 0.2)
      << "the river's thumbnail looks like a locked one";
  EXPECT_LT(gallery.BlocksDiffer(113, kThumbTop, 210, kThumbTop, kThumbWidth, kThumbHeight), 0.05)
      << "the two locked thumbnails differ";

  // A locked place does nothing; the river replays its scene and comes back to the gallery.
  g.Click(151, 509);
  ASSERT_TRUE(g.Run(30));
  EXPECT_EQ(g.Stage(), GAMESTAGE_REMINISCENCE);
  g.Click(54, 509);
  ASSERT_TRUE(g.RunUntilPageWaits());
  EXPECT_EQ(g.Scene(), "W/1000/0");
  g.Shot("recollection-02-replay");
  ASSERT_TRUE(
      g.ReadUntil([&] { return g.Stage() == GAMESTAGE_REMINISCENCE && g.SubState(GAMESTAGE_REMINISCENCE) == 100; }, 10,
                  "the gallery after the replay"));
  ASSERT_TRUE(g.RestPointer());
  EXPECT_LT(g.Frame().Differs(gallery), 0.02) << "the gallery did not come back as it was";
  g.Click(kBackX, kBackY);
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(kExtrasMenu); }, 300, "the extras menu"));

  // Home, replayed from the ending list: its picture, the movie (skipped by a click), and the list
  // again in place of the closing pictures.
  g.Click(641, 447);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_ENDLIST, 100, "the ending list"));
  ASSERT_TRUE(g.RestPointer());
  const Picture list = g.Frame();
  g.Click(553, 150);
  ASSERT_TRUE(g.RunUntil([&] { return g.Scene() == "B/3/10" && g.PageWaits(); }, 600, "home replayed"));
  g.Shot("ending-03-home-replay");
  EXPECT_GT(g.Frame().Brightness(300, 120, 620, 380), 40.0) << "home shows no scene";
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_MOVIE; }, 5, "the movie of the replay"));
  ASSERT_TRUE(g.Run(60));
  g.Click(400, 300);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_ENDLIST, 100, "the ending list after the replay"));
  ASSERT_TRUE(g.RestPointer());
  EXPECT_LT(g.Frame().Differs(list), 0.02) << "the ending list did not come back as it was";
  EXPECT_TRUE(g.Boxes().empty());
}

// The logo after a scenario ends must look as it does at start-up, whichever way the scenario
// ended: a last scene that ends the game, or the extra scenario's logo command, with the message
// window read through, in auto mode or skipping. Each way is played from start-up.
struct WayToTheLogo {
  const char* name;
  // From the title's menu to the last page before the logo.
  bool (*play)(GameDriver& g);
};

bool ReadToTheLogo(GameDriver& g) {
  return g.ReadUntil([&] { return g.Stage() == GAMESTAGE_LOGO; }, 30, "the logo after the scenario");
}

bool StartTheExtraScenario(GameDriver& g) {
  g.Click(kExtrasX, kExtrasY);
  if (!g.RunUntil([&] { return g.InTitleMenu(kExtrasMenu); }, 120, "the extras menu") || !g.Run(10)) return false;
  g.Click(666, 487);
  // The extra scenario opens on the date change to the night it is set on.
  return g.ReadUntil([&] { return g.PageWaits(); }, 2, "the extra scenario's first page") && g.Scene() == "G/0/0";
}

// A message window button of the page, then the game on by itself to the logo.
bool PressToTheLogo(GameDriver& g, int32_t x, int32_t y) {
  g.Click(x, y);
  return g.RunUntil([&] { return g.Stage() == GAMESTAGE_LOGO; }, 3000, "the logo without the reader");
}

// Over both choices (the second answered: the river) to the map, and the place picked there.
bool EndingFromTheMap(GameDriver& g, int32_t x, int32_t y) {
  g.Click(kStartX, kStartY);
  for (int choice = 0; choice < 2; ++choice) {
    if (!g.AnswerTheNextChoice(400, 165)) return false;
  }
  if (!g.ReadUntil([&] { return g.Stage() == GAMESTAGE_MAP; }, 30, "the map") ||
      !g.RunUntilReady(GAMESTAGE_MAP, 100, "the map's destinations")) {
    return false;
  }
  g.Click(x, y);
  return ReadToTheLogo(g);
}

const WayToTheLogo kWaysToTheLogo[] = {
    {"river_ending", [](GameDriver& g) { return EndingFromTheMap(g, 704, 244); }},
    {"school_ending", [](GameDriver& g) { return EndingFromTheMap(g, 547, 365); }},
    {"extra_scenario_read", [](GameDriver& g) { return StartTheExtraScenario(g) && ReadToTheLogo(g); }},
    {"extra_scenario_auto", [](GameDriver& g) { return StartTheExtraScenario(g) && PressToTheLogo(g, 562, 582); }},
    // Skipping needs the pages read: the second time through (a page the chance did not show
    // the first time stops it and is read).
    {"extra_scenario_skipped",
     [](GameDriver& g) {
       if (!StartTheExtraScenario(g) || !ReadToTheLogo(g) || !g.RunToTitleMenu() || !StartTheExtraScenario(g)) {
         return false;
       }
       g.Click(636, 582);
       return ReadToTheLogo(g);
     }},
};

// The logo's frames at the same moments after its set-up each time: the white screen, the fade
// and the logo shown. Each look also finds no button that the manager would draw.
std::vector<Picture> LogoFrames(GameDriver& g, const std::string& way) {
  SCOPED_TRACE(way);
  std::vector<Picture> frames;
  if (!g.RunUntil([&] { return g.Stage() == GAMESTAGE_LOGO && g.SubState(GAMESTAGE_LOGO) != 0; }, 10, "the logo")) {
    return frames;
  }
  const int64_t start = g.frame();
  for (const int at : {5, 30, 60, 150}) {
    if (!g.Run(static_cast<int>(start + at - g.frame()))) return frames;
    EXPECT_EQ(g.Stage(), GAMESTAGE_LOGO) << g.Where();
    const ButtonContext* buttons = g.App().Ui().button_manager.GetCurrentContext();
    EXPECT_TRUE(buttons == nullptr || buttons->buttons.empty())
        << "buttons of context \"" << buttons->name << "\" over the logo, " << at << " frames in";
    frames.push_back(g.Frame());
  }
  return frames;
}

void PrintTo(const WayToTheLogo& way, std::ostream* out) {
  *out << way.name;
}

class SampleRouteToLogo : public ::testing::TestWithParam<WayToTheLogo> {};

TEST_P(SampleRouteToLogo, TheLogoLooksAsAtStartUp) {
  const WayToTheLogo& way = GetParam();
  GameDriver g;
  const std::vector<Picture> start_up = LogoFrames(g, "start-up");
  ASSERT_EQ(start_up.size(), 4u);
  ASSERT_TRUE(g.RunToTitleMenu());
  ASSERT_TRUE(way.play(g)) << way.name;
  const std::vector<Picture> again = LogoFrames(g, way.name);
  ASSERT_EQ(again.size(), 4u);
  g.Shot(std::string("logo-after-") + way.name);
  for (size_t i = 0; i < again.size(); ++i) {
    // The message window's buttons stood at the lower right.
    EXPECT_LT(again[i].Differs(start_up[i], 440, 430, 800, 600), 0.001) << "look " << i;
    EXPECT_LT(again[i].Differs(start_up[i]), 0.001) << "look " << i;
  }
  ASSERT_TRUE(g.RunToTitleMenu());
  EXPECT_TRUE(g.Boxes().empty()) << g.Boxes().front();
}

INSTANTIATE_TEST_SUITE_P(SampleRoute, SampleRouteToLogo, ::testing::ValuesIn(kWaysToTheLogo),
                         [](const ::testing::TestParamInfo<WayToTheLogo>& way) { return way.param.name; });

}  // namespace
