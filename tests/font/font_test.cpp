// Fonts over the installed IPA faces through FreeType: metrics at the sizes the game uses, glyphs
// of Shift-JIS characters, the cache, and requests that cannot be met.
#include "platform/font/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/font/sjis_char.h"
#include "platform/system/codepage.h"

namespace {

// Face names reach Font::Create as Shift-JIS bytes, so the UTF-8 name is converted first.
std::string DefaultFace() {
  std::string out;
  plat::Utf8ToCp932("ＭＳ ゴシック", &out);
  return out;
}

// The description fields are face, height, width, weight and italic. Width 0, weight 400 and
// upright are the plain case, and the tests vary one field at a time. The result is null when
// Create refuses the description.
std::unique_ptr<plat::Font> Open(int height, int width = 0, int weight = 400, bool italic = false) {
  return plat::Font::Create({DefaultFace(), height, width, weight, italic});
}

// Sums every pixel value as a rough measure of how much is drawn, so a bolder or larger glyph
// gives a larger sum.
int Ink(const plat::Glyph& g) {
  return std::accumulate(g.pixels.begin(), g.pixels.end(), 0);
}

// "A", "g", half-width "ｱ", "あ", "亜", "■"
constexpr uint32_t kHalfWidth[] = {0x41, 0x67, 0xB1};
// Two-byte codes take a full cell about the height wide; the single-byte ones take half of it.
constexpr uint32_t kFullWidth[] = {0x82A0, 0x889F, 0x81A1};

class FontAtGameSize : public testing::TestWithParam<int> {};

TEST_P(FontAtGameSize, CellAdvancesAndGlyphBoxesFitTheHeight) {
  const int h = GetParam();
  auto font = Open(h);
  ASSERT_NE(font, nullptr);
  const plat::FontMetrics& m = font->Metrics();
  EXPECT_EQ(m.height, h);
  EXPECT_EQ(m.ascent + m.descent, h);
  EXPECT_GT(m.ascent, m.descent);
  EXPECT_GE(m.descent, 0);
  EXPECT_TRUE(m.fixed_pitch);
  EXPECT_NEAR(m.ave_char_width * 2, h, 1);
  for (plat::GlyphStyle style : {plat::GlyphStyle::kGray4, plat::GlyphStyle::kSmooth, plat::GlyphStyle::kMono}) {
    for (uint32_t code : kHalfWidth) {
      // EXPECT_NEAR on twice the advance allows one pixel either way. At height 27, 2 * advance
      // must fall in 26..28, so the half-width advance is 13 or 14.
      EXPECT_NEAR(font->GetGlyph(code, style).metrics.cell_inc_x * 2, h, 1) << std::hex << code;
    }
    for (uint32_t code : kFullWidth) {
      EXPECT_NEAR(font->GetGlyph(code, style).metrics.cell_inc_x, h, 1) << std::hex << code;
    }
    for (const auto* codes : {&kHalfWidth, &kFullWidth}) {
      for (uint32_t code : *codes) {
        const plat::Glyph& g = font->GetGlyph(code, style);
        SCOPED_TRACE(testing::Message() << "height " << h << " code " << std::hex << code);
        ASSERT_TRUE(g.present);
        ASSERT_GT(g.metrics.black_box_x, 0);
        // Pixels are black_box_y rows of pitch bytes each, indexed as row * pitch + column.
        ASSERT_EQ(g.pixels.size(), static_cast<size_t>(g.pitch) * g.metrics.black_box_y);
        EXPECT_GE(g.metrics.origin_x, 0);
        // This allows one pixel of ink past the advance.
        EXPECT_LE(g.metrics.origin_x + g.metrics.black_box_x, g.metrics.cell_inc_x + 1);
        EXPECT_LE(g.metrics.origin_y, m.ascent);  // ink stays inside the cell
        // origin_y is the box top above the baseline, so the box spans origin_y - black_box_y up
        // to origin_y. That span must lie within -descent..ascent.
        EXPECT_GE(g.metrics.origin_y - g.metrics.black_box_y, -m.descent);
        // The brightest pixel tells the styles apart. Gray4 holds levels up to 16, smooth holds
        // raw coverage above that, and mono holds only 0 or 255.
        const int top = *std::max_element(g.pixels.begin(), g.pixels.end());
        switch (style) {
          case plat::GlyphStyle::kGray4:
            EXPECT_LE(top, 16);
            break;
          case plat::GlyphStyle::kSmooth:
            EXPECT_GT(top, 16);
            break;
          case plat::GlyphStyle::kMono:
            EXPECT_TRUE(std::all_of(g.pixels.begin(), g.pixels.end(), [](uint8_t p) { return p == 0 || p == 255; }));
            break;
        }
      }
    }
  }
  // The inside of the filled square is fully covered.
  const plat::Glyph& square = font->GetGlyph(0x81A1, plat::GlyphStyle::kGray4);
  // The centre pixel must be level 16, the gray4 level for full coverage.
  EXPECT_EQ(square.pixels[(square.metrics.black_box_y / 2) * square.pitch + square.metrics.black_box_x / 2], 16);
}

// The heights of the six font slots.
INSTANTIATE_TEST_SUITE_P(Heights, FontAtGameSize, testing::Values(9, 12, 13, 20, 27, 54));

TEST(Font, SpacesAreEmptyButAdvance) {
  auto font = Open(27);
  ASSERT_NE(font, nullptr);
  // 0x20 and 0x8140 are characters without ink. They are present with empty pixels but still
  // advance half a cell and a full cell.
  const plat::Glyph& space = font->GetGlyph(0x20, plat::GlyphStyle::kGray4);
  const plat::Glyph& ideographic = font->GetGlyph(0x8140, plat::GlyphStyle::kGray4);
  EXPECT_TRUE(space.present);
  EXPECT_TRUE(space.pixels.empty());
  EXPECT_NEAR(space.metrics.cell_inc_x * 2, 27, 1);
  EXPECT_TRUE(ideographic.pixels.empty());
  EXPECT_EQ(ideographic.metrics.cell_inc_x, 27);
}

TEST(Font, HalfWidthKatakanaAndFullWidthKanaAreDifferentGlyphs) {
  auto font = Open(20);
  ASSERT_NE(font, nullptr);
  const plat::Glyph& half = font->GetGlyph(0xB1, plat::GlyphStyle::kSmooth);    // ｱ
  const plat::Glyph& full = font->GetGlyph(0x8341, plat::GlyphStyle::kSmooth);  // ア
  EXPECT_LT(half.metrics.black_box_x, full.metrics.black_box_x);
  EXPECT_LT(half.metrics.cell_inc_x, full.metrics.cell_inc_x);
  EXPECT_GT(Ink(half), 0);
  EXPECT_GT(Ink(full), Ink(half));
}

TEST(Font, InvalidCodesAreBlankCellsWithoutRasterisation) {
  auto font = Open(20);
  ASSERT_NE(font, nullptr);
  struct Case {
    uint32_t code;
    int advance;
  };
  // The byte-width rule holds at height 20, with half cells of 10 and full cells of 20. 0x81 is a
  // lone lead byte, 0x8120 and 0x817F have bad trail bytes, and 0x8540 is an unassigned row.
  constexpr Case kCases[] = {{0x81, 10},   {0xA0, 10},   {0xFF, 10},    {0x8120, 20},    {0x817F, 20},
                             {0x8540, 20}, {0x4142, 20}, {0x10000, 20}, {0xFFFFFFFF, 20}};
  for (const Case& c : kCases) {
    const plat::Glyph& g = font->GetGlyph(c.code, plat::GlyphStyle::kGray4);
    EXPECT_FALSE(g.present) << std::hex << c.code;
    EXPECT_TRUE(g.pixels.empty()) << std::hex << c.code;
    EXPECT_EQ(g.metrics.cell_inc_x, c.advance) << std::hex << c.code;
  }
  EXPECT_EQ(font->RasterisationCount(), 0u);
}

TEST(Font, APageCostsNoRasterisationAfterItsFirstFrame) {
  auto font = Open(27);
  ASSERT_NE(font, nullptr);
  std::string page;
  ASSERT_TRUE(plat::Utf8ToCp932("「今日は、いい天気ですね。」ＡＢＣabc ｱｲｳ　今日は", &page));
  std::map<uint32_t, int> distinct;
  // distinct counts each code once, so repeated characters such as the second 今日は add nothing to
  // the expected rasterisations.
  for (size_t pos = 0; pos < page.size();) distinct[plat::ReadSjisChar(page, &pos)]++;

  const int width = font->TextWidth(page, plat::GlyphStyle::kGray4);
  EXPECT_EQ(font->RasterisationCount(), distinct.size());
  const plat::Glyph* first = &font->GetGlyph(0x8DA1, plat::GlyphStyle::kGray4);  // 今
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(font->TextWidth(page, plat::GlyphStyle::kGray4), width);
  EXPECT_EQ(&font->GetGlyph(0x8DA1, plat::GlyphStyle::kGray4), first);
  EXPECT_EQ(font->RasterisationCount(), distinct.size());

  // Another style is another glyph.
  font->GetGlyph(0x8DA1, plat::GlyphStyle::kSmooth);
  // Style is part of the cache key, so 今 in kSmooth costs one more rasterisation.
  EXPECT_EQ(font->RasterisationCount(), distinct.size() + 1);
}

TEST(Font, RenderThreadAndMainThreadShareTheCache) {
  auto font = Open(13);
  ASSERT_NE(font, nullptr);
  std::string text;
  ASSERT_TRUE(plat::Utf8ToCp932("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。", &text));
  std::vector<int> widths(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread writes only its own slot of widths, and all threads share one font and its
      // cache.
      for (int round = 0; round < 10; ++round) widths[t] = font->TextWidth(text, plat::GlyphStyle::kGray4);
    });
  }
  for (auto& th : threads) th.join();
  std::map<uint32_t, int> distinct;
  for (size_t pos = 0; pos < text.size();) distinct[plat::ReadSjisChar(text, &pos)]++;
  EXPECT_EQ(font->RasterisationCount(), distinct.size());
  for (int w : widths) EXPECT_EQ(w, widths[0]);
  // Every character of this text is two bytes and full width. At height 13 the width is therefore
  // 13 for every two bytes.
  EXPECT_EQ(widths[0], 13 * static_cast<int>(text.size() / 2));
}

TEST(Font, DescriptionFieldsShapeTheGlyphs) {
  auto regular = Open(27);
  auto narrow = Open(27, 20);  // half-width cells of 20 pixels: full-width advance 40
  // A negative height asks for the em, so the cell height then exceeds 27 by internal_leading.
  auto em = Open(-27);         // em height instead of cell height
  auto bold = Open(27, 0, 700);
  auto italic = Open(27, 0, 400, true);
  ASSERT_TRUE(regular && narrow && em && bold && italic);
  constexpr uint32_t kKanji = 0x889F;
  EXPECT_NEAR(narrow->GetGlyph(kKanji, plat::GlyphStyle::kSmooth).metrics.cell_inc_x, 40, 1);
  EXPECT_EQ(narrow->Metrics().height, 27);
  EXPECT_EQ(em->Metrics().height - em->Metrics().internal_leading, 27);
  const plat::Glyph& r = regular->GetGlyph(kKanji, plat::GlyphStyle::kSmooth);
  const plat::Glyph& b = bold->GetGlyph(kKanji, plat::GlyphStyle::kSmooth);
  const plat::Glyph& i = italic->GetGlyph(kKanji, plat::GlyphStyle::kSmooth);
  // Integer arithmetic requires at least a tenth more ink than regular: a regular sum of 5000
  // needs bold above 5500.
  EXPECT_GT(Ink(b), Ink(r) * 11 / 10);
  EXPECT_EQ(bold->Metrics().weight, 700);
  EXPECT_TRUE(italic->Metrics().italic);
  EXPECT_GT(i.metrics.black_box_x, r.metrics.black_box_x);  // slanted
}

TEST(Font, RefusesSizesItCannotMake) {
  // Zero height, heights beyond kMaxFontHeight of either sign, and a negative width are refused.
  // kMaxFontHeight itself is accepted.
  EXPECT_EQ(Open(0), nullptr);
  EXPECT_EQ(Open(plat::kMaxFontHeight + 1), nullptr);
  EXPECT_EQ(Open(-plat::kMaxFontHeight - 1), nullptr);
  EXPECT_EQ(Open(20, -1), nullptr);
  EXPECT_NE(Open(plat::kMaxFontHeight), nullptr);
}

TEST(Font, UnknownFaceStillDrawsJapanese) {
  // An unknown name falls back to a substituted face that still has kana, so 0x82A0 is drawn.
  auto font = plat::Font::Create({"No Such Face", 20});
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->Face().substituted);
  EXPECT_TRUE(font->GetGlyph(0x82A0, plat::GlyphStyle::kGray4).present);
}

}  // namespace
