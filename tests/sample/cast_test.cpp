// The sample game's pictures follow its text: a named character who speaks stands on the stage
// (also in the recollection's replay), every page stands who its text puts there (the table
// sample/stage.txt), and a save shows a picture of where it was made.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/character_slot.h"
#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/data/persistent_cells.h"
#include "engine/data/save_slots.h"
#include "engine/render/character_layer.h"
#include "engine/render/graphics_objects.h"
#include "engine/script/script.h"
#include "engine/script/script_command.h"
#include "engine/script/script_state.h"
#include "platform/system/codepage.h"
#include "tests/sample/game_driver.h"
#include "tests/support/build_dirs.h"
#include "tests/support/temp_dir.h"

namespace {

using sample_test::GameDriver;
using sample_test::Picture;
using testing_support::TempDir;

using namespace sample_test::at;
using sample_test::kExtrasMenu;

constexpr int32_t kMina = 2, kSora = 4;  // speakers (lines of charaid.tbl)

// The standing pictures of each speaker (bmp.tbl), and ミナ's close-up (103), a picture cut-in.
bool ShowsSpeaker(int32_t picture, int32_t speaker) {
  return speaker == kMina ? picture == 100 || picture == 101 || picture == 103 : picture == 102;
}

// The table kept with the sample (sample/stage.txt): who stands on each page as its text has it.
// "cast NAME PICTURE..." gives each character's standing pictures; a page's row is its scene, its
// number among the scene's pages (from 1), who stands ("-": no one, else names joined by ",") and
// its first line as the window shows it, tab-separated.
struct StageTable {
  std::map<int32_t, std::string> cast;                        // picture id -> character
  std::map<std::string, std::pair<int32_t, int32_t>> faces;   // character -> first and last row of its face
  std::map<std::string, std::pair<int32_t, int32_t>> plates;  // character -> first and last row of its name plate
  struct Row {
    std::set<std::string> who;
    std::string line;
  };
  std::map<std::pair<std::string, int>, Row> pages;  // (scene, page) -> row
};

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at)) parts.push_back(part);
  return parts;
}

const StageTable& TheStageTable() {
  static const StageTable table = [] {
    StageTable t;
    std::ifstream in(std::string(testing_support::SourceDir()) + "/sample/stage.txt");
    EXPECT_TRUE(in.good()) << "sample/stage.txt cannot be read";
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      if (line.rfind("cast ", 0) == 0) {
        const std::vector<std::string> words = Split(line.substr(5), ' ');
        for (size_t i = 1; i < words.size(); ++i) t.cast[std::stoi(words[i])] = words[0];
        continue;
      }
      if (line.rfind("face ", 0) == 0 || line.rfind("plate ", 0) == 0) {
        const bool face = line[0] == 'f';
        const std::vector<std::string> words = Split(line.substr(face ? 5 : 6), ' ');
        if (words.size() == 3) {
          (face ? t.faces : t.plates)[words[0]] = {std::stoi(words[1]), std::stoi(words[2])};
        } else {
          ADD_FAILURE() << "stage.txt: not a face or a plate: " << line;
        }
        continue;
      }
      const std::vector<std::string> columns = Split(line, '\t');
      if (columns.size() != 4) {
        ADD_FAILURE() << "stage.txt: not a row: " << line;
        continue;
      }
      StageTable::Row row;
      if (columns[2] != "-") {
        for (const std::string& name : Split(columns[2], ',')) row.who.insert(name);
      }
      row.line = columns[3];
      EXPECT_TRUE(t.pages.insert({{columns[0], std::stoi(columns[1])}, row}).second) << "stage.txt: twice: " << line;
    }
    return t;
  }();
  return table;
}

// The calendar kept with the sample (sample/calendar.txt): the month, day, time of day and place
// each scene's text has, for the scenes that show the calendar.
struct Day {
  int32_t month = 0, day = 0, time = 0, place = 0;
  bool operator==(const Day&) const = default;
};

std::string DayText(const Day& d) {
  return std::to_string(d.month) + "/" + std::to_string(d.day) + ", time " + std::to_string(d.time) + ", place " +
         std::to_string(d.place);
}

const std::map<std::string, Day>& TheCalendarTable() {
  static const std::map<std::string, Day> table = [] {
    std::map<std::string, Day> t;
    std::ifstream in(std::string(testing_support::SourceDir()) + "/sample/calendar.txt");
    EXPECT_TRUE(in.good()) << "sample/calendar.txt cannot be read";
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const std::vector<std::string> columns = Split(line, '\t');
      Day d;
      if (columns.size() != 4 || std::sscanf(columns[1].c_str(), "%d/%d", &d.month, &d.day) != 2) {
        ADD_FAILURE() << "calendar.txt: not a row: " << line;
        continue;
      }
      d.time = std::stoi(columns[2]);
      d.place = std::stoi(columns[3]);
      EXPECT_TRUE(t.insert({columns[0], d}).second) << "calendar.txt: twice: " << line;
    }
    return t;
  }();
  return table;
}

// Whether a position code puts a standing character on the screen (neither beside it nor above
// or below it); codes of 100 or more take the place from flags and count as on it.
bool OnScreen(int32_t position) {
  if (position >= 100) return true;
  const int32_t across = position % 10, down = position / 10;
  return across != 3 && across != 4 && down != 1 && down != 2;
}

// A character stands when it is on the screen and neither falls out of the picture nor moves off
// the screen.
bool Stands(const CharacterSlot& slot) {
  return OnScreen(slot.position) && slot.motion_kind != kMotionCollapse &&
         (slot.target_position == -1 || OnScreen(slot.target_position));
}

std::string Names(const std::set<std::string>& who) {
  if (who.empty()) return "no one";
  std::string out;
  for (const std::string& name : who) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// The sample's commands of one script of data.fpk, by the script's name.
const std::vector<ScriptCommand>& Commands(const std::string& name) {
  static std::map<std::string, std::vector<ScriptCommand>> scripts;
  auto found = scripts.find(name);
  if (found != scripts.end()) return found->second;
  return scripts[name] = sample_test::DataScript(name);
}

// Looks at every page once as it waits for the reader (and at a choice's question while its bars
// wait): a page of ミナ or ソラ has that character in a character slot, and the characters
// standing on the screen are those the stage table gives the page. `spoken` counts the pages
// looked at by speaker.
class CastWatch {
 public:
  explicit CastWatch(GameDriver& g) : g_(g) {}

  // `done`, looking at the frame and the page first; for ReadUntil and RunUntil.
  std::function<bool()> Until(std::function<bool()> done) {
    return [this, done = std::move(done)] {
      LookAtTheWindow();
      Look();
      return done();
    };
  }

  // The page-end mark says "read on": it never stands for long in a shown window without a line of
  // text, as while a scene's picture comes in before its first page.
  void LookAtTheWindow() {
    constexpr int kLongest = 6;  // frames: a scene's set-up and first commands
    const MessageWindow& window = g_.App().Scenario().message_window;
    bool empty = true;
    for (const CQVString& l : window.line) empty = empty && l.IsEmpty();
    if (!(window.visible && window.page_complete && empty && g_.App().Handoff().Switches().message_window &&
          g_.Stage() == GAMESTAGE_SCRIPT)) {
      empty_window_frames_ = 0;
      return;
    }
    if (++empty_window_frames_ == kLongest + 1) {
      std::string scene = g_.Scene();
      std::replace(scene.begin(), scene.end(), '/', '-');
      g_.Shot("cast-empty-window-" + scene);
      ADD_FAILURE() << "the page-end mark stands in an empty message window for more than " << kLongest << " frames ("
                    << g_.Where() << ")";
    }
  }

  void Look() {
    const bool map = g_.Stage() == GAMESTAGE_MAP && g_.SubState(GAMESTAGE_MAP) == 100;
    if (!g_.PageWaits() && !g_.ChoiceWaits() && !map) return;
    const CScript& script = g_.App().Scenario().script;
    const ScriptCommand* page = script.GetCommand();
    if (page == nullptr) return;
    // A question's page is the scene's last one before its answers.
    const int32_t at = script.GetPosition() - 1;
    const int number = PageNumber(at);
    if (number == 0 || !looked_.insert({g_.Scene(), number}).second) return;
    ++pages;
    LookAtTheStage(number);
    if (page->opcode != SC_MES) return;
    const int32_t speaker = page->a1;
    if (speaker != kMina && speaker != kSora) return;
    ++spoken[speaker];
    bool stands = false;
    for (int32_t id : g_.App().Stages().stage_record.character_ids) stands = stands || ShowsSpeaker(id, speaker);
    // A close-up resting over the scene shows the speaker in place of her standing picture.
    stands = stands || ShowsSpeaker(g_.App().Stages().stage_record.shown_cg, speaker);
    EXPECT_TRUE(stands) << (speaker == kMina ? "ミナ" : "ソラ") << " speaks off stage in " << g_.Scene()
                        << " at command " << at;
  }

  std::map<int32_t, int> spoken;
  int pages = 0;  // pages (and questions) looked at

 private:
  // The number among its scene's pages of the page shown at command `at`.
  int PageNumber(int32_t at) const {
    const std::vector<ScriptCommand>& commands = Commands(g_.App().Scenario().script.GetLoadedScriptName().GetString());
    int number = 0;
    for (int32_t i = 0; i <= at && i < static_cast<int32_t>(commands.size()); ++i)
      number += commands[i].opcode == SC_MES;
    return number;
  }

  void LookAtTheStage(int number) {
    const StageTable& table = TheStageTable();
    const std::string line = plat::Cp932ToUtf8Lenient(g_.App().Scenario().message_window.line[0].GetString());
    const auto row = table.pages.find({g_.Scene(), number});
    if (row == table.pages.end()) {
      ADD_FAILURE() << "stage.txt has no row for " << g_.Scene() << " page " << number << " (" << line << ")";
      return;
    }
    EXPECT_EQ(row->second.line, line) << g_.Scene() << " page " << number << " is not the page stage.txt names";
    // A story read in order tells each thing once: a page met again on the same route says what
    // the reader has just been told as if it happened anew.
    const std::string here = g_.Scene() + " page " + std::to_string(number);
    const auto [before, first] = read_.insert({line, here});
    EXPECT_TRUE(first) << "「" << line << "」 on " << here << " was read before on this route, on " << before->second;
    std::set<std::string> stands;
    for (const CharacterSlot& slot : g_.App().Scene().character_slots) {
      const auto who = table.cast.find(slot.picture);
      if (slot.used && who != table.cast.end() && Stands(slot)) stands.insert(who->second);
    }
    EXPECT_TRUE(stands == row->second.who)
        << "on " << g_.Scene() << " page " << number << " 「" << line << "」 " << Names(stands)
        << " stands, the text has " << Names(row->second.who) << " (" << g_.Where() << ")";
    LookAtTheFaces(number, line);
    LookAtTheCalendar(number, line);
  }

  // The calendar of a page tells the day, the time and the place its scene's text has: a day
  // changes between scenes that the text puts on different days, never inside one morning.
  void LookAtTheCalendar(int number, const std::string& line) {
    // A replay from the gallery starts a new game: the calendar is the replayed scene's own.
    if (g_.App().Scenario().script_state.replay) return;
    const auto& table = TheCalendarTable();
    const auto row = table.find(g_.Scene());
    const bool shown = g_.Flag(20) != 0 && g_.Flag(23) != 0;
    const std::string here = g_.Scene() + " page " + std::to_string(number) + " 「" + line + "」";
    if (row == table.end()) {
      EXPECT_FALSE(shown) << "on " << here << " the calendar shows, and calendar.txt has no row for the scene";
      return;
    }
    EXPECT_TRUE(shown) << "on " << here << " the calendar is not shown";
    const Day day{g_.Flag(21), g_.Flag(22), g_.Flag(25), g_.Flag(24)};
    EXPECT_EQ(day, row->second) << "on " << here << " the calendar shows " << DayText(day) << ", the text has "
                                << DayText(row->second);
  }

  // A character who stands shows its whole face and its name plate between the top of the screen
  // and the message window's top, where the character comes to rest: a face sunk behind the window
  // is not seen, a plate there lies on the page's text.
  void LookAtTheFaces(int number, const std::string& line) {
    const StageTable& table = TheStageTable();
    const MessageWindow& window = g_.App().Scenario().message_window;
    if (!window.visible) return;
    for (int s = 0; s < 3; ++s) {
      const CharacterSlot& slot = g_.App().Scene().character_slots[s];
      const auto who = table.cast.find(slot.picture);
      if (!slot.used || who == table.cast.end() || !Stands(slot)) continue;
      const CharacterSlot& drawn = g_.App().Handoff().render_character_slots[s];
      char name[sizeof drawn.name + 1] = {};
      std::memcpy(name, drawn.name, sizeof drawn.name);
      CDD9Texture* picture = g_.App().Graphics().kg_manager.Get(CQVString(name));
      ASSERT_NE(picture, nullptr) << name;
      const int32_t at = slot.target_position != -1 ? slot.target_position : slot.position;
      const int32_t top = GetCharacterY(at, picture->GetHeight(), g_.Flag(at + 1));
      for (const auto& [part, rows] : {std::pair{"face", &table.faces}, std::pair{"name plate", &table.plates}}) {
        const auto found = rows->find(who->second);
        if (found == rows->end()) {
          ADD_FAILURE() << "stage.txt gives no " << part << " for " << who->second;
          continue;
        }
        const int32_t first = top + found->second.first, last = top + found->second.second;
        EXPECT_TRUE(first >= 0 && last <= window.y)
            << "on " << g_.Scene() << " page " << number << " 「" << line << "」 " << who->second << "'s " << part
            << ", rows " << first << ".." << last << ", is not above the message window's top at " << window.y
            << " (position " << at << ", " << g_.Where() << ")";
      }
    }
  }

  GameDriver& g_;
  int empty_window_frames_ = 0;
  std::set<std::pair<std::string, int32_t>> looked_;
  std::map<std::string, std::string> read_;  // the first line of each page read, and where
};

// Plays a way to its ending's last page, looking at every page and question on the way.
void PlayLookingAtTheCast(const sample_test::Way& way) {
  SCOPED_TRACE(way.name);
  GameDriver g;
  CastWatch cast(g);
  ASSERT_TRUE(sample_test::PlayWay(
      g, way,
      [&](const std::function<bool()>& done, const char* what) { return g.ReadUntil(cast.Until(done), 20, what); },
      [&] { cast.Look(); }));
  EXPECT_GT(cast.spoken[kMina], 3);
  EXPECT_GT(cast.spoken[kSora], 0);
}

// Between them the routes pass every scene of acts A and B, and the river both after the street
// and after the hurried street.
TEST(SampleRoute, OnTheWayUpTheRiverAndTheRiverAtNightEveryoneWhoSpeaksStands) {
  PlayLookingAtTheCast(sample_test::ways::kUpRiverRiverAtNight);
}

TEST(SampleRoute, OnTheWayAsleepSchoolAndHomeEveryoneWhoSpeaksStands) {
  PlayLookingAtTheCast(sample_test::ways::kAsleepSchoolHome);
}

TEST(SampleRoute, OnTheWayUpSchoolAndTheRooftopEveryoneWhoSpeaksStands) {
  PlayLookingAtTheCast(sample_test::ways::kUpSchoolRooftop);
}

TEST(SampleRoute, OnTheWayAsleepTheRiverAndTheRooftopEveryoneWhoSpeaksStands) {
  PlayLookingAtTheCast(sample_test::ways::kAsleepRiverRooftop);
}

// The extra scenario from the extras menu to the title, every page looked at.
TEST(SampleRoute, InTheExtraScenarioEveryoneWhoSpeaksStands) {
  GameDriver g;
  CastWatch cast(g);
  ASSERT_TRUE(g.StartExtraScenario());
  ASSERT_TRUE(g.ReadUntil(cast.Until([&] { return g.Stage() == GAMESTAGE_LOGO; }), 20, "the logo after it"));
  EXPECT_GT(cast.spoken[kSora], 0);
}

// The table has a row for every page of every scene of the sample, and none for a page that is not.
TEST(SampleRoute, TheStageTableHasARowForEveryPage) {
  std::set<std::pair<std::string, int>> pages;
  for (const std::string& name : sample_test::DataScriptNames()) {
    int scene = 0, jump = 0;
    char act = 0;
    if (std::sscanf(name.c_str(), "%c%4d_%2d.spt", &act, &scene, &jump) != 3 ||
        name.find(".spt") == std::string::npos) {
      continue;
    }
    const std::string where = std::string(1, act) + "/" + std::to_string(scene) + "/" + std::to_string(jump);
    int number = 0;
    for (const ScriptCommand& c : Commands(name)) {
      if (c.opcode == SC_MES) pages.insert({where, ++number});
    }
  }
  ASSERT_GT(pages.size(), 20u);
  std::set<std::pair<std::string, int>> rows;
  for (const auto& [page, row] : TheStageTable().pages) rows.insert(page);
  for (const auto& page : pages)
    EXPECT_TRUE(rows.count(page)) << "no row for " << page.first << " page " << page.second;
  for (const auto& row : rows)
    EXPECT_TRUE(pages.count(row)) << "a row for " << row.first << " page " << row.second << ", which no script has";
}

// The recollection replays the river of petals as it was played: ミナ speaks in her close-up, as
// in the story, though nothing of the scenes before it runs in a replay; no star overlay runs over
// it (the close-up's picture carries its own sparkles).
TEST(SampleRoute, TheRecollectionsRiverShowsMinasCloseUpAsTheStoryDoes) {
  GameDriver g;
  ASSERT_TRUE(g.StartNewGame());
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(g.AnswerTheNextChoice(400, 165));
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
  EXPECT_EQ(g.App().Stages().stage_record.shown_cg, 103) << "ミナ's close-up";
  EXPECT_FALSE(g.App().IsStarsRunning()) << "stars over her close-up and the text";
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_REMINISCENCE; }, 10, "the gallery after the replay"));
}

// ミナ's picture cut-in by the river is seen: while it comes in and where it rests, where her
// standing picture stood (she steps out of the picture for it), the frame differs from the same
// stage drawn without it over much of the place the picture covers, not only in a few pixels
// (once, it matched her standing picture but for her mouth).
TEST(SampleRoute, MinasPictureCutInByTheRiverShowsOverHerStandingPicture) {
  GameDriver g;
  ASSERT_TRUE(g.StartNewGame());
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(g.AnswerTheNextChoice(400, 165));
  ASSERT_TRUE(g.ReadUntil([&] { return g.Scene() == "A/5/0" && g.PageWaits(); }, 20, "the river"));
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_CUTIN; }, 3, "the picture cut-in"));
  // The middle of the picture's place over ミナ, who stands at the screen's middle.
  constexpr int32_t kLeft = 260, kTop = 40, kRight = 540, kBottom = 360;
  const auto with_and_without = [&](const std::string& when) {
    const Picture shown = g.Frame();
    g.Shot("cast-mina-cut-in-" + when);
    g.App().SetDrawCutIn(false);
    ASSERT_TRUE(g.Run(1));
    const Picture bare = g.Frame();
    g.App().SetDrawCutIn(true);
    EXPECT_GT(shown.Differs(bare, kLeft, kTop, kRight, kBottom), 0.3)
        << when << ": the cut-in barely changes the stage it is drawn over";
  };
  ASSERT_TRUE(g.Run(24));  // most of its 30 frames of fading in
  with_and_without("coming in");
  ASSERT_TRUE(g.RunUntilPageWaits());
  ASSERT_TRUE(g.Run(10));
  with_and_without("at rest");
}

// With every scene seen, each place of the recollection replays its scene as the text has it, page
// by page, and the gallery comes back where it was; nothing shows a message box.
TEST(SampleRoute, EveryPlaceOfTheRecollectionReplaysAndComesBack) {
  GameDriver g;
  ASSERT_TRUE(g.RunToTitleMenu());
  const int32_t scenes[5] = {10, 6, 4, 3, 1};  // the recollection's catalogue
  for (int32_t category = 0; category < 5; ++category) {
    for (int32_t scene = 0; scene < scenes[category]; ++scene) {
      g.App().Scenario().persistent_cells.Set(PersistentCells::kEndingBase + 100 + 10 * category + scene, 1);
    }
  }
  g.Click(kExtrasX, kExtrasY);
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(kExtrasMenu); }, 120, "the extras menu"));
  ASSERT_TRUE(g.Run(10));
  g.Click(591, 367);
  const auto gallery = [&] { return g.Stage() == GAMESTAGE_REMINISCENCE && g.SubState(GAMESTAGE_REMINISCENCE) == 100; };
  ASSERT_TRUE(g.RunUntil(gallery, 300, "the recollection gallery"));
  for (int32_t category = 0; category < 5; ++category) {
    for (int32_t scene = 0; scene < scenes[category]; ++scene) {
      const std::string which = "category " + std::to_string(category) + " place " + std::to_string(scene);
      SCOPED_TRACE(which);
      const int32_t place = scene % 4;
      g.Click(54 + 97 * place, 509);
      ASSERT_TRUE(g.RunUntil([&] { return g.Stage() != GAMESTAGE_REMINISCENCE; }, 120, "the replay of " + which));
      CastWatch cast(g);
      ASSERT_TRUE(g.ReadUntil(cast.Until(gallery), 40, "the gallery after the replay of " + which));
      EXPECT_GT(cast.pages, 0) << which << " replayed no page";
      // On to the next place: the next page's, or the next category's first (its "next" button).
      if (place == 3 || scene == scenes[category] - 1) {
        g.Click(293, 572);
        ASSERT_TRUE(g.Run(10));
        ASSERT_TRUE(g.RunUntil(gallery, 300, "the recollection's next page"));
      }
    }
  }
  EXPECT_TRUE(g.Boxes().empty()) << g.Boxes().front();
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
    ASSERT_TRUE(g.AnswerTheNextChoice(400, 165));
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
