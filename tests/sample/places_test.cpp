// The sample game's place labels: the tag in the top-right corner of a scene's picture names where
// the page happens. On every page of every route and of the extra scenario, a tag shown names a
// place of the story: a place the calendar puts a scene in (sample/calendar.txt) or one of the
// recollection's places (the scenes of its places category in sample/scenario.txt), alone or
// after a "…の" that says which. The tag is read off the presented frame by drawing each place in
// the builder's font where the tag's text ends and comparing the ink.
// And each ending comes in from the map without the map's heading under its plate, and its first
// page shows its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/data/save_texts.h"
#include "engine/script/script.h"
#include "engine/script/script_command.h"
#include "platform/font/font.h"
#include "platform/system/codepage.h"
#include "tests/sample/game_driver.h"
#include "tests/support/build_dirs.h"

namespace {

using sample_test::GameDriver;
using sample_test::Picture;

std::string SourceText(const std::string& name) {
  std::ifstream in(std::string(testing_support::SourceDir()) + "/sample/" + name);
  EXPECT_TRUE(in.good()) << "sample/" << name << " cannot be read";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The places of the story: those the calendar's rows put a scene in, named by the table's key
// ("place (1 家, 2 坂道, ...)"), and the recollection's places, its category 1, whose replays
// are scenes 2000/k titled "回想　NAME".
std::vector<std::string> StoryPlaces() {
  std::set<std::string> places;
  const std::string calendar = SourceText("calendar.txt");
  const size_t key = calendar.find("place (");
  EXPECT_NE(key, std::string::npos) << "calendar.txt names no places";
  std::map<int, std::string> names;
  if (key != std::string::npos) {
    const std::string legend = calendar.substr(key, calendar.find(')', key) - key);
    const std::regex entry(R"((\d+) ([^,\s#]+))");
    for (std::sregex_iterator m(legend.begin(), legend.end(), entry), end; m != end; ++m) {
      names[std::stoi((*m)[1])] = (*m)[2];
    }
  }
  std::istringstream rows(calendar);
  for (std::string line; std::getline(rows, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t last = line.rfind('\t');
    if (last == std::string::npos) continue;
    const auto name = names.find(std::atoi(line.c_str() + last + 1));
    if (name != names.end()) {
      places.insert(name->second);
    } else {
      ADD_FAILURE() << "calendar.txt's key does not name the place of " << line;
    }
  }
  const std::string scenario = SourceText("scenario.txt");
  const std::regex recollection("scene 2000/\\d+ [^\\n]*title=\"回想　([^\"]+)\"");
  int recollected = 0;
  for (std::sregex_iterator m(scenario.begin(), scenario.end(), recollection), end; m != end; ++m, ++recollected) {
    places.insert((*m)[1]);
  }
  EXPECT_GT(recollected, 0) << "scenario.txt has no places in its recollection";
  return {places.begin(), places.end()};
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : "、") + w;
  return out;
}

// The tag as the builder draws it: a plate from x `left` to 792 and y 12 to 38, framed in one
// colour, its text centred in the builder's bold gothic of 16 pixels.
constexpr int32_t kTagRight = 792, kTagTop = 12, kTagBottom = 38, kTagMargin = 8;
constexpr uint32_t kTagFrame = 0x8AA4E0;

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
      return false;
    }
  }
  return true;
}

bool Ink(uint32_t px) {
  return ((px >> 16 & 0xFF) + (px >> 8 & 0xFF) + (px & 0xFF)) < 3 * 140;
}

class TagReader {
 public:
  TagReader() {
    plat::FontRequest request;
    request.face = save_texts::kDefaultFontFace;  // the builder draws its tags in it
    request.height = -16;
    request.weight = 600;
    font_ = plat::Font::Create(request);
  }
  bool HasFont() const { return font_ != nullptr; }

  // The left edge of the tag the frame shows, or -1: the frame's colour along its top row and
  // down both of its sides.
  static int32_t Find(const Picture& p) {
    const auto side = [&](int32_t x) {
      int framed = 0;
      for (int32_t y = kTagTop + 2; y < kTagBottom - 2; ++y) framed += Near(p.At(x, y), kTagFrame, 16);
      return framed >= kTagBottom - kTagTop - 8;
    };
    if (!side(kTagRight - 1)) return -1;
    int32_t left = -1;
    for (int32_t x = kTagRight - 2, gap = 0; x >= 0 && gap <= 4; --x) {
      if (!Near(p.At(x, kTagTop), kTagFrame, 16)) {
        ++gap;
        continue;
      }
      gap = 0;
      if (side(x)) left = x;
    }
    return left;
  }

  // Whether the text of the tag at `left` ends in `tail` (UTF-8): its ink where the tail's
  // glyphs are, drawn where the builder's centred text ends. `whole`: the tail is all of it.
  bool EndsWith(const Picture& p, int32_t left, const std::string& tail, bool whole) {
    std::string sjis;
    if (!plat::Utf8ToCp932(tail, &sjis)) return false;
    const int32_t width = kTagRight - left - 2 * kTagMargin;
    const int tail_width = font_->TextWidth(sjis, plat::GlyphStyle::kSmooth);
    if (whole ? tail_width != width : tail_width >= width) return false;
    const plat::FontMetrics& m = font_->Metrics();
    const int32_t top = kTagTop + (kTagBottom - kTagTop - m.height) / 2;
    int32_t pen = kTagRight - kTagMargin - tail_width;
    const int32_t first = pen;
    std::vector<int> coverage(static_cast<size_t>(kTagRight - first) * p.height, 0);
    for (size_t i = 0; i < sjis.size(); ++i) {
      uint32_t code = static_cast<uint8_t>(sjis[i]);
      if (plat::IsDBCSLeadByte(static_cast<unsigned char>(code)) && i + 1 < sjis.size()) {
        code = code * 256 + static_cast<uint8_t>(sjis[++i]);
      }
      const plat::Glyph& g = font_->GetGlyph(code, plat::GlyphStyle::kSmooth);
      for (int gy = 0; gy < g.metrics.black_box_y; ++gy) {
        for (int gx = 0; gx < g.metrics.black_box_x; ++gx) {
          const int32_t x = pen + g.metrics.origin_x + gx, y = top + m.ascent - g.metrics.origin_y + gy;
          if (x < first || x >= kTagRight || y < 0 || y >= p.height) continue;
          coverage[static_cast<size_t>(y) * (kTagRight - first) + (x - first)] =
              g.pixels[static_cast<size_t>(gy) * g.pitch + gx];
        }
      }
      pen += g.metrics.cell_inc_x;
    }
    // Ink where the glyphs cover, none where they leave the plate bare; the soft edges between
    // count for neither. A neighbouring glyph may reach a pixel or two into the tail's first column.
    int expected = 0, wrong = 0;
    for (int32_t y = kTagTop + 1; y < kTagBottom - 1; ++y) {
      for (int32_t x = first + 1; x < kTagRight - kTagMargin; ++x) {
        const int c = coverage[static_cast<size_t>(y) * (kTagRight - first) + (x - first)];
        if (c > 64 && c < 192) continue;
        expected += c >= 192;
        wrong += (c >= 192) != Ink(p.At(x, y));
      }
    }
    return expected > 0 && wrong <= std::max(3, expected / 12);
  }

  // Whether the tag at `left` reads one of `places`, alone or after "…の".
  bool NamesAPlace(const Picture& p, int32_t left, const std::vector<std::string>& places) {
    for (const std::string& place : places) {
      if (EndsWith(p, left, place, true) || EndsWith(p, left, "の" + place, false)) return true;
    }
    return false;
  }

 private:
  std::unique_ptr<plat::Font> font_;
};

// Looks at every page as it waits for the reader (a choice's question too), once each: a tag it
// shows names a place of the story.
class PlaceWatch {
 public:
  explicit PlaceWatch(GameDriver& g) : g_(g), places_(StoryPlaces()) {}

  std::function<bool()> Until(std::function<bool()> done) {
    return [this, done = std::move(done)] {
      Look();
      return done();
    };
  }

  void Look() {
    if (!g_.PageWaits() && !g_.ChoiceWaits()) return;
    const CScript& script = g_.App().Scenario().script;
    if (!looked_.insert({g_.Scene(), script.GetPosition()}).second) return;
    ++pages;
    const Picture shown = g_.Frame();
    const int32_t left = TagReader::Find(shown);
    if (left == -1) return;
    ++labelled;
    if (reader_.NamesAPlace(shown, left, places_)) return;
    std::string scene = g_.Scene();
    const std::string line = plat::Cp932ToUtf8Lenient(g_.App().Scenario().message_window.line[0].GetString());
    ADD_FAILURE() << "on " << scene << " 「" << line << "」 the place label (x " << left
                  << " to 792) names none of the story's places (" << Joined(places_) << ")";
    std::replace(scene.begin(), scene.end(), '/', '-');
    g_.Shot("places-" + scene + "-" + std::to_string(pages));
  }

  bool Ready() const { return reader_.HasFont() && !places_.empty(); }
  int pages = 0, labelled = 0;

 private:
  GameDriver& g_;
  std::vector<std::string> places_;
  TagReader reader_;
  std::set<std::pair<std::string, int32_t>> looked_;
};

void PlayLookingAtThePlaces(const sample_test::Way& way) {
  SCOPED_TRACE(way.name);
  GameDriver g;
  PlaceWatch watch(g);
  ASSERT_TRUE(watch.Ready()) << "no font or no places to read the labels by";
  ASSERT_TRUE(sample_test::PlayWay(
      g, way,
      [&](const std::function<bool()>& done, const char* what) {
        // The ending's scene is read to its end within 10 clicks, each other step within 20.
        const int max_clicks = std::strcmp(what, sample_test::kTheEndingsEnd) == 0 ? 10 : 20;
        return g.ReadUntil(watch.Until(done), max_clicks, what);
      },
      [&] { watch.Look(); }));
  // Most pages stand in a place with its tag.
  EXPECT_GT(watch.labelled * 2, watch.pages) << watch.labelled << " of " << watch.pages << " pages show a label";
}

TEST(SamplePlates, OnTheWayUpTheRiverAndTheBridgeEveryPlaceLabelNamesAPlaceOfTheStory) {
  PlayLookingAtThePlaces(sample_test::ways::kUpRiverRiverAtNight);
}

TEST(SamplePlates, OnTheWayAsleepSchoolAndHomeEveryPlaceLabelNamesAPlaceOfTheStory) {
  PlayLookingAtThePlaces(sample_test::ways::kAsleepSchoolHome);
}

TEST(SamplePlates, OnTheWayAsleepTheRiverAndTheRooftopEveryPlaceLabelNamesAPlaceOfTheStory) {
  PlayLookingAtThePlaces(sample_test::ways::kAsleepRiverRooftop);
}

TEST(SamplePlates, OnTheWayUpSchoolAndTheRooftopEveryPlaceLabelNamesAPlaceOfTheStory) {
  PlayLookingAtThePlaces(sample_test::ways::kUpSchoolRooftop);
}

TEST(SamplePlates, InTheExtraScenarioEveryPlaceLabelNamesAPlaceOfTheStory) {
  GameDriver g;
  PlaceWatch watch(g);
  ASSERT_TRUE(watch.Ready()) << "no font or no places to read the labels by";
  ASSERT_TRUE(g.StartExtraScenario());
  ASSERT_TRUE(g.ReadUntil(watch.Until([&] { return g.Stage() == GAMESTAGE_LOGO; }), 20, "the logo after it"));
  EXPECT_GT(watch.labelled, 0) << "of " << watch.pages << " pages";
}

// The map's heading is light text on a dark bar across the top. Over a frame, its text shows as
// long as its letters are lighter than the bar between them, by more than the faint flecks a
// scene's own picture has there.
class MapHeading {
 public:
  // The map's frame: where its letters and its bar are, left of the corner where scenes have
  // their tags.
  explicit MapHeading(const Picture& map) {
    for (int32_t y = 4; y < 38; ++y) {
      for (int32_t x = 316; x < 690; ++x) {
        const uint32_t px = map.At(x, y);
        const int level = static_cast<int>((px >> 16 & 0xFF) + (px >> 8 & 0xFF) + (px & 0xFF)) / 3;
        if (level > 200) letters_.push_back({x, y});
        if (level < 90) bar_.push_back({x, y});
      }
    }
  }
  bool Usable() const { return letters_.size() > 200 && bar_.size() > 2000; }

  // How much lighter its letters are than its bar in `p` (0..255).
  double Contrast(const Picture& p) const { return Mean(p, letters_) - Mean(p, bar_); }

 private:
  static double Mean(const Picture& p, const std::vector<std::pair<int32_t, int32_t>>& at) {
    double sum = 0;
    for (const auto& [x, y] : at) {
      const uint32_t px = p.At(x, y);
      sum += ((px >> 16 & 0xFF) + (px >> 8 & 0xFF) + (px & 0xFF)) / 3.0;
    }
    return sum / static_cast<double>(at.size());
  }
  std::vector<std::pair<int32_t, int32_t>> letters_, bar_;
};

// From the map into each ending: once the ending's plate has changed from the map's (its place, or
// its time of day), no frame shows the map's heading, and the ending's first page shows its place.
struct Ending {
  const char* name;
  int32_t first_answer_y, second_answer_y;  // a route whose map offers it
  int32_t map_x, map_y;                     // its destination on the map
  const char* scene;
  const char* place;  // what its first page's label names
};

void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.name;
}

class EndingEntries : public ::testing::TestWithParam<Ending> {};

TEST_P(EndingEntries, TheEndingComesInWithoutTheMapsHeadingAndShowsItsPlace) {
  const Ending& ending = GetParam();
  GameDriver g;
  ASSERT_TRUE(g.StartNewGame());
  for (const int32_t answer : {ending.first_answer_y, ending.second_answer_y}) {
    ASSERT_TRUE(g.AnswerTheNextChoice(400, answer));
  }
  ASSERT_TRUE(g.ReadUntil([&] { return g.Stage() == GAMESTAGE_MAP; }, 20, "the map"));
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_MAP, 100, "the map's destinations"));
  const MapHeading heading(g.Frame());
  ASSERT_TRUE(heading.Usable()) << "no heading found on the map";
  ASSERT_GT(heading.Contrast(g.Frame()), 100);
  // The calendar's place and time of day as the map leaves them.
  const int32_t map_place = g.Flag(24), map_time = g.Flag(25);
  g.Click(ending.map_x, ending.map_y);
  int looked = 0, showing = 0;
  double most = 0;
  int64_t first_seen = -1, last_seen = -1;
  ASSERT_TRUE(g.RunUntil(
      [&] {
        if (g.Scene() == ending.scene && (g.Flag(24) != map_place || g.Flag(25) != map_time)) {
          ++looked;
          const double contrast = heading.Contrast(g.Frame());
          if (contrast > 12) {
            if (showing++ == 0) {
              first_seen = g.frame();
              g.Shot(std::string("places-") + ending.name + "-under-the-map");
            }
            last_seen = g.frame();
          }
          most = std::max(most, contrast);
        }
        return g.Scene() == ending.scene && g.PageWaits();
      },
      1200, std::string("the first page of ") + ending.scene));
  EXPECT_GT(looked, 10) << "the plate changed " << looked << " frames before the first page";
  EXPECT_EQ(showing, 0) << "the map's heading shows under the plate of " << ending.scene << " in " << showing
                        << " frames, from frame " << first_seen << " to " << last_seen << " (its letters up to " << most
                        << " lighter than its bar)";
  g.Shot(std::string("places-") + ending.name + "-first-page");
  TagReader reader;
  ASSERT_TRUE(reader.HasFont());
  const Picture page = g.Frame();
  const int32_t left = TagReader::Find(page);
  ASSERT_NE(left, -1) << "the first page of " << ending.scene << " shows no place label";
  EXPECT_TRUE(reader.NamesAPlace(page, left, {ending.place}))
      << "the label of the first page of " << ending.scene << " does not name " << ending.place;
}

INSTANTIATE_TEST_SUITE_P(SamplePlates, EndingEntries,
                         ::testing::Values(Ending{"home", 223, 223, 153, 453, "B/3/10", "家"},
                                           Ending{"rooftop", 165, 223, 547, 365, "B/3/20", "屋上"},
                                           Ending{"bridge", 165, 165, 704, 244, "B/3/40", "橋"}),
                         [](const ::testing::TestParamInfo<Ending>& param) { return std::string(param.param.name); });

}  // namespace
