// Drives the sample game in-process through the headless player's session, the way a person
// plays it: click here, wait until the screen is there (in a bounded number of frames), look.
// Waits that run out fail the test with what was awaited and where the game stood.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/app/headless_player.h"
#include "engine/script/script_command.h"

class CMorvane;
class CDD9Texture;

namespace testing_support {
class TempDir;
}

namespace sample_test {

// The install folder the default build makes.
std::string GameFolder();

// A member of the sample game's data.fpk ("" when it cannot be read), the names of the scripts
// it holds, and the commands of one of them (a script that does not parse fails the test).
std::string DataMember(const std::string& name);
// A member of any archive of the sample game ("" when it cannot be read).
std::string ArchiveMember(const std::string& archive, const std::string& name);
std::vector<std::string> DataScriptNames();
std::vector<ScriptCommand> DataScript(const std::string& name);

// The decoded pixels of the KG picture a texture was made from, read once per picture; null for a
// texture not made from a KG picture or one that cannot be read again.
struct KgSheet {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
};
const KgSheet* SheetOf(const CDD9Texture& texture);

// Copies the sample game into `dir`'s "game" folder with the acts of `story` (the scenario text
// form) in place of the sample's own.
bool WriteSampleWithStory(const testing_support::TempDir& dir, const std::string& story, std::string* error);

// The same with a story whose new game opens with movie 0 of the table, and the movie archive
// replaced by one holding `movie` as ED.MPG (that entry's file).
bool WriteSampleWithMovie(const testing_support::TempDir& dir, const std::string& movie, std::string* error);

// Where the sample game's buttons are (centres, game coordinates).
namespace at {
inline constexpr int32_t kStartX = 566, kStartY = 327;          // title: new game
inline constexpr int32_t kLoadX = 591, kLoadY = 367;            // title: load
inline constexpr int32_t kContinueX = 541, kContinueY = 267;    // title: continue (once a save exists)
inline constexpr int32_t kExtrasX = 616, kExtrasY = 407;        // title: extras
inline constexpr int32_t kQuitX = 691, kQuitY = 527;            // title: quit; extras: back
inline constexpr int32_t kBackX = 737, kBackY = 573;            // back or cancel of the full screens
inline constexpr int32_t kYesX = 336, kYesY = 197;              // yes of a confirmation
inline constexpr int32_t kNoX = 464, kNoY = 197;                // no of a confirmation
inline constexpr int32_t kMenuX = 728, kMenuY = 510;            // message window: system menu
inline constexpr int32_t kConfigX = 728, kConfigY = 531;        // message window: configuration
inline constexpr int32_t kMenuSaveX = 400, kMenuSaveY = 163;    // system menu: save
inline constexpr int32_t kMenuLoadY = 199;                      // system menu: load
inline constexpr int32_t kMenuConfigY = 235;                    // system menu: configuration
inline constexpr int32_t kMenuTitleX = 400, kMenuTitleY = 271;  // system menu: back to the title
}  // namespace at

// Sub-states in which screens wait for input.
inline constexpr int32_t kTitleMenu = 110, kExtrasMenu = 210, kInitMenu = 310;
inline constexpr int32_t kMenuReady = 200, kConfirmReady = 500, kSaveLoadReady = 100, kConfigReady = 150;

// One presented frame.
struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB

  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Share of the pixels of the rectangle (all of the picture when empty) whose colour differs
  // from `other`'s by more than a little in some channel: 0..1.
  double Differs(const Picture& other, int32_t left = 0, int32_t top = 0, int32_t right = 0, int32_t bottom = 0) const;
  // Share of the pixels of the rectangle that are light (every channel 180 or more) in one
  // picture and not in the other: compares the shapes of light text whatever its tint.
  double LightDiffers(const Picture& other, int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  // Share of the pixels of a w x h block at (ax, ay) that differ from those of the block at (bx, by).
  double BlocksDiffer(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t w, int32_t h) const;
  // Mean of the red, green and blue channels over the rectangle.
  double Brightness(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
};

class GameDriver {
 public:
  // Saves go to `save_folder` (kept), or to a temporary folder removed at the end. The game is
  // the sample's build, or the one installed in `install_folder`.
  explicit GameDriver(const std::string& save_folder = "", const std::string& install_folder = "");
  ~GameDriver();

  CMorvane& App() const;
  headless_player::Session& session() { return session_; }
  int64_t frame() const { return session_.frame(); }
  int32_t Stage() const;
  int32_t SubState(int32_t stage) const;
  // "A/0/0" as the end line of `play` names it.
  std::string Scene() const;
  int32_t Flag(int32_t index) const;
  // Where the game stands, for failure messages.
  std::string Where() const;

  // Runs frames; false (and a test failure naming `what`) when the game quit first.
  bool Run(int frames);
  // Runs until `done` holds, at most `max_frames`; false with a test failure naming `what` otherwise.
  bool RunUntil(const std::function<bool()>& done, int max_frames, const std::string& what);
  // The waits of `morvane-tool play` input scripts, as the player itself tells them met.
  bool WaitFor(const headless_player::Wait& wait, int max_frames);
  bool RunUntilStage(int32_t stage, int max_frames);
  // The script stage waiting for the reader at a complete page.
  bool PageWaits() const;
  bool RunUntilPageWaits(int max_frames = 900);
  // A choice whose bars take clicks, timed or not.
  bool ChoiceWaits() const;
  bool RunUntilChoice(int max_frames = 120);
  // Reads on to the next choice and clicks its bar at `x`, `y`, until the choice has gone.
  bool AnswerTheNextChoice(int32_t x, int32_t y);
  // From the logo (or wherever the title is on its way) to the title's main menu, ready for clicks.
  bool RunToTitleMenu();
  // The game waits for the reader's click: a complete page, or the date change shown.
  bool WaitsForClick() const;
  // Clicks the page on whenever the game waits for the reader, until `done` holds; at most
  // `max_clicks` clicks, each awaited at most 1500 frames. A page that types is clicked complete,
  // as an impatient reader does.
  bool ReadUntil(const std::function<bool()>& done, int max_clicks, const std::string& what);

  bool InTitleMenu(int32_t menu) const;
  // Runs until the stage is `stage` in sub-state `sub_state` (at most 300 frames).
  bool RunUntilReady(int32_t stage, int32_t sub_state, const std::string& what);
  // From start-up to the first page of a new game.
  bool StartNewGame();
  // From start-up through the extras menu to the extra scenario's first frame.
  bool StartExtraScenario();
  // From a page: the system menu's "back to the title", answered yes, to the title's menu.
  bool BackToTitle();
  // Waits for the confirmation about to open and answers yes.
  bool AnswerYes(const std::string& question);
  // Puts the pointer where it points at nothing and lets hovered buttons fade back (30 frames),
  // so that no hover picture differs between two looks.
  bool RestPointer();
  // Runs frame by frame until `done`, at most `max_frames`, calling `look` after each frame and
  // clicking the page on whenever the game waits for the reader (an impatient one: a typing page
  // is clicked complete). False, with a test failure naming `what`, when `done` did not come.
  bool ReadEveryFrame(const std::function<void()>& look, const std::function<bool()>& done, int max_frames,
                      const std::string& what);

  void Click(int32_t x, int32_t y);
  void RightClick(int32_t x, int32_t y);
  void Move(int32_t x, int32_t y);
  void Key(const char* name);
  // Clicks and runs a few frames for the click to land.
  bool ClickAndSettle(int32_t x, int32_t y, int frames = 4);

  Picture Frame() const;
  // Writes the presented frame as NAME.png into $MORVANE_TEST_SHOTS when that is set (to look
  // at a run by eye); nothing otherwise.
  void Shot(const std::string& name) const;
  // Message boxes shown so far (engine code page).
  std::vector<std::string> Boxes() const { return session_.Boxes(); }

 private:
  void Pointer(headless_player::InputEvent::Kind kind, int32_t x, int32_t y);

  headless_player::Session session_;
  bool started_ = false;
};

// From start-up to a page of the first scene with more than one page in the history (the backlog
// opens then).
bool OpenThirdPage(GameDriver& g);

// A way through the story from a new game: the answers of the first morning's two choices and the
// place taken on the map, to the ending's scene.
struct Way {
  const char* name;
  int32_t first_answer_y;   // the morning's choice: 165 up at once, 223 sleep on
  int32_t second_answer_y;  // the hill's timed choice: 165 the river, 223 school
  int32_t map_x, map_y;     // the destination on the map
  const char* ending;       // its scene
};
namespace ways {
inline constexpr Way kUpRiverRiverAtNight = {"up, river, the river at night", 165, 165, 704, 244, "B/3/40"};
inline constexpr Way kAsleepSchoolHome = {"asleep, school, home", 223, 223, 153, 453, "B/3/10"};
inline constexpr Way kUpSchoolRooftop = {"up, school, the rooftop", 165, 223, 547, 365, "B/3/20"};
inline constexpr Way kAsleepRiverRooftop = {"asleep, river, the rooftop", 223, 165, 547, 365, "B/3/20"};
}  // namespace ways

// Reads on until `done` holds; false (with a test failure naming `what`) when it did not.
using ReadOn = std::function<bool(const std::function<bool()>& done, const char* what)>;
// The `what` of PlayWay's last read, to the end of the ending's scene.
inline constexpr const char* kTheEndingsEnd = "the ending's end";
// Plays `way` from start-up to the end of its ending's scene, reading with `read` up to each
// choice, the map and the ending's end; `decide` (optional) runs where an answer or the
// destination is about to be clicked. False, with a test failure, when a step did not come.
bool PlayWay(GameDriver& g, const Way& way, const ReadOn& read, const std::function<void()>& decide = {});

// A screen entered and left: how, its stage, and where it must differ from what it covers.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // all zero: the whole screen
};

struct Input {
  enum Kind { kClick, kRightClick, kKey } kind = kClick;
  int32_t x = 0, y = 0;
  const char* key = nullptr;
};

inline Input Click(int32_t x, int32_t y) {
  return {Input::kClick, x, y, nullptr};
}
inline Input RightClick() {
  return {Input::kRightClick, 400, 300, nullptr};
}
inline Input Key(const char* name) {
  return {Input::kKey, 0, 0, name};
}

struct Visit {
  const char* name;
  Input enter;
  int32_t stage;      // the screen's stage
  int32_t sub_state;  // -1: any; else the sub-state it waits in
  Rect shows;         // where it must differ from what it covers
  Input leave;
};

// Enters a screen from one that waits for input (`ready`), checks that it shows, leaves it and
// checks that the screen it came from is back as it was.
void VisitScreen(GameDriver& g, const Visit& v, const std::function<bool()>& ready);

// The game runs once a process: a run that records frames (every run after a test's first) goes
// to a child, which writes what `play` returns to `file`; Take waits for the child and reads it
// back. The parent may play a run of its own meanwhile.
pid_t StartInChild(const std::function<std::string()>& play, const std::string& file);
// The child's bytes; false when it failed or wrote nothing.
bool TakeFromChild(pid_t child, const std::string& file, std::string* bytes);

template <class Record>
class ChildRun {
  static_assert(std::is_trivially_copyable_v<Record>);

 public:
  ChildRun(const std::function<std::vector<Record>()>& play, std::string file) : file_(std::move(file)) {
    child_ = StartInChild(
        [&play] {
          const std::vector<Record> records = play();
          return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(Record));
        },
        file_);
  }
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;
  ~ChildRun() { Take(); }

  // The child's records; empty when it failed or recorded none.
  std::vector<Record> Take() {
    std::string bytes;
    const bool ok = child_ != -1 && TakeFromChild(child_, file_, &bytes);
    child_ = -1;
    if (!ok) return {};
    std::vector<Record> records(bytes.size() / sizeof(Record));
    std::memcpy(records.data(), bytes.data(), records.size() * sizeof(Record));
    return records;
  }

 private:
  std::string file_;
  pid_t child_ = -1;
};

// `morvane-tool save dump FILE`: the output, with `ok` telling whether it succeeded.
std::string SaveDump(const std::string& file, bool* ok);
// The value of a "NAME VALUE" line of a dump (the first word after NAME), "" when absent.
std::string DumpValue(const std::string& dump, const std::string& name);

}  // namespace sample_test
