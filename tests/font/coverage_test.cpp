// Coverage levels and the glyph cache, over a synthetic glyph source (no FreeType involved).
#include "platform/font/coverage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "platform/font/font.h"

namespace {

// Every glyph is a 16 x 16 ramp holding each coverage value 0..255 once; without antialiasing the
// ramp is cut at 128.
class RampSource : public plat::GlyphSource {
 public:
  // The counter belongs to the caller and must outlive this source. Each Rasterise adds one to it,
  // so a test can count calls even after a Font has taken ownership of the source.
  explicit RampSource(std::atomic<int>* calls) : calls_(calls) {
    metrics_.height = 20;
    metrics_.ascent = 17;
    metrics_.descent = 3;
    metrics_.ave_char_width = 10;
  }
  const plat::FontMetrics& Metrics() const override { return metrics_; }
  // This always succeeds. Codes below 0x100 advance 10 and the rest advance 20, so 0x41 gives 10
  // and 0x3042 gives 20. Without antialiasing, coverage i becomes 255 from 128 up and 0 below it:
  // 127 gives 0 and 128 gives 255.
  bool Rasterise(char32_t code_point, bool antialias, plat::RasterGlyph* out) override {
    calls_->fetch_add(1);
    requested.push_back(code_point);
    out->width = 16;
    out->rows = 16;
    out->left = 1;
    out->top = 15;
    out->advance = code_point < 0x100 ? 10 : 20;
    out->coverage.resize(256);
    for (int i = 0; i < 256; ++i) out->coverage[i] = static_cast<uint8_t>(antialias ? i : (i >= 128 ? 255 : 0));
    return true;
  }
  // Holds the code points in the order they reached Rasterise, with duplicates kept. A test can
  // then see which characters were rasterised, in what order, and that none came twice.
  std::vector<char32_t> requested;

 private:
  plat::FontMetrics metrics_;
  std::atomic<int>* calls_;
};

// Member order matters. calls is declared before source, so its address exists when RampSource is
// built. source stays a raw pointer after font takes ownership, and it is valid only while font
// lives.
struct RampFont {
  std::atomic<int> calls{0};
  RampSource* source = new RampSource(&calls);
  plat::Font font{std::unique_ptr<plat::GlyphSource>(source), plat::FaceMatch{}};
};

// The table's pairs fit level = (coverage + 8) / 16. For example, 23 gives 31 / 16 = 1, 24 gives
// 32 / 16 = 2, and 248 gives 256 / 16 = 16.
TEST(Coverage, QuantisesToSeventeenLevelsRoundingToTheNearest) {
  constexpr std::pair<int, int> kCases[] = {{0, 0},   {7, 0},   {8, 1},   {23, 1},   {24, 2},   {119, 7}, {120, 8},
                                            {128, 8}, {135, 8}, {136, 9}, {247, 15}, {248, 16}, {255, 16}};
  for (auto [coverage, level] : kCases) {
    EXPECT_EQ(plat::CoverageToGray4Level(static_cast<uint8_t>(coverage)), level) << coverage;
  }
  // With 0 and 16 both reached, levels that never fall and 17 distinct values mean every level
  // 0..16 occurs and none is skipped.
  std::set<int> levels;
  int previous = 0;
  for (int c = 0; c < 256; ++c) {
    const int level = plat::CoverageToGray4Level(static_cast<uint8_t>(c));
    EXPECT_GE(level, previous);
    previous = level;
    levels.insert(level);
  }
  EXPECT_EQ(levels.size(), 17u);
}

TEST(Coverage, GlyphStylesCarryLevelsSmoothOrMonoCoverageAndThePlacement) {
  RampFont f;
  // All three styles copy the source's placement. width becomes black_box_x, rows becomes
  // black_box_y, left becomes origin_x, top becomes origin_y and advance becomes cell_inc_x. The
  // pixel checks show that gray4 and smooth asked for antialiased coverage and mono did not.
  const plat::Glyph& gray = f.font.GetGlyph(0x41, plat::GlyphStyle::kGray4);
  const plat::Glyph& smooth = f.font.GetGlyph(0x41, plat::GlyphStyle::kSmooth);
  const plat::Glyph& mono = f.font.GetGlyph(0x41, plat::GlyphStyle::kMono);
  for (const plat::Glyph* g : {&gray, &smooth, &mono}) {
    EXPECT_TRUE(g->present);
    EXPECT_EQ(g->metrics.black_box_x, 16);
    EXPECT_EQ(g->metrics.black_box_y, 16);
    EXPECT_EQ(g->metrics.origin_x, 1);
    EXPECT_EQ(g->metrics.origin_y, 15);
    EXPECT_EQ(g->metrics.cell_inc_x, 10);
    EXPECT_EQ(g->pitch, 16);
    ASSERT_EQ(g->pixels.size(), 256u);
  }
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(gray.pixels[i], plat::CoverageToGray4Level(static_cast<uint8_t>(i)));
    EXPECT_EQ(smooth.pixels[i], i);
    EXPECT_EQ(mono.pixels[i], i >= 128 ? 255 : 0);
  }
  EXPECT_EQ(f.calls.load(), 3);  // one rasterisation per style
}

TEST(Coverage, SecondRequestCostsNoRasterisation) {
  RampFont f;
  // "あいA" twice, "あ" again: three distinct characters.
  constexpr std::string_view kPage =
      "\x82\xA0\x82\xA2"
      "A"
      "\x82\xA0\x82\xA2"
      "A"
      "\x82\xA0";
  // The page holds seven characters. Five are two-byte ones at advance 20 and two are "A" at 10,
  // so 5 * 20 + 2 * 10 = 120.
  EXPECT_EQ(f.font.TextWidth(kPage, plat::GlyphStyle::kGray4), 5 * 20 + 2 * 10);
  EXPECT_EQ(f.font.RasterisationCount(), 3u);
  // The cache is keyed by the Shift-JIS code 0x82A0, while the source was asked for its code point
  // 0x3042.
  const plat::Glyph* first = &f.font.GetGlyph(0x82A0, plat::GlyphStyle::kGray4);
  for (int frame = 0; frame < 5; ++frame) f.font.TextWidth(kPage, plat::GlyphStyle::kGray4);
  // The reference from the first lookup still names the same cached Glyph after five more passes.
  EXPECT_EQ(&f.font.GetGlyph(0x82A0, plat::GlyphStyle::kGray4), first);
  EXPECT_EQ(f.font.RasterisationCount(), 3u);
  EXPECT_EQ(f.calls.load(), 3);
  EXPECT_EQ(f.source->requested, (std::vector<char32_t>{0x3042, 0x3044, 0x41}));
}

TEST(Coverage, MissingAndInvalidCharactersAreBlankCellsOfTheirByteWidth) {
  RampFont f;
  // Codes that are no character never reach the source.
  struct Case {
    uint32_t code;
    int advance;
  };
  // A blank cell is as wide as its code's byte count, scaled by ave_char_width. Codes below 0x100
  // take 10 and larger ones take 20, even 0x10000 and 0xFFFFFFFF.
  constexpr Case kInvalid[] = {{0x81, 10}, {0x80, 10}, {0x8120, 20}, {0x4142, 20}, {0x10000, 20}, {0xFFFFFFFF, 20}};
  for (const Case& c : kInvalid) {
    const plat::Glyph& g = f.font.GetGlyph(c.code, plat::GlyphStyle::kSmooth);
    EXPECT_FALSE(g.present) << std::hex << c.code;
    EXPECT_EQ(g.metrics.black_box_x, 0);
    EXPECT_TRUE(g.pixels.empty());
    EXPECT_EQ(g.metrics.cell_inc_x, c.advance) << std::hex << c.code;
  }
  EXPECT_EQ(f.font.RasterisationCount(), 0u);
}

// A source that has no glyph at all: every valid code is a miss, rasterised once and then cached.
class EmptySource : public plat::GlyphSource {
 public:
  // Only ave_char_width matters here: a miss advances 8 for one byte and 16 for two.
  EmptySource() {
    metrics_.height = 16;
    metrics_.ave_char_width = 8;
  }
  const plat::FontMetrics& Metrics() const override { return metrics_; }
  bool Rasterise(char32_t, bool, plat::RasterGlyph*) override { return false; }

 private:
  plat::FontMetrics metrics_;
};

TEST(Coverage, CharacterTheFaceLacksIsBlankAndCached) {
  plat::Font font(std::make_unique<EmptySource>(), plat::FaceMatch{});
  const plat::Glyph& wide = font.GetGlyph(0x82A0, plat::GlyphStyle::kGray4);
  const plat::Glyph& narrow = font.GetGlyph(0x41, plat::GlyphStyle::kGray4);
  EXPECT_FALSE(wide.present);
  EXPECT_EQ(wide.metrics.cell_inc_x, 16);
  EXPECT_EQ(narrow.metrics.cell_inc_x, 8);
  font.GetGlyph(0x82A0, plat::GlyphStyle::kGray4);
  // The count is 2 after three lookups. A miss is cached like a hit, so the repeated 0x82A0 does
  // not reach the source.
  EXPECT_EQ(font.RasterisationCount(), 2u);
}

TEST(Coverage, ConcurrentReadersShareOneRasterisationPerGlyph) {
  RampFont f;
  std::vector<uint32_t> codes;
  // 0x82F1 - 0x829F + 1 = 83 codes, each with a valid trail byte.
  for (uint32_t c = 0x829F; c <= 0x82F1; ++c) codes.push_back(c);  // the hiragana row
  std::vector<std::map<uint32_t, const plat::Glyph*>> seen(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (uint32_t code : codes) seen[t][code] = &f.font.GetGlyph(code, plat::GlyphStyle::kGray4);
      }
    });
  }
  for (auto& th : threads) th.join();
  // Four threads ask all 83 codes 20 times each. A count of exactly 83, with every thread seeing
  // the same addresses, means concurrent misses on one glyph still rasterise it once and hand
  // every thread that one cached Glyph.
  EXPECT_EQ(f.font.RasterisationCount(), codes.size());
  for (int t = 1; t < 4; ++t) EXPECT_EQ(seen[t], seen[0]);
}

}  // namespace
