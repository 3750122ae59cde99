// The sample game's screen frame by frame, read in auto mode and in skip mode over every route
// and the extra scenario (and the extra scenario clicked through fifteen times a second): no effect
// makes the whole screen swing between dark and bright more than three times in any second (62
// frames), the rule screens keep for readers prone to seizures; no zoom moves a copy of the message
// window over the window itself, no cut-in covers the calendar plate or runs a bust under a name
// tag; and a movie, ended or skipped, hands the screen to what follows without a frame of the scene
// before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/render/draw_command.h"
#include "engine/render/effect_state.h"
#include "engine/script/script_state.h"
#include "tests/sample/game_driver.h"
#include "tests/support/sanitizers.h"

namespace {

using sample_test::GameDriver;
using sample_test::Picture;

constexpr int32_t W = 800, H = 600;
// A second of the game's clock.
constexpr int kSecond = 62;
// At most three flashes, each a change to bright and one back to dark, in any second.
constexpr int kMostChanges = 6;
// The mean relative luminance of a dark and of a bright screen (the sample's night sky is 0.106,
// black 0; a ring's black over two thirds of the sky is dark); between them a screen keeps the
// class it had, so a picture fading through the middle is one change, not many.
constexpr double kDark = 0.035, kBright = 0.06;
// The message window's buttons: skip mode and auto mode.
constexpr int32_t kSkipX = 636, kSkipY = 582;

double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The mean relative luminance of the screen, over every fourth pixel of every fourth row.
double Luminance(const Picture& p) {
  static const std::vector<double> table = [] {
    std::vector<double> t(256);
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = Linear(i);
    return t;
  }();
  if (p.pixels.empty()) return 0;
  double sum = 0;
  int n = 0;
  for (int32_t y = 2; y < p.height; y += 4) {
    for (int32_t x = 2; x < p.width; x += 4) {
      const uint32_t c = p.At(x, y);
      sum += 0.2126 * table[c >> 16 & 0xFF] + 0.7152 * table[c >> 8 & 0xFF] + 0.0722 * table[c & 0xFF];
      ++n;
    }
  }
  return sum / n;
}

// A small grey copy of a frame (every eighth pixel), to tell one scene from another.
struct Thumb {
  std::vector<uint8_t> grey;

  static Thumb Of(const Picture& p) {
    Thumb t;
    if (p.width != W || p.height != H) return t;
    for (int32_t y = 4; y < H; y += 8) {
      for (int32_t x = 4; x < W; x += 8) {
        const uint32_t c = p.At(x, y);
        t.grey.push_back(static_cast<uint8_t>(((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3));
      }
    }
    return t;
  }
  // Share of the points that differ by more than a little.
  double Differs(const Thumb& o) const {
    if (grey.empty() || grey.size() != o.grey.size()) return 1.0;
    size_t n = 0;
    for (size_t i = 0; i < grey.size(); ++i) n += std::abs(grey[i] - o.grey[i]) > 10;
    return static_cast<double>(n) / static_cast<double>(grey.size());
  }
  double Mean() const {
    double sum = 0;
    for (uint8_t g : grey) sum += g;
    return grey.empty() ? 0 : sum / static_cast<double>(grey.size());
  }
};

struct Look {
  int64_t frame = 0;
  int32_t stage = 0;
  std::string scene;
  double luminance = 0;
};

// The frames at which the screen changed between dark and bright.
std::vector<size_t> Changes(const std::vector<Look>& looks) {
  std::vector<size_t> changes;
  int bright = -1;  // unknown, then 0 dark or 1 bright
  for (size_t i = 0; i < looks.size(); ++i) {
    const double l = looks[i].luminance;
    const int now = l <= kDark ? 0 : l >= kBright ? 1 : bright;
    if (now != -1 && bright != -1 && now != bright) changes.push_back(i);
    if (now != -1) bright = now;
  }
  return changes;
}

// Every second with more changes than the rule allows, told with its frames (at most a few).
std::string Strobes(const std::vector<Look>& looks) {
  const std::vector<size_t> changes = Changes(looks);
  std::ostringstream out;
  int told = 0;
  for (size_t first = 0; first + kMostChanges < changes.size() && told < 3; ++first) {
    const size_t last = first + kMostChanges;
    if (looks[changes[last]].frame - looks[changes[first]].frame >= kSecond) continue;
    out << kMostChanges + 1 << " changes between dark and bright within "
        << looks[changes[last]].frame - looks[changes[first]].frame + 1 << " frames in scene "
        << looks[changes[first]].scene << " (stage " << looks[changes[first]].stage << "), luminance:";
    for (size_t i = changes[first] - std::min<size_t>(changes[first], 2); i <= changes[last]; ++i) {
      out << " " << std::round(looks[i].luminance * 1000) / 1000;
    }
    out << "\n";
    ++told;
    first = last;
  }
  return out.str();
}

// Auto mode, skip mode, a click whenever the game waits for one, and a hurried reader's click every
// fourth frame (fifteen a second, a reader hammering the button), whatever the game waits for (a
// wait the reader may cut short too).
enum class Mode { kAuto, kSkip, kClicks, kHurried };
constexpr int kHurriedClicks = 4;

// Reads on in `mode` until `done`, looking at every frame: auto mode or skip mode is turned on at
// each page that waits without it (a choice's click or the date change's turns it off), and the
// date change, which neither mode ends, is clicked on; or the hurried reader clicks.
class Reader {
 public:
  Reader(GameDriver& g, Mode mode, std::function<void()> look) : g_(g), mode_(mode), look_(std::move(look)) {}

  bool Read(const std::function<bool()>& done, const char* what, int max_frames = 12000) {
    if (mode_ == Mode::kSkip) {
      // The configuration's choice that lets skip mode run over unread text too.
      g_.App().Scenario().settings.skip_unread = 1;
      g_.App().ApplyReadingSettings();
    }
    for (int frame = 0; frame < max_frames; ++frame) {
      if (done()) return true;
      const ScriptState& s = g_.App().Scenario().script_state;
      const bool on = mode_ == Mode::kAuto ? s.auto_mode : mode_ == Mode::kSkip ? s.skip_mode : false;
      if (mode_ == Mode::kHurried) {
        if (++hurry_ % kHurriedClicks == 0) g_.Click(300, 500);
      } else if (settle_ > 0) {
        --settle_;
      } else if (g_.PageWaits() && !on) {
        if (mode_ == Mode::kAuto) {
          g_.Key("Backspace");
        } else if (mode_ == Mode::kSkip) {
          g_.Click(kSkipX, kSkipY);
        } else {
          g_.Click(300, 500);
        }
        settle_ = 3;
      } else if (g_.WaitsForClick() && !g_.PageWaits()) {
        g_.Click(300, 500);
        settle_ = 3;
      }
      if (!g_.Run(1)) return false;
      look_();
    }
    ADD_FAILURE() << "did not reach " << what << " in " << max_frames << " frames; at " << g_.Where();
    return false;
  }

 private:
  GameDriver& g_;
  Mode mode_;
  std::function<void()> look_;
  int settle_ = 0;
  int hurry_ = 0;
};

// A run: a way through the story (or the extra scenario when `way` is null) in a mode.
struct Reading {
  const char* name;
  const sample_test::Way* way;
  Mode mode;
  // Played under a sanitizer too: there one run a mode, the movie's way and the rings', is enough
  // to look for memory faults and races; every route in every mode is the ordinary build's, whose
  // pictures the check is about. Each run reads back every frame, 45 s a run under a sanitizer.
  bool sanitized = false;
};

void PrintTo(const Reading& run, std::ostream* out) {
  *out << run.name;
}

const Reading kRuns[] = {
    {"UpRiverRiverAtNightInAutoMode", &sample_test::ways::kUpRiverRiverAtNight, Mode::kAuto},
    {"AsleepSchoolHomeInAutoMode", &sample_test::ways::kAsleepSchoolHome, Mode::kAuto, true},
    {"UpSchoolRooftopInAutoMode", &sample_test::ways::kUpSchoolRooftop, Mode::kAuto},
    {"AsleepRiverRooftopInAutoMode", &sample_test::ways::kAsleepRiverRooftop, Mode::kAuto},
    {"ExtraScenarioInAutoMode", nullptr, Mode::kAuto, true},
    {"UpRiverRiverAtNightInSkipMode", &sample_test::ways::kUpRiverRiverAtNight, Mode::kSkip, true},
    {"AsleepSchoolHomeInSkipMode", &sample_test::ways::kAsleepSchoolHome, Mode::kSkip},
    {"UpSchoolRooftopInSkipMode", &sample_test::ways::kUpSchoolRooftop, Mode::kSkip},
    {"AsleepRiverRooftopInSkipMode", &sample_test::ways::kAsleepRiverRooftop, Mode::kSkip},
    {"ExtraScenarioInSkipMode", nullptr, Mode::kSkip},
    {"ExtraScenarioClickedThrough", nullptr, Mode::kHurried, true},
};

// What a run saw around a movie: the frames of the scene in the seconds before the movie screen
// came, and those after it until the next stage took the screen.
struct AroundMovies {
  std::vector<Thumb> before;  // the script stage's, the last four seconds before a movie
  struct After {
    int64_t frame;
    Thumb thumb;
  };
  std::vector<After> after;  // from the movie screen's leave to the next stage's
  int movies = 0;

  void Take(const GameDriver& g, int32_t stage, int32_t last_stage) {
    if (stage == GAMESTAGE_MOVIE) {
      if (last_stage != GAMESTAGE_MOVIE) ++movies;
      if (last_stage == GAMESTAGE_SCRIPT) before = recent_;
      following_ = true;
      return;
    }
    if (stage != GAMESTAGE_SCRIPT) {
      following_ = false;
      if (last_stage == GAMESTAGE_SCRIPT) recent_.clear();
      return;
    }
    const Thumb t = Thumb::Of(g.Frame());
    if (following_) {
      after.push_back({g.frame(), t});
      return;
    }
    recent_.push_back(t);
    if (recent_.size() > 4 * kSecond) recent_.erase(recent_.begin());
  }

  // The frames after a movie that show the scene before it: one, not dark, like a frame of that
  // scene (a dark screen shows no scene, though one before the movie was dark but for its plate).
  std::string OldScene() const {
    std::ostringstream out;
    for (const After& a : after) {
      if (a.thumb.Mean() < 8) continue;
      for (const Thumb& b : before) {
        if (b.Mean() < 8 || a.thumb.Differs(b) > 0.1) continue;
        out << "frame " << a.frame << " (mean " << a.thumb.Mean() << ") shows the scene before the movie\n";
        break;
      }
    }
    return out.str();
  }

 private:
  std::vector<Thumb> recent_;
  bool following_ = false;
};

// What a run saw of the pictures that effects and cut-ins lay over the scene: a zoom moves a copy
// of the screen as it last showed, so a copy that took up the message window while the window
// stays shows its text and buttons twice; and a cut-in's band must not cover the calendar plate.
class Overlaps {
 public:
  void Take(GameDriver& g) {
    CMorvane& app = g.App();
    const EffectState& e = app.Scene().effect;
    const bool window = app.Handoff().draw_message_window.load();
    const bool zoom = e.running != 0 && (e.kind == EFFECT_ZOOM_BURST || e.kind == EFFECT_ZOOM_FLASH);
    if (zoom && (!zooming_ || e.start_frame != zoom_start_)) {
      zoom_start_ = e.start_frame;
      window_taken_up_ = window_before_;
      told_zoom_ = false;
    }
    zooming_ = zoom;
    if (zoom && window_taken_up_ && window && !told_zoom_) {
      out_ << "frame " << g.frame() << " (scene " << g.Scene() << "): the zoom of effect kind " << e.kind
           << " moves a copy of the message window over the window itself\n";
      told_zoom_ = true;
    }
    window_before_ = window;

    const bool cut_in = g.Stage() == GAMESTAGE_SCRIPT && g.SubState(GAMESTAGE_SCRIPT) == SCRIPT_CUT_IN;
    if (cut_in) LookAtTags(g);
    const bool plate = app.IsCalendarShown();
    if (!plate) {
      plate_.grey.clear();
      return;
    }
    const Thumb now = Plate(g.Frame());
    if (!cut_in) {
      plate_ = now;
    } else if (!plate_.grey.empty() && now.Differs(plate_) > 0.1 && !told_plate_) {
      out_ << "frame " << g.frame() << " (scene " << g.Scene() << "): a cut-in covers " << now.Differs(plate_) * 100
           << "% of the calendar plate\n";
      told_plate_ = true;
    }
  }
  std::string Told() const { return out_.str(); }

 private:
  // A name tag of a cut-in's band (its white plate, found in the band's picture) over a portrait
  // fully shown (as it comes to rest; its after-images and its passing slide are fainter).
  void LookAtTags(GameDriver& g) {
    CMorvane& app = g.App();
    struct Placed {
      DrawCommand c;
      const sample_test::KgSheet* sheet;
      int32_t left, top;
    };
    std::vector<Placed> bands, busts;
    for (const DrawCommand& c : app.Handoff().draw_lists[1]) {
      if (c.kind != DRAW_IMAGE || (c.slot != kBandSlot && c.slot != kBustSlots[0] && c.slot != kBustSlots[1])) {
        continue;
      }
      CDD9Texture* texture = app.GetTexture(c.slot);
      const sample_test::KgSheet* sheet = texture == nullptr ? nullptr : sample_test::SheetOf(*texture);
      const int32_t sw = c.source.right - c.source.left, sh = c.source.bottom - c.source.top;
      if (sheet == nullptr || sw != c.width || sh != c.height) continue;  // drawn as its picture is
      const Placed placed{c, sheet, c.x - c.pivot_x, c.y - c.pivot_y};
      if (c.slot == kBandSlot) {
        bands.push_back(placed);
      } else if (c.alpha >= kRestingAlpha) {
        busts.push_back(placed);
      }
    }
    const auto pixel = [](const Placed& p, int32_t sx, int32_t sy) {
      return p.sheet->pixels[static_cast<size_t>(sy) * p.sheet->width + sx];
    };
    for (const Placed& band : bands) {
      // The tag: the band's white, opaque pixels.
      int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
      for (int32_t sy = band.c.source.top; sy < band.c.source.bottom; ++sy) {
        for (int32_t sx = band.c.source.left; sx < band.c.source.right; ++sx) {
          const uint32_t p = pixel(band, sx, sy);
          if ((p >> 24) < 0xC0 || (p >> 16 & 0xFF) < 0xF0 || (p >> 8 & 0xFF) < 0xF0 || (p & 0xFF) < 0xF0) continue;
          const int32_t x = band.left + sx - band.c.source.left, y = band.top + sy - band.c.source.top;
          left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1),
          bottom = std::max(bottom, y + 1);
        }
      }
      if (left >= right) continue;
      for (const Placed& bust : busts) {
        int under = 0;
        for (int32_t y = std::max(top, bust.top); y < std::min(bottom, bust.top + bust.c.height); ++y) {
          for (int32_t x = std::max(left, bust.left); x < std::min(right, bust.left + bust.c.width); ++x) {
            under += pixel(bust, bust.c.source.left + x - bust.left, bust.c.source.top + y - bust.top) >> 24 >= 0x80;
          }
        }
        if (under > 0 && !told_tag_) {
          out_ << "frame " << g.frame() << " (scene " << g.Scene() << "): " << under
               << " pixels of a cut-in's bust run under the name tag at (" << left << ", " << top << ")\n";
          told_tag_ = true;
        }
      }
    }
  }

  static constexpr int32_t kBandSlot = 13, kBustSlots[2] = {14, 15};
  static constexpr int32_t kRestingAlpha = 255;

  // The calendar plate's corner of the screen, every second pixel.
  static Thumb Plate(const Picture& p) {
    Thumb t;
    if (p.width != W || p.height != H) return t;
    for (int32_t y = 2; y < 110; y += 2) {
      for (int32_t x = 2; x < 289; x += 2) {
        const uint32_t c = p.At(x, y);
        t.grey.push_back(static_cast<uint8_t>(((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3));
      }
    }
    return t;
  }

  std::ostringstream out_;
  bool zooming_ = false, window_before_ = false, window_taken_up_ = false, told_zoom_ = false, told_plate_ = false,
       told_tag_ = false;
  uint32_t zoom_start_ = 0;
  Thumb plate_;
};

class SampleFlashes : public ::testing::TestWithParam<Reading> {};

TEST_P(SampleFlashes, NoEffectStrobesOrShowsAPictureOverItself) {
  const Reading& run = GetParam();
  if (testing_support::kSanitized && !run.sanitized) {
    GTEST_SKIP() << "under a sanitizer one run a mode plays; the ordinary build plays them all";
  }
  GameDriver g;
  std::vector<Look> looks;
  AroundMovies movies;
  Overlaps overlaps;
  int32_t last_stage = 0;
  const auto look = [&] {
    const Picture p = g.Frame();
    looks.push_back({g.frame(), g.Stage(), g.Scene(), Luminance(p)});
    movies.Take(g, g.Stage(), last_stage);
    overlaps.Take(g);
    last_stage = g.Stage();
  };
  Reader reader(g, run.mode, look);
  if (run.way != nullptr) {
    const sample_test::ReadOn read = [&](const std::function<bool()>& done, const char* what) {
      return reader.Read(done, what);
    };
    ASSERT_TRUE(sample_test::PlayWay(g, *run.way, read));
    // On to the title, through the movie and the closing pictures where the ending has them.
    ASSERT_TRUE(reader.Read([&] { return g.Stage() == GAMESTAGE_TITLE; }, "the title"));
  } else {
    ASSERT_TRUE(g.StartExtraScenario());
    ASSERT_TRUE(reader.Read([&] { return g.Stage() == GAMESTAGE_LOGO; }, "the logo after the scenario"));
  }
  ASSERT_GT(looks.size(), 300u);
  const std::string strobes = Strobes(looks);
  EXPECT_TRUE(strobes.empty()) << strobes;
  const std::string overlapping = overlaps.Told();
  EXPECT_TRUE(overlapping.empty()) << overlapping;
  if (movies.movies > 0) {
    EXPECT_FALSE(movies.after.empty()) << "no frame between the movie and the closing pictures was seen";
    const std::string old = movies.OldScene();
    EXPECT_TRUE(old.empty()) << old;
  }
}

INSTANTIATE_TEST_SUITE_P(SampleFlashes, SampleFlashes, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<Reading>& run) { return run.param.name; });

// The home ending's movie, ended by its own end or skipped with Space, read by clicks: between
// the movie and the closing pictures no frame of the house the movie was started over.
class SampleMovieHandBack : public ::testing::TestWithParam<bool> {};

TEST_P(SampleMovieHandBack, NoFrameOfTheSceneBeforeTheMovieFollowsIt) {
  const bool skipped = GetParam();
  GameDriver g;
  AroundMovies movies;
  int32_t last_stage = 0;
  int movie_frames = 0;
  const auto look = [&] {
    if (g.Stage() == GAMESTAGE_MOVIE && ++movie_frames == 2 * kSecond && skipped) g.Key("Space");
    movies.Take(g, g.Stage(), last_stage);
    last_stage = g.Stage();
  };
  Reader reader(g, Mode::kClicks, look);
  const sample_test::ReadOn read = [&](const std::function<bool()>& done, const char* what) {
    return reader.Read(done, what);
  };
  ASSERT_TRUE(sample_test::PlayWay(g, sample_test::ways::kAsleepSchoolHome, read));
  ASSERT_TRUE(reader.Read([&] { return g.Stage() == GAMESTAGE_PICTURES; }, "the closing pictures"));
  ASSERT_EQ(movies.movies, 1);
  if (skipped) {
    EXPECT_LT(movie_frames, 3 * kSecond) << "Space did not skip the movie";
  } else {
    EXPECT_GT(movie_frames, 5 * kSecond) << "the movie did not run to its end";
  }
  EXPECT_FALSE(movies.after.empty());
  const std::string old = movies.OldScene();
  EXPECT_TRUE(old.empty()) << old;
}

INSTANTIATE_TEST_SUITE_P(SampleMovieHandBack, SampleMovieHandBack, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& skipped) {
                           return skipped.param ? std::string("SkippedWithSpace") : std::string("AtItsEnd");
                         });

}  // namespace
