// Every frame of the sample game's routes and its extra scenario agrees with itself: the calendar
// plate's time of day with the picture it lies on (a night plate over daylight, or a morning plate
// over the night, is a picture the stage put back or a scene that came in late), and the first
// frame after a date change with the day it changed to; a character is drawn once (standing, or as
// a close-up, or in a cut-in's band, never two of them at once); and while an iris's black is up
// nothing is drawn over it. What is drawn is read from the frame's draw lists and character slots,
// what it looks like from the presented frame and the scene's picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/data/resource_table.h"
#include "engine/render/character_layer.h"
#include "engine/render/draw_command.h"
#include "engine/render/graphics_objects.h"
#include "engine/render/render_handoff.h"
#include "engine/script/script.h"
#include "engine/script/script_state.h"
#include "platform/gfx/gfx_lock.h"
#include "platform/gfx/gfx_types.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/surface.h"
#include "tests/sample/game_driver.h"
#include "tests/support/build_dirs.h"
#include "tests/support/sanitizers.h"

namespace {

using sample_test::GameDriver;
using sample_test::Picture;

constexpr int32_t W = 800, H = 600;

// The characters of the sample (lines of charaid.tbl) and the pictures that show them (bmp.tbl):
// standing pictures, close-ups brought in as picture cut-ins, and the character cut-in's portraits
// ("CUTIN%04d.KG", numbered as the characters are).
constexpr int32_t kMina = 2, kSora = 4;
const std::map<int32_t, int32_t> kStanding = {{100, kMina}, {101, kMina}, {102, kSora}};
const std::map<int32_t, int32_t> kCloseUps = {{103, kMina}};

const char* Name(int32_t character) {
  return character == kMina ? "ミナ" : character == kSora ? "ソラ" : "someone";
}

// The calendar's time-of-day chips in the message window's sheet (texture 5): a 3 x 3 grid of
// 68 x 21 chips from (800, 334); 0 早朝, 1 朝, 2 昼, 3 午後, 4 放課後, 5 夕方, 6 夜, 7 深夜, 8 明け方.
constexpr int32_t kWindowSheet = 5;
const char* const kTimes[9] = {"早朝", "朝", "昼", "午後", "放課後", "夕方", "夜", "深夜", "明け方"};

// The time of day the plate drawn on this frame shows, -1 when none is drawn.
int32_t PlateTime(CMorvane& app) {
  if (!app.Handoff().Switches().upper_sprites) return -1;
  for (const DrawCommand& c : app.Handoff().draw_lists[kUpperDrawList]) {
    if (!c.active || c.kind != DRAW_IMAGE || c.slot != kWindowSheet || c.alpha <= 0) continue;
    const SpriteRect& s = c.source;
    if (s.right - s.left != 68 || s.bottom - s.top != 21 || s.left < 800 || s.top < 334) continue;
    if ((s.left - 800) % 68 != 0 || (s.top - 334) % 21 != 0) continue;
    const int32_t column = (s.left - 800) / 68, row = (s.top - 334) / 21;
    if (column > 2 || row > 2 || c.x + 68 <= 0) continue;
    return row * 3 + column;
  }
  return -1;
}

// What the picture under the plate looks like, from its sky: the top of the scene's picture (the
// background layer, without the characters, effects and fades drawn over it) right of the plate. A
// daylight sky is light, a night sky dark; plain black or white (a fade, a flash) is neither.
enum class Light { kDay, kNight, kNeither };

// The mean of the three channels over the sky's strip of a surface, -1 when it has none.
double SkyBrightness(const plat::Surface& surface) {
  plat::GraphicsLock lock(plat::GraphicsMutex());
  const plat::PixelView v = surface.Pixels();
  const int bpp = plat::FormatBytesPerPixel(v.format);
  if (v.bits == nullptr || bpp <= 0 || v.height < 40) return -1;
  double sum = 0;
  int64_t n = 0;
  for (int32_t y = 0; y < 40; y += 2) {
    for (int32_t x = 300; x < std::min(v.width, W); x += 2) {
      const uint32_t c = plat::ReadPixel(v.format, v.bits + y * v.pitch + x * bpp);
      sum += ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3.0;
      ++n;
    }
  }
  return n == 0 ? -1 : sum / static_cast<double>(n);
}

Light LightOf(double brightness) {
  if (brightness < 8 || brightness > 247) return Light::kNeither;
  if (brightness >= 150) return Light::kDay;
  if (brightness < 110) return Light::kNight;
  return Light::kNeither;
}

bool IsDaytime(int32_t time) {
  return time >= 1 && time <= 4;
}
bool IsNighttime(int32_t time) {
  return time == 6 || time == 7;
}

// The time of day of each scene that shows the calendar, as its text has it (sample/calendar.txt:
// scene, month/day, time of day, place, separated by tabs).
const std::map<std::string, int32_t>& TheCalendarTimes() {
  static const std::map<std::string, int32_t> times = [] {
    std::map<std::string, int32_t> t;
    std::ifstream in(std::string(testing_support::SourceDir()) + "/sample/calendar.txt");
    EXPECT_TRUE(in.good()) << "sample/calendar.txt cannot be read";
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream columns(line);
      std::string scene, day;
      int32_t time = -1;
      if (std::getline(columns, scene, '\t') && std::getline(columns, day, '\t') && columns >> time) t[scene] = time;
    }
    EXPECT_FALSE(t.empty()) << "sample/calendar.txt has no rows";
    return t;
  }();
  return times;
}

// Whether a command draws something on the screen.
bool OnScreen(const DrawCommand& c) {
  plat::GfxRect dest, source;
  if (!c.active || c.alpha <= 0 || !PlaceCommand(c, true, &dest, &source)) return false;
  return dest.right > 0 && dest.bottom > 0 && dest.left < W && dest.top < H && dest.Width() > 0 && dest.Height() > 0;
}

// The iris's edge pieces: the solid part of "mask.kg" (texture 22) stretched over the screen round
// its circle. Their rectangles on the screen, where the frame must be black.
constexpr int32_t kIrisTexture = 22;
std::vector<plat::GfxRect> IrisBlack(CMorvane& app) {
  std::vector<plat::GfxRect> black;
  CDD9Texture* mask = app.GetTexture(kIrisTexture);
  if (mask == nullptr || std::strcmp(mask->GetFileName(), "mask.kg") != 0) return black;
  if (!app.Handoff().Switches().lower_sprites) return black;
  for (const DrawCommand& c : app.Handoff().draw_lists[kLowerDrawList]) {
    if (c.slot != kIrisTexture || c.kind != DRAW_IMAGE || c.alpha < 255 || !OnScreen(c)) continue;
    if (c.source.left != 256 || c.source.top != 256 || c.source.right != 264 || c.source.bottom != 264) continue;
    plat::GfxRect dest, source;
    PlaceCommand(c, true, &dest, &source);
    dest.left = std::max(dest.left, 0);
    dest.top = std::max(dest.top, 0);
    dest.right = std::min(dest.right, W);
    dest.bottom = std::min(dest.bottom, H);
    if (dest.Width() > 0 && dest.Height() > 0) black.push_back(dest);
  }
  return black;
}

// Looks at every frame it is given; each fault is told once per scene, with the first frame it
// was seen at and how many frames showed it.
class SceneWatch {
 public:
  explicit SceneWatch(GameDriver& g) : g_(g) {
    ResourceTables tables;
    EXPECT_TRUE(tables.Load((sample_test::GameFolder() + "/data.fpk").c_str(), false));
    for (const auto& [id, who] : kCloseUps) close_up_files_[tables.pictures[id].name.GetString()] = who;
  }
  ~SceneWatch() {
    for (const auto& [fault, seen] : found_) {
      ADD_FAILURE() << fault << ": first at frame " << seen.first << details_[fault] << ", in " << seen.second
                    << " frames";
    }
  }

  void Look() {
    ++frames;
    const int32_t stage = g_.Stage();
    const bool after_date_change = last_stage_ == GAMESTAGE_DATECHANGE && stage != GAMESTAGE_DATECHANGE;
    last_stage_ = stage;
    date_changes += after_date_change;
    if (after_date_change) LookAfterTheDateChange();
    LookAtTheCast();
    // Under a sanitizer the pictures of every fourth frame are looked at: reading them is minutes
    // there, and the ordinary build looks at them all.
    if (testing_support::kSanitized && frames % 4 != 0) return;
    ++looked;
    LookAtThePlate();
    LookAtTheIris();
  }

  int64_t frames = 0, looked = 0, plates = 0, irises = 0, date_changes = 0;
  std::set<int32_t> close_ups, cut_ins;  // the characters seen in each

 private:
  // The light of the scene's picture (the background layer), and its sky's brightness.
  Light PictureLight(double* sky) {
    const CDD9Surface* layer = g_.App().GetSurface(0);
    *sky = layer == nullptr || layer->GetSurface() == nullptr ? -1 : SkyBrightness(*layer->GetSurface());
    return LightOf(*sky);
  }

  // The first frame after a date change shows the new day at once: a picture of the time of day
  // the scene's text has (sample/calendar.txt), not the one from before the change.
  void LookAfterTheDateChange() {
    const auto row = TheCalendarTimes().find(g_.Scene());
    if (row == TheCalendarTimes().end() || row->second < 0 || row->second > 8) return;
    double sky = 0;
    const Light light = PictureLight(&sky);
    const Light wanted = IsNighttime(row->second) ? Light::kNight : IsDaytime(row->second) ? Light::kDay : light;
    if (light != wanted) {
      Found(g_.Scene() + ": the first frame after the date change shows a picture of another time than " +
                kTimes[row->second],
            "date", " (its sky's brightness " + std::to_string(static_cast<int>(sky)) + ")");
    }
  }

  // A plate of the day over a night sky, or of the night over a daylight sky.
  void LookAtThePlate() {
    const int32_t time = PlateTime(g_.App());
    if (time < 0) return;
    ++plates;
    double sky = 0;
    const Light light = PictureLight(&sky);
    if ((IsNighttime(time) && light == Light::kDay) || (IsDaytime(time) && light == Light::kNight)) {
      char text[80];
      std::snprintf(text, sizeof text, " (its sky's brightness %.0f)", sky);
      Found(g_.Scene() + ": the plate reads " + kTimes[time] + " over a " +
                (light == Light::kDay ? "daylight" : "night") + " picture",
            "plate", text);
    }
  }

  // Each character drawn once: standing (one slot), as a close-up, or in a cut-in's band.
  void LookAtTheCast() {
    CMorvane& app = g_.App();
    const RenderHandoff& h = app.Handoff();
    std::map<int32_t, std::vector<std::string>> drawn;  // character -> how
    if (h.Switches().characters) {
      for (int i = 0; i < 3; ++i) {
        const CharacterSlot& k = h.render_character_slots[i];
        const auto who = kStanding.find(k.picture);
        if (k.used == 0 || who == kStanding.end()) continue;
        char name[sizeof k.name + 1] = {};
        std::memcpy(name, k.name, sizeof k.name);
        CDD9Texture* picture = app.Graphics().kg_manager.Get(CQVString(name));
        if (picture == nullptr) continue;
        const int32_t w = picture->GetWidth(), ht = picture->GetHeight();
        const CharacterPose pose = GetCharacterPose(k, h.snapshot_frame.load(), w, ht);
        const int32_t x = pose.x + pose.dx, y = pose.y + pose.dy;
        if (!pose.drawn || x + w / 2 <= 0 || x - w / 2 >= W || y >= H || y + ht <= 0) continue;
        drawn[who->second].push_back("standing (picture " + std::to_string(k.picture) + ")");
      }
    }
    if (h.Switches().upper_sprites || h.Switches().cut_in) {
      std::set<std::pair<int32_t, std::string>> seen;
      for (const DrawCommand& c : h.draw_lists[kUpperDrawList]) {
        if (c.kind != DRAW_IMAGE || c.slot >= kPackedSlotThreshold || !OnScreen(c)) continue;
        CDD9Texture* texture = app.GetTexture(c.slot);
        if (texture == nullptr) continue;
        const std::string file = texture->GetFileName();
        int32_t portrait = -1;
        const auto close_up = close_up_files_.find(file);
        if (c.slot == 13 && close_up != close_up_files_.end()) {
          if (seen.insert({close_up->second, "close-up"}).second) drawn[close_up->second].push_back("close-up");
          close_ups.insert(close_up->second);
        } else if ((c.slot == 14 || c.slot == 15) && std::sscanf(file.c_str(), "CUTIN%d", &portrait) == 1) {
          // A portrait and its after-images are one drawing of the character.
          if (seen.insert({portrait, "cut-in"}).second) drawn[portrait].push_back("cut-in portrait");
          cut_ins.insert(portrait);
        }
      }
    }
    for (const auto& [who, ways] : drawn) {
      if (ways.size() < 2) continue;
      std::string text;
      for (const std::string& w : ways) text += (text.empty() ? "" : " and ") + w;
      Found(g_.Scene() + ": " + Name(who) + " is drawn twice, " + text, "twice");
    }
  }

  // Over an iris's black, the frame stays black: no character, window, plate or picture on it.
  void LookAtTheIris() {
    const std::vector<plat::GfxRect> black = IrisBlack(g_.App());
    if (black.empty()) return;
    ++irises;
    const Picture now = g_.Frame();
    int64_t lit = 0;
    plat::GfxRect where{W, H, 0, 0};
    for (size_t i = 0; i < black.size(); ++i) {
      const plat::GfxRect& r = black[i];
      for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
          bool counted = false;  // by an edge piece before this one
          for (size_t j = 0; j < i; ++j) {
            const plat::GfxRect& o = black[j];
            counted = counted || (x >= o.left && x < o.right && y >= o.top && y < o.bottom);
          }
          const uint32_t c = now.At(x, y);
          if (counted || std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}) <= 24) continue;
          ++lit;
          where = {std::min(where.left, x), std::min(where.top, y), std::max(where.right, x + 1),
                   std::max(where.bottom, y + 1)};
        }
      }
    }
    if (lit < 50) return;
    std::string what;
    const RenderHandoff& h = g_.App().Handoff();
    for (const CharacterSlot& k : h.render_character_slots) {
      if (k.used != 0 && h.Switches().characters) what += " a standing character, picture " + std::to_string(k.picture);
    }
    if (g_.App().Scenario().message_window.visible && h.Switches().message_window) what += " the message window";
    if (what.empty()) what = " something";
    char text[160];
    std::snprintf(text, sizeof text, " (%lld pixels, within (%d, %d)-(%d, %d))", static_cast<long long>(lit),
                  where.left, where.top, where.right, where.bottom);
    Found(g_.Scene() + ": over the iris's black is drawn" + what, "iris", text);
  }

  // `fault` names what is seen, the same on every frame that shows it; `first` tells how it
  // looked on the first of them.
  void Found(const std::string& fault, const char* shot, const std::string& first = "") {
    auto [it, added] = found_.try_emplace(fault, g_.frame(), 0);
    ++it->second.second;
    if (added) {
      details_[fault] = first;
      g_.Shot("scenes-" + std::to_string(found_.size()) + "-" + shot + "-frame-" + std::to_string(g_.frame()));
    }
  }

  GameDriver& g_;
  int32_t last_stage_ = -1;
  std::map<std::string, int32_t> close_up_files_;  // the close-ups' pictures by file name
  std::map<std::string, std::pair<int64_t, int64_t>> found_;
  std::map<std::string, std::string> details_;
};

void PlayLookingAtEveryFrame(const sample_test::Way& way) {
  SCOPED_TRACE(way.name);
  GameDriver g;
  SceneWatch watch(g);
  ASSERT_TRUE(sample_test::PlayWay(g, way, [&](const std::function<bool()>& done, const char* what) {
    return g.ReadEveryFrame([&] { watch.Look(); }, done, 20000, what);
  }));
  // The plate was looked at on most frames, and the cut-in of two by the river at night.
  EXPECT_GT(watch.plates, watch.looked / 2) << "of " << watch.looked << " frames";
  EXPECT_EQ(watch.cut_ins, (std::set<int32_t>{kMina, kSora}));
  // ミナ's close-up by the river of petals was seen on the routes by the river.
  EXPECT_EQ(watch.close_ups, way.second_answer_y == 165 ? std::set<int32_t>{kMina} : std::set<int32_t>{});
  EXPECT_EQ(watch.date_changes, 1);
}

TEST(SampleScenes, EveryFrameOfTheRiverRouteAgreesWithItself) {
  PlayLookingAtEveryFrame(sample_test::ways::kUpRiverRiverAtNight);
}

TEST(SampleScenes, EveryFrameOfTheSleepySchoolRouteAgreesWithItself) {
  PlayLookingAtEveryFrame(sample_test::ways::kAsleepSchoolHome);
}

TEST(SampleScenes, EveryFrameOfTheRooftopRouteAgreesWithItself) {
  PlayLookingAtEveryFrame(sample_test::ways::kUpSchoolRooftop);
}

TEST(SampleScenes, EveryFrameOfTheSleepyRiverRouteAgreesWithItself) {
  PlayLookingAtEveryFrame(sample_test::ways::kAsleepRiverRooftop);
}

// The extra scenario: the rings of light and the closing iris.
TEST(SampleScenes, EveryFrameOfTheExtraScenarioAgreesWithItself) {
  GameDriver g;
  SceneWatch watch(g);
  ASSERT_TRUE(g.StartExtraScenario());
  ASSERT_TRUE(
      g.ReadEveryFrame([&] { watch.Look(); }, [&] { return g.Stage() == GAMESTAGE_LOGO; }, 40000, "the logo after it"));
  EXPECT_GT(watch.irises, watch.looked / 5) << "of " << watch.looked << " frames";
}

}  // namespace
