// The sample game's screen pictures fit the places the screens draw them at: pieces that the
// screens put next to each other show whole, neither covering nor covered by their neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/fpk.h"
#include "engine/ui/button_tables.h"
#include "media/graphics/kg_image.h"
#include "tests/support/build_dirs.h"

namespace {

const std::string kGame = std::string(testing_support::BinaryDir()) + "/sample";

struct Sheet {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[static_cast<size_t>(y) * width + x];
  }
  bool Ink(int x, int y) const { return At(x, y) >> 24 != 0; }
};

Sheet LoadSheet(const char* name, const char* archive = "chip.fpk") {
  Sheet sheet;
  CFPK fpk;
  std::string bytes;
  if (fpk.Create((kGame + "/" + archive).c_str()) && fpk.Open(name)) {
    bytes.resize(static_cast<size_t>(fpk.GetFileSize()));
    if (fpk.Read(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size())) bytes.clear();
  }
  CKG kg;
  if (bytes.empty() || !kg.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return sheet;
  sheet.width = kg.GetWidth();
  sheet.height = kg.GetHeight();
  sheet.pixels.resize(static_cast<size_t>(sheet.width) * sheet.height);
  kg.Decode(sheet.pixels.data());
  return sheet;
}

// Where the drawn pixels of a source rectangle land on the screen when it is drawn at (x, y).
struct Ink {
  int pixels = 0;
  int left = 800, top = 600, right = 0, bottom = 0;  // right and bottom exclusive
};
Ink InkOf(const Sheet& sheet, SpriteRect source, int x, int y) {
  Ink ink;
  for (int sy = source.top; sy < source.bottom; ++sy) {
    for (int sx = source.left; sx < source.right; ++sx) {
      if (!sheet.Ink(sx, sy)) continue;
      ++ink.pixels;
      const int px = x + sx - source.left, py = y + sy - source.top;
      ink.left = std::min(ink.left, px);
      ink.top = std::min(ink.top, py);
      ink.right = std::max(ink.right, px + 1);
      ink.bottom = std::max(ink.bottom, py + 1);
    }
  }
  return ink;
}

std::string Describe(const Ink& ink) {
  return "ink " + std::to_string(ink.left) + "," + std::to_string(ink.top) + " - " + std::to_string(ink.right) + "," +
         std::to_string(ink.bottom);
}

// A timed choice shows its gauge (frame at 26, 113, the bar in it, two large and two small digits)
// above the first choice bar, which the button manager draws over everything of bank 1.
TEST(SampleSheets, TheTimedChoicesGaugeShowsWholeAboveTheFirstChoiceBar) {
  const Sheet sheet = LoadSheet("MesChip.kg");
  ASSERT_GT(sheet.width, 0);
  const int first_bar_top = std::min(button_tables::kSelectButtons[0].hit.top,
                                     button_tables::kSelectButtons[button_tables::kSelectThreeBarsEntry].hit.top);
  const Ink frame = InkOf(sheet, {0, 1070, 752, 1108}, 26, 113);
  ASSERT_GT(frame.pixels, 0);
  EXPECT_LE(frame.bottom, first_bar_top) << "the frame, " << Describe(frame);
  // The bars under it are as wide as the gauge, in each of their three states.
  const Sheet bars = LoadSheet("selchip.kg");
  ASSERT_GT(bars.width, 0);
  const ButtonDef& first = button_tables::kSelectButtons[0];
  for (int state = 0; state < 3; ++state) {
    const Ink bar = InkOf(bars, {0, 56 * state, 763, 56 * state + 56}, first.hit.left, first.hit.top);
    EXPECT_EQ(bar.left, frame.left) << "bar state " << state << ", " << Describe(bar) << ", gauge " << Describe(frame);
    EXPECT_EQ(bar.right, frame.right) << "bar state " << state << ", " << Describe(bar) << ", gauge "
                                      << Describe(frame);
  }
  struct Piece {
    std::string name;
    SpriteRect source;
    int x, y;
  };
  std::vector<Piece> pieces = {{"bar", {0, 1108, 620, 1134}, 32, 119}};
  for (int d = 0; d < 10; ++d) {
    for (const int x : {672, 697}) {
      pieces.push_back({"large " + std::to_string(d), {754 + 27 * d, 1024, 781 + 27 * d, 1066}, x, 105});
    }
    for (const int x : {735, 750}) {
      pieces.push_back({"small " + std::to_string(d), {754 + 16 * d, 1066, 770 + 16 * d, 1088}, x, 124});
    }
  }
  for (const Piece& p : pieces) {
    const Ink ink = InkOf(sheet, p.source, p.x, p.y);
    EXPECT_GT(ink.pixels, 20) << p.name << " shows nothing";
    EXPECT_TRUE(ink.left >= frame.left && ink.top >= frame.top && ink.right <= frame.right &&
                ink.bottom <= frame.bottom)
        << p.name << " leaves the frame: " << Describe(ink) << ", frame " << Describe(frame);
  }
}

// A row of tabs drawn one over the other in order; the lit tab of the page shown is drawn first,
// beneath them all. Every pixel of a tab must show: no tab's picture reaches over another's.
struct Placed {
  std::string name;
  SpriteRect source;
  int x, y;
};
void ExpectNoTabCovered(const Sheet& sheet, const std::vector<Placed>& tabs) {
  std::vector<int> owner(800 * 600, -1);
  std::vector<int> shown(tabs.size(), 0);
  for (size_t t = 0; t < tabs.size(); ++t) {
    const Placed& p = tabs[t];
    EXPECT_GT(InkOf(sheet, p.source, p.x, p.y).pixels, 200) << p.name << " shows nothing";
    for (int sy = p.source.top; sy < p.source.bottom; ++sy) {
      for (int sx = p.source.left; sx < p.source.right; ++sx) {
        if (!sheet.Ink(sx, sy)) continue;
        const int x = p.x + sx - p.source.left, y = p.y + sy - p.source.top;
        EXPECT_TRUE(x >= 0 && x < 800 && y >= 0 && y < 600) << p.name << " leaves the screen at " << x << "," << y;
        if (x < 0 || x >= 800 || y < 0 || y >= 600) continue;
        int& o = owner[static_cast<size_t>(y) * 800 + x];
        if (o != -1) {
          ADD_FAILURE() << tabs[t].name << " covers " << tabs[static_cast<size_t>(o)].name << " at " << x << "," << y;
          return;
        }
        o = static_cast<int>(t);
      }
    }
  }
}

TEST(SampleSheets, TheStatusScreensTabsShowWholeWhicheverPageIsLit) {
  const Sheet sheet = LoadSheet("stchip.kg");
  ASSERT_GT(sheet.width, 0);
  const auto& buttons = button_tables::kStatusButtons;
  for (int page = 0; page < 11; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const ButtonDef& own = buttons[static_cast<size_t>(page) + 1];
    std::vector<Placed> tabs = {{"the lit tab", {58 * page, 81, 58 * page + 58, 108}, own.hit.left, own.hit.top}};
    for (int other = 0; other < 11; ++other) {
      if (other == page) continue;
      const ButtonDef& b = buttons[static_cast<size_t>(other) + 1];
      tabs.push_back({"tab " + std::to_string(other), b.source[0], b.hit.left, b.hit.top});
    }
    ExpectNoTabCovered(sheet, tabs);
  }
}

// The character pictures of the status pages share a few lines of their sheet where the two rows
// meet: those lines stay clear, or a page shows a strip of its neighbour's picture.
TEST(SampleSheets, TheStatusPicturesCarryNothingOfTheirNeighbours) {
  const Sheet sheet = LoadSheet("stchip2.kg");
  ASSERT_GT(sheet.width, 0);
  const SpriteRect pictures[] = {
      {693, 0, 819, 514},  {0, 0, 242, 518},      {242, 0, 470, 516},    {470, 0, 693, 512},    {819, 0, 1010, 510},
      {0, 514, 170, 1020}, {170, 514, 380, 1018}, {380, 514, 619, 1020}, {764, 514, 990, 1016}, {619, 514, 764, 1022}};
  for (const SpriteRect& p : pictures) {
    EXPECT_GT(InkOf(sheet, p, 0, 0).pixels, 10000) << "a picture shows nothing at " << p.left << "," << p.top;
    for (const SpriteRect& q : pictures) {
      const SpriteRect shared = {std::max(p.left, q.left), std::max(p.top, q.top), std::min(p.right, q.right),
                                 std::min(p.bottom, q.bottom)};
      if (&p == &q || shared.left >= shared.right || shared.top >= shared.bottom) continue;
      EXPECT_EQ(InkOf(sheet, shared, 0, 0).pixels, 0)
          << "the pictures at " << p.left << "," << p.top << " and " << q.left << "," << q.top << " share drawn lines "
          << shared.top << ".." << shared.bottom;
    }
  }
}

TEST(SampleSheets, TheSaveScreensPageTabsShowWholeInTheirTwoRows) {
  const Sheet sheet = LoadSheet("slchip.kg");
  ASSERT_GT(sheet.width, 0);
  const auto& buttons = button_tables::kSaveLoadPageButtons;
  for (int page = 0; page < 10; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const ButtonDef& own = buttons[static_cast<size_t>(page) + 1];
    std::vector<Placed> tabs = {{"the lit tab", {47 * page, 464, 47 * page + 47, 511}, own.hit.left, own.hit.top}};
    for (int other = 0; other < 10; ++other) {
      if (other == page) continue;
      const ButtonDef& b = buttons[static_cast<size_t>(other) + 1];
      tabs.push_back({"tab " + std::to_string(other), b.source[0], b.hit.left, b.hit.top});
    }
    ExpectNoTabCovered(sheet, tabs);
  }
}

// The backlog's oldest entry shown starts at y 47 (its name row and voice button); the header
// band of the background ends above it.
TEST(SampleSheets, TheBacklogsHeaderEndsAboveTheOldestEntryShown) {
  const Sheet sheet = LoadSheet("histback.kg");
  ASSERT_EQ(sheet.width, 800);
  constexpr int kOldestEntryTop = 413 - 122 * 3;
  const uint32_t band = sheet.At(400, 0);
  int band_bottom = 0;
  while (band_bottom < sheet.height && sheet.At(400, band_bottom) == band) ++band_bottom;
  EXPECT_LE(band_bottom, kOldestEntryTop);
}

// The system menu's panel hides what lies beneath it.
TEST(SampleSheets, TheSystemMenusPanelIsOpaque) {
  const Sheet sheet = LoadSheet("MesChip.kg");
  ASSERT_GT(sheet.width, 0);
  int see_through = 0;
  for (int y = 47; y < 271; ++y) {
    for (int x = 800; x < 967; ++x) see_through += sheet.At(x, y) >> 24 != 0xFF;
  }
  EXPECT_EQ(see_through, 0);
}

// The title menus' items take clicks over their whole rectangles: in each state an item's face
// covers every pixel of the rectangle, so that no click starts something beside the face.
TEST(SampleSheets, TheTitleMenusFacesCoverTheRectanglesThatTakeTheirClicks) {
  const Sheet sheet = LoadSheet("titlechip.kg");
  ASSERT_GT(sheet.width, 0);
  for (const auto& menu : {std::span<const ButtonDef>(button_tables::kTitleButtons),
                           std::span<const ButtonDef>(button_tables::kOmakeButtons),
                           std::span<const ButtonDef>(button_tables::kInitButtons)}) {
    for (const ButtonDef& b : menu) {
      for (int state = 0; state < 3; ++state) {
        const SpriteRect& source = b.source[state];
        int bare = 0, last_column = -1;
        for (int y = 0; y < b.hit.bottom - b.hit.top; ++y) {
          for (int x = 0; x < b.hit.right - b.hit.left; ++x) {
            if (sheet.Ink(source.left + x, source.top + y)) continue;
            ++bare;
            last_column = std::max(last_column, x);
          }
        }
        EXPECT_EQ(bare, 0) << "item at (" << b.hit.left << ", " << b.hit.top << "), state " << state << ": " << bare
                           << " pixels of its rectangle without its face, the last at column " << last_column;
      }
    }
  }
}

// A standing character's name on her chest hides the scene behind it.
TEST(SampleSheets, TheStandingCharactersNameTagsAreOpaque) {
  for (const char* name : {"MINA_A.KG", "MINA_B.KG", "SORA_A.KG"}) {
    const Sheet sheet = LoadSheet(name, "kg.fpk");
    ASSERT_GT(sheet.width, 0) << name;
    int see_through = 0;
    for (int y = 236; y < 266; ++y) {
      for (int x = 100; x < 200; ++x) see_through += sheet.At(x, y) >> 24 != 0xFF;
    }
    EXPECT_EQ(see_through, 0) << name;
  }
}

// A gallery's category picture is drawn with a grey shadow 20 pixels to its right; the shadow
// must end on the screen, or it shows as a grey strip cut off at the screen's edge.
TEST(SampleSheets, TheGalleriesCategoryPicturesShadowsEndOnTheScreen) {
  const Sheet sheets[2] = {LoadSheet("cgchip.kg"), LoadSheet("cgchip2.kg")};
  ASSERT_GT(sheets[0].width, 0);
  ASSERT_GT(sheets[1].width, 0);
  const struct {
    int sheet, x, y;
    SpriteRect source;
  } pictures[7] = {{0, 400, 94, {0, 361, 400, 810}},    {0, 446, 120, {400, 297, 687, 720}},
                   {1, 388, 94, {408, 449, 820, 898}},  {1, 478, 101, {675, 0, 892, 442}},
                   {0, 467, 116, {687, 297, 932, 724}}, {1, 476, 115, {0, 449, 211, 877}},
                   {1, 493, 112, {211, 449, 408, 880}}};
  constexpr int kShadowShift = 20;
  for (int category = 0; category < 7; ++category) {
    const auto& p = pictures[category];
    const Ink shadow = InkOf(sheets[p.sheet], p.source, p.x + kShadowShift, p.y);
    EXPECT_GT(shadow.pixels, 1000) << "category " << category;
    EXPECT_LE(shadow.right, 800) << "category " << category << ": " << Describe(shadow);
  }
}

// The recollection shows the hovered scene's caption (304 x 34) at 49, 429 on the page bar's
// picture at 15, 419, beside the page's own bar: a word on the bar's picture (its "分類") would
// show twice, once with the category and once with the scene. The bar is a bare plate, and every
// caption shows on it.
TEST(SampleSheets, TheRecollectionsHoverPlateCarriesOnlyTheScenesCaption) {
  const Sheet sheets[2] = {LoadSheet("cgchip.kg"), LoadSheet("cgchip2.kg")};
  ASSERT_GT(sheets[0].width, 0);
  ASSERT_GT(sheets[1].width, 0);
  const Sheet& bar = sheets[0];
  constexpr SpriteRect kBar = {0, 158, 370, 212};
  const uint32_t plate = bar.At(kBar.right - 2, kBar.top + 2);
  int marks = 0;
  for (int sy = kBar.top; sy < kBar.bottom; ++sy) {
    for (int sx = kBar.left; sx < kBar.right; ++sx) marks += bar.At(sx, sy) != plate;
  }
  EXPECT_EQ(marks, 0) << "the page bar's picture carries a word of its own";
  const struct {
    int sheet, left, top;
  } captions[] = {{0, 400, 724}, {0, 704, 724}, {0, 400, 758}, {0, 704, 758}, {1, 304, 932}, {1, 304, 966},
                  {0, 400, 792}, {0, 704, 792}, {0, 400, 826}, {0, 704, 826}, {0, 400, 860}, {0, 704, 860},
                  {1, 608, 898}, {0, 400, 894}, {0, 704, 894}, {0, 400, 928}, {0, 704, 928}, {0, 400, 962},
                  {0, 704, 962}, {1, 0, 880},   {1, 0, 914},   {1, 0, 948},   {1, 0, 982},   {1, 304, 898}};
  for (const auto& c : captions) {
    const Ink ink = InkOf(sheets[c.sheet], {c.left, c.top, c.left + 304, c.top + 34}, 49, 429);
    EXPECT_GT(ink.pixels, 50) << "the caption at " << c.left << "," << c.top << " of sheet " << c.sheet
                              << " shows nothing";
  }
}

// A save slot's hover and pressed frames stay within its row and, in the right column, clear of
// the window's edge.
TEST(SampleSheets, TheSaveSlotsFramesStayInsideTheirRowAndTheWindow) {
  const Sheet sheet = LoadSheet("slchip.kg");
  ASSERT_GT(sheet.width, 0);
  for (const ButtonDef& slot : button_tables::kSaveSlotButtons) {
    for (int state = 1; state < 3; ++state) {
      const Ink ink = InkOf(sheet, slot.source[state], slot.hit.left, slot.hit.top);
      const std::string what =
          "slot " + std::to_string(slot.id) + " state " + std::to_string(state) + ", " + Describe(ink);
      EXPECT_GT(ink.pixels, 500) << what;
      EXPECT_GT(ink.left, 0) << what;
      EXPECT_LT(ink.right, 800) << what;
      EXPECT_GE(ink.top, slot.hit.top) << what;
      EXPECT_LE(ink.bottom, slot.hit.top + 89) << what;
    }
  }
}

}  // namespace
