// What the sample game's pictures show where a player looks closely: the night halos fade without
// rings, the configuration's rows and tabs line up, the sound page's sample buttons stand level
// with their toggles, and the date change's calendar page keeps clear of the screen's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "media/graphics/kg_image.h"
#include "platform/image/image_file.h"
#include "tests/sample/game_driver.h"

namespace {

std::string Member(const std::string& archive, const std::string& name) {
  return sample_test::ArchiveMember(archive, name);
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[static_cast<size_t>(y) * width + x];
  }
};

// A KG sheet or a BMP/PNG picture of the sample, decoded.
Picture Load(const char* archive, const char* name) {
  Picture p;
  const std::string bytes = Member(archive, name);
  if (bytes.empty()) return p;
  if (bytes.compare(0, 2, "BM") == 0 || bytes.compare(1, 3, "PNG") == 0) {
    plat::DecodedImage image;
    if (plat::DecodeImageFromMemory(bytes.data(), bytes.size(), &image) != plat::kGfxOk) return p;
    p.width = static_cast<int>(image.info.width);
    p.height = static_cast<int>(image.info.height);
    p.pixels = std::move(image.pixels);
    return p;
  }
  CKG kg;
  if (!kg.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return p;
  p.width = kg.GetWidth();
  p.height = kg.GetHeight();
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  kg.Decode(p.pixels.data());
  return p;
}

int Channel(uint32_t pixel, int shift) {
  return static_cast<int>(pixel >> shift & 0xFF);
}
int Brightness(uint32_t pixel) {
  return Channel(pixel, 16) + Channel(pixel, 8) + Channel(pixel, 0);
}

// The screen box that a source rectangle's drawn (non-transparent) pixels cover when drawn at x, y.
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);  // right, bottom exclusive
  bool Empty() const { return right <= left; }
  int Middle2() const { return top + bottom; }  // twice the vertical middle
  std::string Describe() const {
    return std::to_string(left) + "," + std::to_string(top) + " - " + std::to_string(right) + "," +
           std::to_string(bottom);
  }
};
template <typename Pred>
Box InkWhere(const Picture& sheet, int sl, int st, int sr, int sb, int x, int y, Pred is_ink) {
  Box box;
  for (int sy = st; sy < sb; ++sy) {
    for (int sx = sl; sx < sr; ++sx) {
      if (!is_ink(sheet.At(sx, sy))) continue;
      box.left = std::min(box.left, x + sx - sl);
      box.top = std::min(box.top, y + sy - st);
      box.right = std::max(box.right, x + sx - sl + 1);
      box.bottom = std::max(box.bottom, y + sy - st + 1);
    }
  }
  return box;
}
Box InkOf(const Picture& sheet, int sl, int st, int sr, int sb, int x, int y) {
  return InkWhere(sheet, sl, st, sr, sb, x, y, [](uint32_t p) { return p >> 24 != 0; });
}

// A halo seen from its centre outwards: the middle brightness of the pixels at each whole distance
// within the given directions (the middle value passes over stars, petals and thin posts). A smooth
// halo changes a little at every step; a stack of discs holds still and then jumps at each rim.
struct Halo {
  const char* name;
  int cx, cy;
  int from, to;                                    // distances: from clear of the lit object to past the halo's end
  std::vector<std::pair<double, double>> sectors;  // directions in degrees, 0 = right, 90 = down
};

std::vector<int> Profile(const Picture& p, const Halo& h) {
  std::vector<std::vector<int>> rings(static_cast<size_t>(h.to + 1));
  for (int y = h.cy - h.to - 1; y <= h.cy + h.to + 1; ++y) {
    for (int x = h.cx - h.to - 1; x <= h.cx + h.to + 1; ++x) {
      const double dx = x - h.cx, dy = y - h.cy;
      const int r = static_cast<int>(std::lround(std::hypot(dx, dy)));
      if (r < h.from || r > h.to) continue;
      double angle = std::atan2(dy, dx) * 180 / M_PI;
      if (angle < 0) angle += 360;
      bool inside = false;
      for (const auto& [a, b] : h.sectors) {
        inside = inside || (a <= b ? angle >= a && angle <= b : angle >= a || angle <= b);
      }
      if (inside) rings[static_cast<size_t>(r)].push_back(Brightness(p.At(x, y)));
    }
  }
  std::vector<int> profile;
  for (int r = h.from; r <= h.to; ++r) {
    std::vector<int>& ring = rings[static_cast<size_t>(r)];
    if (ring.empty()) return {};
    std::nth_element(ring.begin(), ring.begin() + static_cast<long>(ring.size() / 2), ring.end());
    profile.push_back(ring[ring.size() / 2]);
  }
  return profile;
}

// The halos of the home at night, where the ending comes: the three lit windows, the street lamp
// and the moon. Each fades out without steps: no change between neighbouring distances is more
// than twice the average change over the halo (plus a level of rounding per colour).
TEST(SamplePictures, TheHalosOfTheHomeAtNightFadeWithoutRings) {
  const Picture home = Load("cg.fpk", "BG006.BMP");
  ASSERT_EQ(home.width, 800);
  const Halo halos[] = {
      {"the moon", 636, 84, 29, 44, {{0, 360}}},
      {"the street lamp", 720, 218, 12, 64, {{0, 360}}},
      {"the left window", 365, 270, 36, 74, {{60, 120}}},  // down over the wall
      {"the right window", 555, 270, 36, 74, {{60, 120}}},
      {"the upper window", 460, 172, 34, 63, {{345, 15}, {165, 195}}},  // sideways over the roof
  };
  for (const Halo& h : halos) {
    const std::vector<int> profile = Profile(home, h);
    ASSERT_FALSE(profile.empty()) << h.name;
    int largest = 0, at = 0, total = 0;
    for (size_t i = 1; i < profile.size(); ++i) {
      const int step = std::abs(profile[i] - profile[i - 1]);
      total += step;
      if (step > largest) largest = step, at = h.from + static_cast<int>(i);
    }
    const double average = static_cast<double>(total) / static_cast<double>(profile.size() - 1);
    EXPECT_GT(total, 30) << h.name << " shows no halo";
    EXPECT_LE(largest, 2 * average + 3) << h.name << ": a step of " << largest << " at distance " << at
                                        << ", the average step " << average;
  }
}

// The graphics page's rows (screen mode, smooth text, effects, effects while skipping, window
// opacity, the face) have their names on the page's background, each before its controls: the
// names start at one left edge, whatever the width of the controls after them.
TEST(SamplePictures, TheConfigurationsGraphicsRowsShareOneLeftEdge) {
  const Picture page = Load("chip.fpk", "CFGGraB.bmp");
  ASSERT_EQ(page.width, 800);
  const struct {
    const char* name;
    int top, bottom, controls;  // the row's band and where its first control starts
  } rows[] = {{"screen mode", 128, 157, 349},    {"smooth text", 198, 227, 485},
              {"effects", 267, 296, 485},        {"effects while skipping", 336, 365, 485},
              {"window opacity", 396, 447, 454}, {"face", 473, 514, 292}};
  const auto dark = [](uint32_t p) { return Channel(p, 16) < 0x80 && Channel(p, 8) < 0x80 && Channel(p, 0) < 0x90; };
  std::vector<int> lefts;
  for (const auto& r : rows) {
    const Box name = InkWhere(page, 0, r.top, r.controls, r.bottom, 0, r.top, dark);
    ASSERT_FALSE(name.Empty()) << r.name << " has no name before its controls";
    EXPECT_LE(name.right + 6, r.controls) << r.name << ": its name " << name.Describe() << " runs up to its controls";
    lefts.push_back(name.left);
  }
  for (size_t i = 1; i < lefts.size(); ++i) {
    EXPECT_LE(std::abs(lefts[i] - lefts[0]), 2)
        << rows[i].name << "'s name starts at x " << lefts[i] << ", " << rows[0].name << "'s at x " << lefts[0];
  }
}

// The two page tabs show the names of the other two pages (全般, 画面, 音) in one type size: the
// letters of each tab are as tall as those of the others, in every state.
TEST(SamplePictures, TheConfigurationsPageTabsShareOneTypeSize) {
  const Picture sheet = Load("chip.fpk", "CFGChip.kg");
  ASSERT_GT(sheet.width, 0);
  const auto white = [](uint32_t p) {
    return p >> 24 != 0 && Channel(p, 16) >= 0xF4 && Channel(p, 8) >= 0xF4 && Channel(p, 0) >= 0xF4;
  };
  for (int state = 0; state < 3; ++state) {
    int lowest = 1000, highest = 0;
    for (int page = 0; page < 3; ++page) {
      const int left = 744 + 51 * state, top = 190 + 51 * page;
      const Box letters = InkWhere(sheet, left, top, left + 51, top + 51, 0, 0, white);
      ASSERT_FALSE(letters.Empty()) << "state " << state << ", page " << page;
      const int height = letters.bottom - letters.top;
      lowest = std::min(lowest, height);
      highest = std::max(highest, height);
    }
    EXPECT_LE(highest - lowest, 3) << "state " << state << ": letters from " << lowest << " to " << highest
                                   << " pixels tall";
  }
}

// On the sound page each voice toggle has its sample button (♪) beside it, and the effects'
// toggle too: the button's face stands level with the toggle's, in the toggle's every state.
TEST(SamplePictures, TheSoundPagesSampleButtonsStandLevelWithTheirToggles) {
  const Picture sheet = Load("chip.fpk", "CFGChip.kg");
  ASSERT_GT(sheet.width, 0);
  struct Pair {
    int toggle_x, toggle_y, sample_x, sample_y;
  };
  std::vector<Pair> pairs = {{706, 118, 751, 136}};  // the effects
  for (int k = 0; k < 11; ++k) {
    pairs.push_back(k < 6 ? Pair{300, 238 + 46 * k, 345, 256 + 46 * k}
                          : Pair{706, 238 + 46 * (k - 6), 751, 256 + 46 * (k - 6)});
  }
  const int toggles[6] = {712, 920, 972, 868, 764, 816};  // on, hovered, pressed; off, hovered, pressed
  const int samples[3] = {920, 946, 972};
  for (const Pair& p : pairs) {
    int worst = 0;
    std::string where;
    for (const int t : toggles) {
      const Box toggle = InkOf(sheet, t, 64, t + 52, 108, p.toggle_x, p.toggle_y);
      ASSERT_FALSE(toggle.Empty());
      for (const int s : samples) {
        const Box sample = InkOf(sheet, s, 36, s + 26, 62, p.sample_x, p.sample_y);
        ASSERT_FALSE(sample.Empty());
        const int apart = std::abs(toggle.Middle2() - sample.Middle2());
        if (apart > worst)
          worst = apart, where = "the toggle " + toggle.Describe() + ", its sample " + sample.Describe();
        EXPECT_LE(toggle.right, sample.left)
            << "the sample button covers the toggle at " << p.toggle_x << "," << p.toggle_y;
      }
    }
    EXPECT_LE(worst, 2) << "the toggle at " << p.toggle_x << "," << p.toggle_y << ": middles " << worst / 2.0
                        << " pixels apart, " << where;
  }
}

// On the sound page each slider's name (on the page's background, left of the slider) stands level
// with the slider's bar: its letters' middle within a few pixels of the bar's (the bar is drawn 11
// pixels below the slider's top, 28 high).
TEST(SamplePictures, TheSoundPagesNamesStandLevelWithTheirSliders) {
  const Picture page = Load("chip.fpk", "CFGSndB.bmp");
  ASSERT_EQ(page.width, 800);
  struct Slider {
    int left, top;
  };
  std::vector<Slider> sliders = {{97, 181}, {503, 121}, {503, 181}};  // music, effects, voices
  for (int i = 0; i < 6; ++i) {
    sliders.push_back({97, 241 + 46 * i});
    sliders.push_back({503, 241 + 46 * i});
  }
  const auto dark = [](uint32_t p) { return Channel(p, 16) < 0x80 && Channel(p, 8) < 0x80 && Channel(p, 0) < 0x90; };
  for (const Slider& s : sliders) {
    const int column = s.left < 400 ? 0 : 400;
    const Box name = InkWhere(page, column, s.top, s.left - 8, s.top + 43, column, s.top, dark);
    ASSERT_FALSE(name.Empty()) << "the slider at " << s.left << "," << s.top << " has no name";
    const int bar2 = 2 * (s.top + 11) + 28;
    EXPECT_LE(std::abs(name.Middle2() - bar2), 6)
        << "the slider at " << s.left << "," << s.top << ": its name " << name.Describe() << " stands "
        << (bar2 - name.Middle2()) / 2.0 << " pixels above its bar's middle";
  }
}

// The date change's calendar page (its frame, the season's picture in its window and a July
// date's additions) keeps a margin from the screen's left and bottom edges.
TEST(SamplePictures, TheDateChangesCalendarPageKeepsClearOfTheScreensEdges) {
  const Picture page = Load("chip.fpk", "DCChip1.KG");
  const Picture seasons = Load("chip.fpk", "DCChip2.KG");
  ASSERT_GT(page.width, 0);
  ASSERT_GT(seasons.width, 0);
  constexpr int kMargin = 8;
  const struct {
    const char* name;
    const Picture& sheet;
    int l, t, r, b, x, y;
  } pieces[] = {
      {"the page", page, 0, 0, 543, 362, 0, 238},
      {"the summer picture", seasons, 0, 0, 463, 355, 0, 245},
      {"the spring picture", seasons, 463, 0, 926, 355, 0, 245},
      {"the holidays' band", seasons, 0, 355, 394, 420, 68, 508},
      {"the first July mark", seasons, 394, 355, 460, 420, 60, 427},
      {"the second July mark", seasons, 460, 355, 519, 414, 232, 372},
  };
  for (const auto& p : pieces) {
    const Box ink = InkOf(p.sheet, p.l, p.t, p.r, p.b, p.x, p.y);
    ASSERT_FALSE(ink.Empty()) << p.name;
    EXPECT_GE(ink.left, kMargin) << p.name << " at " << ink.Describe();
    EXPECT_LE(ink.bottom, 600 - kMargin) << p.name << " at " << ink.Describe();
  }
  // The dates' plate above it, on the background, keeps the same margin from the top-left corner
  // and ends where the page ends.
  const Picture background = Load("chip.fpk", "DCBase.BMP");
  ASSERT_EQ(background.width, 800);
  const Box page_ink = InkOf(page, 0, 0, 543, 362, 0, 238);
  // The plate: what differs from the background's vertical gradient (as it shows at x 700) above
  // the page.
  Box plate;
  for (int y = 0; y < 230; ++y) {
    for (int x = 0; x < 700; ++x) {
      if (background.At(x, y) == background.At(700, y)) continue;
      plate = {std::min(plate.left, x), std::min(plate.top, y), std::max(plate.right, x + 1),
               std::max(plate.bottom, y + 1)};
    }
  }
  ASSERT_FALSE(plate.Empty());
  EXPECT_GE(plate.left, kMargin) << "the dates' plate at " << plate.Describe();
  EXPECT_GE(plate.top, kMargin) << "the dates' plate at " << plate.Describe();
  EXPECT_LE(std::abs(plate.right - page_ink.right), 1)
      << "the dates' plate at " << plate.Describe() << ", the page below at " << page_ink.Describe();
}

}  // namespace
