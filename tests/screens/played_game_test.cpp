// The real program as a player meets it: `morvane` started on the small game under an X server of
// its own, driven by mouse alone and by keyboard alone through logo, title, new game, quick save,
// quick load and quit, watched through the screen and the save file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>

#include "engine/data/save_slots.h"
#include "engine/sound/sound_tables.h"
#include "platform/video/movie_encoder.h"
#include "tests/screens/game_fixture.h"
#include "tests/support/command_run.h"
#include "tests/support/game_process.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/sanitizers.h"
#include "tests/support/scenario_data.h"
#include "tests/support/virtual_display.h"
#include "tests/support/watched_run.h"
#include "tests/support/x_client.h"
#include "tests/support/x_display.h"

namespace screens_test {
namespace {

using testing_support::FrameHarness;
using testing_support::GameProcess;
using testing_support::kSanitized;
using testing_support::VirtualDisplay;

std::string Tone() {
  return testing_support::MakeOggTone(22050, 1, 2205, 440.0);
}

// Every voice the logo and the system messages can speak, a system sound for each table entry
// the screens play, and the title music: a box about a missing sound would stop the program.
void WriteSounds(FrameHarness& h) {
  std::map<int32_t, std::set<int32_t>> voices;
  for (const SystemVoiceRow& row : kSystemVoices) {
    for (int32_t v : row.voices) {
      if (v != -1) voices[row.character].insert(v);
    }
  }
  for (int32_t c : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
    for (int32_t v : {9000, 9010, 9020, 9030, 9040, 9050}) voices[c].insert(v);
  }
  const std::string tone = Tone();
  for (const auto& [character, numbers] : voices) {
    std::vector<fpk::MemberInput> members;
    for (int32_t v : numbers) {
      char name[16];
      std::snprintf(name, sizeof name, "%04d.ogg", v);
      members.push_back({name, tone, fpk::Packing::kStored});
    }
    char archive[16];
    std::snprintf(archive, sizeof archive, "CV%02d.FPK", character);
    h.WriteInstallFile(archive, testing_support::ArchiveBytes(members));
  }
  h.WriteInstallFile("se.fpk", testing_support::ArchiveBytes({{"SE.OGG", tone, fpk::Packing::kStored}}));
  h.WriteInstallFile("bgm.fpk", testing_support::ArchiveBytes({{"TRACK.OGG", tone, fpk::Packing::kStored}}));
}

std::vector<fpk::MemberInput> SoundTables() {
  std::string se, bgm;
  for (int i = 0; i < 240; ++i) se += "SE.OGG\r\n";
  for (int i = 0; i < 20; ++i) bgm += "TRACK.OGG\r\n";
  return {{"se.tbl", se, fpk::Packing::kAuto}, {"bgm.tbl", bgm, fpk::Packing::kAuto}};
}

// A person's patience with a screen that does not answer: an action is tried again after this.
constexpr int kRetrySeconds = 2;

// A point of the system menu's panel, and its colour once it has unrolled and faded in: the
// panel is cut from the message window's picture sheet, one colour in this data set.
constexpr Point kMenuPanelPoint = {400, 330};
constexpr uint32_t kMenuPanel = 0xFF802020u;

// A point of the window.
struct WindowPoint {
  int32_t x, y;
  bool operator==(const WindowPoint&) const = default;
};

class PlayedGame : public ::testing::Test {
 protected:
  void SetUp() override { Launch(); }
  // Starts the game on the small data set (`scene` for its scene, `movies` in "movie.fpk" and its
  // table), with the sound going to SDL's `audio_driver`.
  void Launch(const std::string& scene = "", const std::vector<fpk::MemberInput>& movies = {},
              const std::string& audio_driver = "dummy") {
    if (!VirtualDisplay::Available() || !VirtualDisplay::HaveXdotool()) {
      GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/deps.sh installs them)";
    }
    display_ = std::make_unique<VirtualDisplay>(h_.Root());
    ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
    std::vector<fpk::MemberInput> data = SoundTables();
    if (!movies.empty()) {
      std::string table;
      for (const fpk::MemberInput& m : movies) table += m.name + "\r\n";
      data.push_back({"movie.tbl", table, fpk::Packing::kAuto});
      h_.WriteInstallFile("movie.fpk", testing_support::ArchiveBytes(movies));
    }
    WriteGameData(h_, data, scene);
    WriteSounds(h_);
    h_.RegisterInstall(h_.InstallFolder());
    ::setenv("DISPLAY", display_->name().c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", audio_driver.c_str(), 1);
    ::setenv("SDL_DISKAUDIOFILE", (h_.Root() + "/sound.raw").c_str(), 1);
    game_ = std::make_unique<GameProcess>(h_.StartFolder(), h_.Root() + "/morvane.log");
    game_->DrawsOn(display_->pid());
    ASSERT_TRUE(game_->started());
    // The window, focused: without a window manager keys go nowhere else; and where its picture
    // lies on the screen.
    const std::string geometry = h_.Root() + "/geometry.txt";
    const std::string find = "$(xdotool search --onlyvisible --name 'Version: 1.0.0.0' | head -n 1)";
    bool found = false;
    for (int i = 0; i < 100 && !found; ++i) {
      Sleep(100);
      found = Run("sh -c \"xdotool windowfocus --sync " + find + " && xdotool getwindowgeometry --shell " + find +
                  " > '" + geometry + "'\"");
    }
    ASSERT_TRUE(game_->Running()) << "morvane ended at once: " << game_->ErrorOutput();
    ASSERT_TRUE(found);
    FILE* f = std::fopen(geometry.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[64];
    while (std::fgets(line, sizeof line, f) != nullptr) {
      std::sscanf(line, "X=%d", &origin_x_);
      std::sscanf(line, "Y=%d", &origin_y_);
    }
    std::fclose(f);
  }

 public:
  bool Run(const std::string& command) { return display_->Run(command); }
  static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  // Polls `done` every 50 ms, for at most `seconds` of the game's own time once it runs (a busy
  // machine that keeps it from the processors stretches what it shows, it does not hang it).
  bool Within(int seconds, const std::function<bool()>& done) {
    std::optional<testing_support::OwnClock> own;
    if (game_ != nullptr && game_->Running()) own.emplace(game_->Clock());
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      if (done()) return true;
      const double gone =
          own ? own->Seconds() : std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (gone >= seconds) return false;
      Sleep(50);
    }
  }
  // Does `action` until `done` holds, giving each try a moment to show; fails naming `what` it
  // waited for.
  bool Retrying(const std::function<void()>& action, const std::function<bool()>& done, const char* what,
                int tries = 10) {
    for (int i = 0; i < tries; ++i) {
      action();
      if (Within(kRetrySeconds, done)) return true;
    }
    ADD_FAILURE() << "waited in vain for " << what << " (" << tries
                  << " tries); the program said: " << game_->ErrorOutput();
    return false;
  }
  bool Shows(Point p, uint32_t colour) { return Pixel(p.x, p.y) == colour; }
  // The system menu's panel, in place and opaque (it fades in as it unrolls).
  bool MenuShown() { return Shows(kMenuPanelPoint, kMenuPanel); }
  // The pointer's place in the window; (-1, -1) when the server cannot tell.
  WindowPoint Pointer() {
    const testing_support::CommandResult r =
        testing_support::RunCommand("DISPLAY=" + display_->name() + " xdotool getmouselocation --shell", false);
    WindowPoint p{-1, -1};
    int x = 0, y = 0;
    if (r.status == 0 && std::sscanf(r.output.c_str(), "X=%d\nY=%d", &x, &y) == 2) {
      p = {x - origin_x_, y - origin_y_};
    }
    return p;
  }
  // Presses `key` (again when the program let it pass) until the pointer moves.
  bool KeyMovingThePointer(const char* key) {
    const WindowPoint before = Pointer();
    for (int i = 0; i < 5; ++i) {
      Key(key);
      if (Within(kRetrySeconds, [&] { return !(Pointer() == before); })) return true;
    }
    ADD_FAILURE() << key << " never moved the pointer from " << before.x << ", " << before.y;
    return false;
  }
  // Held as a person holds a key or a button, over several frames.
  void Key(const char* key) {
    Run(std::string("xdotool keydown ") + key);
    Sleep(120);
    Run(std::string("xdotool keyup ") + key);
    Sleep(120);
  }
  // Not `mousemove --sync`: it waits for the pointer to leave where it was, for ever when the
  // game warps it back there meanwhile. The move is asked again until the pointer is there.
  void Click(int32_t x, int32_t y) {
    const std::string move = "xdotool mousemove " + std::to_string(origin_x_ + x) + " " + std::to_string(origin_y_ + y);
    bool there = false;
    for (int i = 0; i < 5 && !there; ++i) {
      Run(move);
      there = Within(kRetrySeconds, [&] { return Pointer() == WindowPoint{x, y}; });
    }
    EXPECT_TRUE(there) << "the pointer never came to " << x << ", " << y;
    Sleep(120);
    Run("xdotool mousedown 1");
    Sleep(120);
    Run("xdotool mouseup 1");
    Sleep(120);
  }
  // What a person does faster than the game draws a frame: xdotool's `actions` all done while the
  // game stands between two frames, so that its next frame finds them all at once.
  void BetweenFrames(const std::string& actions) {
    ASSERT_TRUE(game_->Suspend());
    Run("xdotool " + actions);
    // A round trip to the server: by its answer the server has handed every event over.
    Pointer();
    game_->Resume();
  }
  std::string At(Point p) const { return std::to_string(origin_x_ + p.x) + " " + std::to_string(origin_y_ + p.y); }
  // The screen's colour at (x, y) of the window, 0xFFRRGGBB; 0 when the screen cannot be read.
  uint32_t Pixel(int32_t x, int32_t y) {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (!testing_support::CaptureScreen(display_->name(), &w, &h, &pixels)) return 0;
    x += origin_x_;
    y += origin_y_;
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return pixels[static_cast<size_t>(y) * w + x];
  }
  // Waits (at most `seconds`) until the screen shows `colour` at (x, y).
  bool UntilPixel(int32_t x, int32_t y, uint32_t colour, int seconds = 15) {
    if (Within(seconds, [&] { return Pixel(x, y) == colour; })) return true;
    ADD_FAILURE() << "the screen shows " << std::hex << Pixel(x, y) << " at " << std::dec << x << ", " << y
                  << " (window at " << origin_x_ << ", " << origin_y_
                  << "); the program said: " << game_->ErrorOutput();
    return false;
  }

  // The quick-save slots in the save file, or none.
  std::set<int32_t> SavedSlots() {
    std::set<int32_t> slots;
    for (const auto& e : std::filesystem::recursive_directory_iterator(h_.Root())) {
      if (e.path().filename() != kSaveFileName) continue;
      std::array<SaveSlotSummary, kSaveSlotCount> summaries;
      if (ReadSlotSummaries(e.path().parent_path().string(), &summaries) != SlotFileResult::kOk) continue;
      for (int32_t s = 0; s < kSaveSlotCount; ++s) {
        if (summaries[s].used) slots.insert(s);
      }
    }
    return slots;
  }
  bool UntilSaved(int32_t slot) {
    return Within(10, [&] { return SavedSlots().count(slot) != 0; });
  }
  // Expects the program to end by itself within `seconds`, with status 0. A program that fails
  // (its crash box, for one, waits for a person) is told apart from one that never ends.
  void ExpectCleanExit(int seconds = 15) {
    const int status = game_->Wait(seconds * 1000);
    if (status == -1) {
      ADD_FAILURE() << "morvane did not end within " << seconds << " s; it said: " << game_->ErrorOutput();
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "morvane ended with wait status " << status << "; it said: " << game_->ErrorOutput();
    }
  }

  // The movie frame number the window shows (-1 when none can be read) and whether the scene's
  // first background shows instead.
  int64_t MovieFrame(bool* background) {
    if (x_ == nullptr) x_ = std::make_unique<testing_support::XClient>(display_->name());
    std::vector<uint32_t> pixels;
    if (!x_->CaptureRoot(origin_x_, origin_y_, 800, 600, &pixels)) return -1;
    *background = pixels[100 * 800 + 100] == kFirstBackground;  // a point the message window leaves free
    return plat::ReadMoviePatternNumber(reinterpret_cast<const uint8_t*>(pixels.data()), 800, 600, 4, 800 * 4);
  }

  FrameHarness h_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<testing_support::XClient> x_;
  std::unique_ptr<GameProcess> game_;
  int origin_x_ = 0, origin_y_ = 0;
};

// A point of the scene the message window and the characters leave free.
constexpr Point kScene = {100, 100};
// The message window's quick save, quick load and menu buttons.
constexpr Point kQuickSave = {728, 468};
constexpr Point kQuickLoad = {728, 489};
constexpr Point kMenu = {728, 510};
constexpr Point kMenuQuit = {400, 307};
// The system menu's quit item is the fifth the keyboard's cursor reaches.
constexpr int kMenuQuitDowns = 5;
// A point of the confirmation's question panel, and the colour of its sheet.
constexpr Point kPanel = {262, 124};
constexpr uint32_t kQuestionPanel = kQuestionSheet;
// How the player plays: every step through the mouse alone, or through the keyboard alone.
struct InputWay {
  const char* name;
  void (*new_game)(PlayedGame&);
  void (*quick_save)(PlayedGame&);
  void (*quick_load)(PlayedGame&);
  void (*next_page)(PlayedGame&);
  void (*answer_yes)(PlayedGame&);
  void (*open_menu)(PlayedGame&);
  void (*choose_quit)(PlayedGame&);  // on the menu, once it is up
};

void ClickAtPoint(PlayedGame& g, Point p) {
  g.Click(p.x, p.y);
}

const InputWay kByMouse = {
    "Mouse",
    [](PlayedGame& g) { ClickAtPoint(g, kTitleButton[1]); },
    [](PlayedGame& g) { ClickAtPoint(g, kQuickSave); },
    [](PlayedGame& g) { ClickAtPoint(g, kQuickLoad); },
    [](PlayedGame& g) { ClickAtPoint(g, kScene); },
    [](PlayedGame& g) { ClickAtPoint(g, kYes); },
    [](PlayedGame& g) { ClickAtPoint(g, kMenu); },
    [](PlayedGame& g) { ClickAtPoint(g, kMenuQuit); },
};

const InputWay kByKeyboard = {
    "Keyboard",
    [](PlayedGame& g) {
      g.Key("Down");
      g.Key("Return");
    },
    [](PlayedGame& g) { g.Key("F3"); },
    [](PlayedGame& g) { g.Key("F4"); },
    [](PlayedGame& g) { g.Key("Return"); },
    [](PlayedGame& g) {
      g.Key("Left");
      g.Key("Return");
    },
    [](PlayedGame& g) { g.Key("Escape"); },
    [](PlayedGame& g) {
      // Each Down moves the menu's cursor, and the pointer with it, one item on.
      for (int i = 0; i < kMenuQuitDowns; ++i) ASSERT_TRUE(g.KeyMovingThePointer("Down"));
      g.Key("Return");
    },
};

void PrintTo(const InputWay& way, std::ostream* os) {
  *os << way.name;
}

class PlayedGameByWay : public PlayedGame, public ::testing::WithParamInterface<InputWay> {};

// Logo, title, new game, quick save, the next pages, quick load, and quit through the system menu.
TEST_P(PlayedGameByWay, LogoTitleNewGameQuickSaveQuickLoadAndQuit) {
  const InputWay& way = GetParam();
  ASSERT_TRUE(UntilPixel(kScene.x, kScene.y, kLogo));
  ASSERT_TRUE(UntilPixel(kScene.x, kScene.y, kTitle));
  way.new_game(*this);
  ASSERT_TRUE(UntilPixel(kScene.x, kScene.y, kFirstBackground));
  // The buttons and keys act on a page typed out: while it types they are tried again.
  ASSERT_TRUE(Retrying([&] { way.quick_save(*this); }, [&] { return Shows(kPanel, kQuestionPanel); },
                       "the question of the quick save"));
  way.answer_yes(*this);
  ASSERT_TRUE(UntilSaved(90));
  // Pages turn until the last page's background starts to come in. Its fade can outlast a try on
  // a loaded machine, and a page turned more would leave the game's last page: it is waited for.
  ASSERT_TRUE(Retrying([&] { way.next_page(*this); },
                       [&] {
                         const uint32_t c = Pixel(kScene.x, kScene.y);
                         return c != 0 && c != kFirstBackground;
                       },
                       "the last page's background"));
  ASSERT_TRUE(UntilPixel(kScene.x, kScene.y, kLastBackground));
  ASSERT_TRUE(Retrying([&] { way.quick_load(*this); }, [&] { return Shows(kPanel, kQuestionPanel); },
                       "the question of the quick load"));
  way.answer_yes(*this);
  ASSERT_TRUE(UntilPixel(kScene.x, kScene.y, kFirstBackground));
  ASSERT_TRUE(Retrying([&] { way.open_menu(*this); }, [&] { return MenuShown(); }, "the system menu"));
  way.choose_quit(*this);
  ASSERT_TRUE(UntilPixel(kPanel.x, kPanel.y, kQuestionPanel));
  way.answer_yes(*this);
  ExpectCleanExit();
}

INSTANTIATE_TEST_SUITE_P(PlayedGame, PlayedGameByWay, ::testing::Values(kByMouse, kByKeyboard),
                         [](const ::testing::TestParamInfo<InputWay>& param_info) {
                           return std::string("By") + param_info.param.name;
                         });

// A slow machine: a key pressed and let go, or the mouse moved and clicked, between two frames.
TEST_F(PlayedGame, KeysAndClicksShorterThanAFrameStillCount) {
  ASSERT_TRUE(UntilPixel(kScene.x, kScene.y, kTitle, 20));
  const WindowPoint before = Pointer();
  BetweenFrames("keydown Down keyup Down");
  // The title's cursor puts the pointer on its first item.
  ASSERT_TRUE(Within(5, [&] { return !(Pointer() == before); })) << "Down between two frames was lost";
  BetweenFrames("keydown Return keyup Return");
  ASSERT_TRUE(UntilPixel(kScene.x, kScene.y, kFirstBackground));
  // The button acts on a page typed out: while it types the click is tried again.
  ASSERT_TRUE(Retrying([&] { BetweenFrames("mousemove " + At(kQuickSave) + " mousedown 1 mouseup 1"); },
                       [&] { return Shows(kPanel, kQuestionPanel); }, "the question of the quick save"));
  BetweenFrames("mousemove " + At(kYes) + " mousedown 1 mouseup 1");
  EXPECT_TRUE(UntilSaved(90));
}

// The scene opens with a movie that cannot be skipped; its first background follows it.
constexpr char kMovieScene[] = R"(
act A
text: one
scene 0/0 next=end title="first"
  movie 0 1
  cg 0
  mes 0 0 0 1
  end
)";

class PlayedMovie : public PlayedGame {
 protected:
  void SetUp() override {}
  // Plays a three-second movie with sound from a new game: its pictures reach the last frame
  // within the movie's length and a second, and the scenario goes on by itself.
  void PlayThrough(const plat::MovieSpec& spec, const char* member, const std::string& audio_driver) {
    std::string movie, error;
    ASSERT_TRUE(plat::MakeMovie(spec, &movie, &error)) << error;
    // The game tells the frames it presents (every tenth).
    ::setenv("MORVANE_FRAME_REPORT", "1", 1);
    Launch(kMovieScene, {{member, movie, fpk::Packing::kStored}}, audio_driver);
    ::unsetenv("MORVANE_FRAME_REPORT");
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(UntilPixel(kScene.x, kScene.y, kTitle, 20));
    Click(kTitleButton[1].x, kTitleButton[1].y);
    // Each look is timed twice: on the wall clock and on the game's own (the wall clock less the
    // time its threads stood ready to run while others had the processors). A busy machine only
    // stretches the wall clock, so the movie is too slow when even its own time says so, and too
    // fast when even the wall clock says so.
    struct Look {
      double wall = -1, own = -1;
      int64_t frame = -1;
    };
    testing_support::OwnClock own = game_->Clock();
    const auto start = std::chrono::steady_clock::now();
    auto now = [&](int64_t frame) {
      return Look{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), own.Seconds(),
                  frame};
    };
    // `latest`: the first look at the latest picture seen; `still`: the last look at a picture.
    // `first_begun`: when the look that first saw a picture began.
    Look first, first_begun, latest, still, reached, ended;
    // Every look is held against the movie's rate: how far the picture shown was behind it (the
    // game's own time from the look's start, the last picture left out: it stands until the sound
    // has played out) and ahead of it (the wall clock at the look's end), at worst.
    double behind = 0, ahead = 0;
    std::string behind_at, ahead_at;
    unsigned long presented_first = 0, presented_reached = 0;
    std::string seen;  // what the screen showed when (own time, wall time), for a failure's message
    for (Look look = now(-1); look.own < 20 && look.wall < 120 && ended.wall < 0;) {
      bool background = false;
      const Look before = now(-1);
      const int64_t n = MovieFrame(&background);
      look = now(n);
      // Gone from the screen: the scene's background, or a picture that is no later frame.
      if (first.wall >= 0 && (background || (n >= 0 && n < latest.frame))) {
        ended = look;
        continue;
      }
      if (n < 0 || n > spec.frames) continue;
      if (first.wall < 0) {
        first = look;
        first_begun = before;
        presented_first = testing_support::LastFramesPresented(game_->ErrorOutput());
      }
      if (n > latest.frame) {
        seen += std::to_string(n) + "@" + std::to_string(look.own - first.own).substr(0, 4) + "(" +
                std::to_string(look.wall - first.wall).substr(0, 4) + ") ";
        latest = look;
      }
      still = look;
      const double due = static_cast<double>(n - first.frame) / spec.fps;
      if (n < spec.frames - 1 && before.own - first.own - due > behind) {
        behind = before.own - first.own - due;
        behind_at = "frame " + std::to_string(n) + " at " + std::to_string(before.own - first.own) + " s";
      }
      // Ahead is measured from the start of the first look: the first picture was on the screen
      // some time during it, so a player keeping the rate is ahead by at most a frame however
      // long the looks take.
      if (due - (look.wall - first_begun.wall) > ahead) {
        ahead = due - (look.wall - first_begun.wall);
        ahead_at = "frame " + std::to_string(n) + " at " + std::to_string(look.wall - first_begun.wall) + " s";
      }
      // The last pictures stand a frame each before the scene's own comes back, and a look can
      // come late on a busy machine: the last second counts as the end.
      if (n >= spec.frames - spec.fps && reached.wall < 0) {
        reached = look;
        presented_reached = testing_support::LastFramesPresented(game_->ErrorOutput());
      }
    }
    ASSERT_GE(first.wall, 0) << "no movie frame on the screen; the program said: " << game_->ErrorOutput();
    EXPECT_GE(reached.wall, 0) << "the pictures stopped at frame " << latest.frame << ": " << seen;
    // A sanitized build decodes several times slower; on a loaded two-core machine it lags by more.
    const double slack = kSanitized ? 2.0 : 1.0;
    const double fps = spec.fps;
    if (reached.wall >= 0) {
      // The movie's time between the first picture and the latest.
      const double played = static_cast<double>(latest.frame - first.frame) / fps;
      EXPECT_LT(latest.own - first.own, played + slack) << "the pictures fell behind the movie's rate: " << seen;
      // Ahead by a second is thirty times the frame a player keeping the rate may show early.
      EXPECT_GT(latest.wall - first_begun.wall, played - 1) << "the pictures ran ahead of the movie's rate: " << seen;
      EXPECT_LT(behind, slack) << "a picture stood behind the movie's rate, " << behind_at << ": " << seen;
      EXPECT_LT(ahead, 1.0) << "a picture came ahead of the movie's rate, " << ahead_at << ": " << seen;
      // A frame is presented for each new picture, not each frame of the game (62.5 a second); the
      // reports come every tenth frame.
      EXPECT_LE(static_cast<double>(presented_reached - presented_first), (reached.wall - first.wall) * fps * 1.15 + 20)
          << "frames presented while the movie played, over " << reached.wall - first.wall << " s";
    }
    // The movie ends by itself and the scene goes on.
    EXPECT_GE(ended.wall, 0) << "the movie did not end; the program said: " << game_->ErrorOutput();
    // The stage leaves when the sound has played out, and the scene's picture follows: a second
    // more leaves room for a loaded machine (a movie that stood still never ended at all).
    EXPECT_LT(still.own - first.own, static_cast<double>(spec.frames - first.frame) / fps + 1 + slack)
        << "the movie stood on the screen past its end: " << seen;
    EXPECT_TRUE(UntilPixel(100, 100, kFirstBackground, 3));
    EXPECT_EQ(game_->ErrorOutput().find("morvane: movie"), std::string::npos) << game_->ErrorOutput();
  }
};

plat::MovieSpec ThreeSeconds(const char* container, const char* video, const char* audio) {
  plat::MovieSpec spec;
  spec.container = container;
  spec.video_codec = video;
  spec.audio_codec = audio;
  spec.width = 800;
  spec.height = 600;
  spec.frames = 90;
  return spec;
}

TEST_F(PlayedMovie, AnMpegMovieWithSoundPlaysThroughOnTheDummyOutput) {
  PlayThrough(ThreeSeconds("mpeg", "mpeg1video", "mp2"), "OP.MPG", "dummy");
}

TEST_F(PlayedMovie, AnMpegMovieWithSoundPlaysThroughOnTheDiskOutput) {
  PlayThrough(ThreeSeconds("mpeg", "mpeg1video", "mp2"), "OP.MPG", "disk");
}

TEST_F(PlayedMovie, AnAsfMovieWithSoundPlaysThroughOnTheDummyOutput) {
  PlayThrough(ThreeSeconds("asf", "wmv2", "wmav2"), "OP.WMV", "dummy");
}

TEST_F(PlayedMovie, AnAviMovieWithSoundPlaysThroughOnTheDummyOutput) {
  PlayThrough(ThreeSeconds("avi", "mpeg4", "pcm_s16le"), "OP.AVI", "dummy");
}

TEST_F(PlayedMovie, ATerminationSignalDuringAMovieEndsTheGameAtOnce) {
  std::string movie, error;
  plat::MovieSpec spec = ThreeSeconds("mpeg", "mpeg1video", "mp2");
  spec.frames = 300;
  ASSERT_TRUE(plat::MakeMovie(spec, &movie, &error)) << error;
  // The game's account of its way out is a trace line.
  ::setenv("MORVANE_TRACE", "1", 1);
  Launch(kMovieScene, {{"OP.MPG", movie, fpk::Packing::kStored}});
  ::unsetenv("MORVANE_TRACE");
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_TRUE(UntilPixel(kScene.x, kScene.y, kTitle, 20));
  Click(kTitleButton[1].x, kTitleButton[1].y);
  bool background = false;
  int64_t n = -1;
  Within(15, [&] { return (n = MovieFrame(&background)) >= 30; });
  ASSERT_GE(n, 30) << "the movie does not play; the program said: " << game_->ErrorOutput();
  game_->Signal(SIGTERM);
  double took = 0;
  const int status = game_->Wait(static_cast<int>(testing_support::kTerminationLimitS * 1000), &took);
  ASSERT_NE(status, -1) << "still running after the hang guard's " << testing_support::kTerminationLimitS << " s";
  EXPECT_TRUE(WIFEXITED(status)) << status;
  // The game's own account: the frame that took the request tore it down, and the exit write was
  // its one write (a wait for the movie's sound in frames shows here).
  const testing_support::EndOnRequest account = testing_support::EndOnRequestAccount(h_.Root() + "/morvane.log");
  EXPECT_GE(account.frames, 0) << "the game did not take the request: " << game_->ErrorOutput().substr(0, 2000);
  EXPECT_LE(account.frames, 1) << "frames the game ran after taking the request";
  EXPECT_EQ(account.writes, 0) << "writes the game began after taking the request, before its exit write";
  // About 0.2 s on an idle machine; waiting inside the teardown for the movie's sound took 2 to
  // 3 s. Ten times the figure, in the game's own time (the waits of the game and of its X server
  // for a processor left out, which is what a busy machine adds): a guard that still catches that
  // wait.
  std::printf("the game ended %.3f s of its own time after the signal\n", took);
  EXPECT_LT(took, kSanitized ? 4.0 : 2.0) << "the game took " << took << " s of its own time to end";
}

TEST_F(PlayedMovie, AnUnusableCodecLibraryFailsOnlyTheMovieAndIsNamed) {
  // The codec library's own name (libavutil.so.N), found beside the real one.
  std::string name;
  for (const char* folder : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib64", "/usr/lib"}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
      const std::string f = e.path().filename().string();
      if (f.rfind("libavutil.so.", 0) == 0 && f.find('.', 13) == std::string::npos) name = f;
    }
    if (!name.empty()) break;
  }
  if (name.empty()) GTEST_SKIP() << "the codec library is not installed";
  const std::string folder = h_.Root() + "/libs";
  std::filesystem::create_directories(folder);
  FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a library", f);
  std::fclose(f);
  // A movie the tool wrote before the bad library came first on the path.
  std::string movie, error;
  ASSERT_TRUE(plat::MakeMovie(ThreeSeconds("mpeg", "mpeg1video", "mp2"), &movie, &error)) << error;
  ::setenv("LD_LIBRARY_PATH", folder.c_str(), 1);
  Launch(kMovieScene, {{"OP.MPG", movie, fpk::Packing::kStored}});
  ::unsetenv("LD_LIBRARY_PATH");
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_TRUE(UntilPixel(kScene.x, kScene.y, kTitle, 20));
  Click(kTitleButton[1].x, kTitleButton[1].y);
  // The movie's box, answered as a person answers it; the scene goes on.
  testing_support::XClient x(display_->name());
  unsigned long box = 0;
  for (int i = 0; i < 100 && box == 0; ++i) {
    Sleep(100);
    box = x.FindWindow("\xE3\x82\xB7\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xA0\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC");
  }
  ASSERT_NE(box, 0u) << "no box; the program said: " << game_->ErrorOutput();
  x.PressKey(box, "Return");
  EXPECT_TRUE(UntilPixel(kScene.x, kScene.y, kFirstBackground, 5));
  EXPECT_TRUE(game_->Running());
  const std::string said = game_->ErrorOutput();
  EXPECT_NE(said.find("morvane: movie OP.MPG"), std::string::npos) << said;
  EXPECT_NE(said.find(name), std::string::npos) << said;
}

}  // namespace
}  // namespace screens_test
