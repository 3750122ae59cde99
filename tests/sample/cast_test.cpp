// The sample game's pictures follow its text: a named character who speaks stands on the stage
// (also in the recollection's replay), and a save shows a picture of where it was made.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/data/save_slots.h"
#include "engine/script/script_command.h"
#include "engine/script/script_state.h"
#include "tests/sample/game_driver.h"
#include "tests/support/temp_dir.h"

namespace {

using sample_test::GameDriver;
using sample_test::Picture;
using testing_support::TempDir;

using namespace sample_test::at;
using sample_test::kExtrasMenu;

constexpr int32_t kMina = 2, kSora = 4;  // speakers (lines of charaid.tbl)

// The standing pictures of each speaker (bmp.tbl).
bool ShowsSpeaker(int32_t picture, int32_t speaker) {
  return speaker == kMina ? picture == 100 || picture == 101 : picture == 102;
}

// Looks at every page once as it waits for the reader: a page of ミナ or ソラ has that character
// in a character slot. `spoken` counts the pages looked at by speaker.
class CastWatch {
 public:
  explicit CastWatch(GameDriver& g) : g_(g) {}

  // `done`, looking at the page first; for ReadUntil and RunUntil.
  std::function<bool()> Until(std::function<bool()> done) {
    return [this, done = std::move(done)] {
      Look();
      return done();
    };
  }

  void Look() {
    if (!g_.PageWaits()) return;
    const CScript& script = g_.App().Scenario().script;
    const ScriptCommand* page = script.GetCommand();
    if (page == nullptr || page->opcode != SC_MES) return;
    if (!looked_.insert({g_.Scene(), script.GetPosition()}).second) return;
    const int32_t speaker = page->a1;
    if (speaker != kMina && speaker != kSora) return;
    ++spoken[speaker];
    bool stands = false;
    for (int32_t id : g_.App().Stages().stage_record.character_ids) stands = stands || ShowsSpeaker(id, speaker);
    EXPECT_TRUE(stands) << (speaker == kMina ? "ミナ" : "ソラ") << " speaks off stage in " << g_.Scene()
                        << " at command " << script.GetPosition() - 1;
  }

  std::map<int32_t, int> spoken;

 private:
  GameDriver& g_;
  std::set<std::pair<std::string, int32_t>> looked_;
};

struct Route {
  const char* name;
  int32_t first_answer_y;   // the morning's choice: 165 up at once, 223 sleep on
  int32_t second_answer_y;  // the hill's timed choice: 165 the river, 223 school
  int32_t map_x, map_y;     // the destination on the map
  const char* ending;       // its scene
};

// Plays a route to its ending's last page, looking at every page on the way.
void PlayLookingAtTheCast(const Route& route) {
  SCOPED_TRACE(route.name);
  GameDriver g;
  CastWatch cast(g);
  ASSERT_TRUE(g.StartNewGame());
  for (const int32_t answer : {route.first_answer_y, route.second_answer_y}) {
    ASSERT_TRUE(g.ReadUntil(cast.Until([&] { return g.Stage() == GAMESTAGE_SELECT; }), 20, "a choice"));
    ASSERT_TRUE(g.RunUntilChoice());
    g.Click(400, answer);
    ASSERT_TRUE(g.RunUntil([&] { return g.Stage() != GAMESTAGE_SELECT; }, 60, "the answer"));
  }
  ASSERT_TRUE(g.ReadUntil(cast.Until([&] { return g.Stage() == GAMESTAGE_MAP; }), 20, "the map"));
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_MAP, 100, "the map's destinations"));
  g.Click(route.map_x, route.map_y);
  ASSERT_TRUE(g.RunUntil([&] { return g.Scene() == route.ending; }, 120, route.ending));
  ASSERT_TRUE(g.ReadUntil(cast.Until([&] { return g.Stage() != GAMESTAGE_SCRIPT; }), 10, "the ending's end"));
  EXPECT_GT(cast.spoken[kMina], 3);
  EXPECT_GT(cast.spoken[kSora], 0);
}

// Between them the three routes pass every scene of acts A and B.
TEST(SampleRoute, OnTheWayUpTheRiverAndTheRiverAtNightEveryoneWhoSpeaksStands) {
  PlayLookingAtTheCast({"up, river, the river at night", 165, 165, 704, 244, "B/3/40"});
}

TEST(SampleRoute, OnTheWayAsleepSchoolAndHomeEveryoneWhoSpeaksStands) {
  PlayLookingAtTheCast({"asleep, school, home", 223, 223, 153, 453, "B/3/10"});
}

TEST(SampleRoute, OnTheWayUpSchoolAndTheRooftopEveryoneWhoSpeaksStands) {
  PlayLookingAtTheCast({"up, school, the rooftop", 165, 223, 547, 365, "B/3/20"});
}

// The recollection replays the river of petals as it was played: ミナ stands where the stars
// circle while she speaks, though nothing of the scenes before it runs in a replay.
TEST(SampleRoute, TheRecollectionsRiverHasMinaOnTheStageWhereTheStarsCircle) {
  GameDriver g;
  ASSERT_TRUE(g.StartNewGame());
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_SELECT; }, 20, "a choice"));
    ASSERT_TRUE(g.RunUntilChoice());
    g.Click(400, 165);
    ASSERT_TRUE(g.RunUntil([&] { return g.Stage() != GAMESTAGE_SELECT; }, 60, "the answer"));
  }
  ASSERT_TRUE(g.ReadUntil([&] { return g.Scene() == "A/5/0" && g.PageWaits(); }, 20, "the river"));
  ASSERT_TRUE(g.BackToTitle());

  g.Click(kExtrasX, kExtrasY);
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(kExtrasMenu); }, 120, "the extras menu"));
  g.Click(591, 367);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_REMINISCENCE, 100, "the recollection gallery"));
  g.Click(54, 509);
  ASSERT_TRUE(g.RunUntil([&] { return g.Scene() == "W/1000/0"; }, 120, "the replay"));
  CastWatch cast(g);
  ASSERT_TRUE(g.ReadUntil(cast.Until([&] { return cast.spoken[kMina] > 0; }), 10, "ミナ's page"));
  g.Shot("cast-recollection-mina");
  ASSERT_TRUE(g.App().IsStarsRunning()) << "no stars round ミナ";
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_REMINISCENCE; }, 10, "the gallery after the replay"));
}

// The save/load page's slot n: where its picture stands.
constexpr int32_t SlotPictureX(int32_t n) {
  return 1 + 399 * (n / 5) + 28;
}
constexpr int32_t SlotPictureY(int32_t n) {
  return 95 + 89 * (n % 5) + 11;
}

// Quick saves made at the room, the front door, the street, the river of petals and the promise
// show a picture each (flag 50), the one of where they were made; the load screen shows them.
TEST(SampleSaveLoad, EverySaveShowsThePictureOfWhereItWasMade) {
  TempDir dir;
  GameDriver g(dir.File("saves"));
  ASSERT_TRUE(g.StartNewGame());
  struct Place {
    const char* scene;
    int32_t picture;
  };
  // The first page, the knock at the front door, the street, the river, the promise.
  const Place places[] = {{"A/0/0", 1}, {"A/0/0", 2}, {"A/3/0", 3}, {"A/5/0", 4}, {"B/1/0", 5}};
  int saved = 0;
  const auto quick_save = [&] {
    g.Key("F3");
    ASSERT_TRUE(g.AnswerYes("the quick save question"));
    ASSERT_TRUE(g.RunUntilPageWaits());
    ++saved;
  };
  // The room's first page, then the page at the front door (the room has gone).
  ASSERT_TRUE(g.RunUntilPageWaits());
  quick_save();
  ASSERT_TRUE(g.ReadUntil([&] { return g.Flag(50) == 2 && g.PageWaits(); }, 10, "the knock at the door"));
  quick_save();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_SELECT; }, 20, "a choice"));
    ASSERT_TRUE(g.RunUntilChoice());
    g.Click(400, 165);
    ASSERT_TRUE(g.RunUntil([&] { return g.Stage() != GAMESTAGE_SELECT; }, 60, "the answer"));
    if (i == 0) {
      ASSERT_TRUE(g.ReadUntil([&] { return g.Scene() == "A/3/0" && g.PageWaits(); }, 20, "the street"));
      quick_save();
    }
  }
  ASSERT_TRUE(g.ReadUntil([&] { return g.Scene() == "A/5/0" && g.PageWaits(); }, 20, "the river"));
  quick_save();
  ASSERT_TRUE(g.ReadUntil([&] { return g.Scene() == "B/1/0" && g.PageWaits(); }, 20, "the promise"));
  quick_save();

  std::array<SaveSlotSummary, kSaveSlotCount> summaries;
  ASSERT_EQ(ReadSlotSummaries(dir.File("saves"), &summaries), SlotFileResult::kOk);
  for (int i = 0; i < saved; ++i) {
    SCOPED_TRACE(places[i].scene);
    const SaveSlotSummary& s = summaries[kQuickSaveFirstSlot + i];
    ASSERT_TRUE(s.used);
    EXPECT_EQ(s.flag50, places[i].picture);
  }

  // On the load screen's last page, the quick saves' slots show their pictures, each its own.
  g.Click(kMenuX, kMenuY);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SYSTEMMENU, sample_test::kMenuReady, "the menu"));
  g.Click(kMenuSaveX, kMenuLoadY);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SAVELOAD, sample_test::kSaveLoadReady, "the load screen"));
  g.Key("Left");
  ASSERT_TRUE(g.Run(10));
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SAVELOAD, sample_test::kSaveLoadReady, "the last page"));
  ASSERT_TRUE(g.RestPointer());
  g.Shot("cast-load-screen");
  const Picture shown = g.Frame();
  for (int a = 0; a < saved; ++a) {
    for (int b = a + 1; b < saved; ++b) {
      EXPECT_GT(shown.BlocksDiffer(SlotPictureX(a), SlotPictureY(a), SlotPictureX(b), SlotPictureY(b), 74, 74), 0.2)
          << "the slots saved at " << places[a].scene << " and " << places[b].scene << " show the same picture";
    }
  }
}

}  // namespace
