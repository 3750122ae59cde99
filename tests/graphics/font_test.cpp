// The two font kinds and the font slot: creation and its fall-back, colours, re-creation, the
// glyph-bitmap font's coverage levels and text pieces, the smooth font's tinted glyphs, and the
// glyph cache, drawn on the software device and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/graphics/dd9_font.h"
#include "media/graphics/dd9_font2.h"
#include "media/graphics/font_holder.h"
#include "media/graphics/surface.h"
#include "platform/font/coverage.h"
#include "platform/font/face_catalog.h"
#include "platform/gfx/adapter_profile.h"
#include "platform/system/codepage.h"
#include "tests/support/gfx_support.h"

namespace {

// Converts a UTF-8 literal into code page 932 bytes, the encoding the font classes take, so the
// tests can keep Japanese text readable in the source; the return value of the conversion is not
// checked.
std::string Sjis(const char* utf8) {
  std::string out;
  plat::Utf8ToCp932(utf8, &out);
  return out;
}

// The code page 932 face name used by nearly every font created below; the FontFaces test expects
// it to open the IPAGothic family.
const std::string kGothic = Sjis("ＭＳ ゴシック");

// Small enough that Screen() can read back the whole target and compare it pixel by pixel.
constexpr int32_t kScreenW = 160, kScreenH = 64;

class FontDraw : public ::testing::Test {
 protected:
  // Installs one adapter profile whose texture limit is max_texture before the device exists,
  // which caps the shared glyph texture; LongTextInPieces passes 64 to force drawing in pieces.
  // Clears the target to black so that any lit pixel afterwards came from text.
  void Start(uint32_t max_texture = 4096) {
    plat::AdapterProfile p = plat::DefaultAdapterProfile();
    p.caps.max_texture_width = p.caps.max_texture_height = max_texture;
    plat::SetAdapterProfiles({p});
    ASSERT_TRUE(testing_support::CreateTestDevice(&d3d_, kScreenW, kScreenH));
    ASSERT_TRUE(d3d_.Clear(0x000000, nullptr, 0));
    ASSERT_TRUE(d3d_.BeginScene());
  }
  // Undoes Start in reverse order and restores the default adapter profiles; TearDown calls it,
  // and LongTextInPieces also calls it between its two passes.
  void Stop() {
    d3d_.EndScene();
    d3d_.Release();
    plat::ResetAdapterProfiles();
  }
  void TearDown() override { Stop(); }

  // Reads render target 0 as one 32-bit pixel per entry, red in bits 16 to 23 and blue in the low
  // byte, then releases the reference GetRenderTarget added.
  std::vector<uint32_t> Screen() {
    plat::Surface* target = nullptr;
    EXPECT_EQ(d3d_.GetDevice()->GetRenderTarget(0, &target), plat::kGfxOk);
    std::vector<uint32_t> px = testing_support::ReadPixels(target);
    target->Release();
    return px;
  }

  CD3D9 d3d_;
};

// A glyph source whose every character is one row of the 17 coverage levels, left to right.
class LevelRowSource : public plat::GlyphSource {
 public:
  // Height 20 with ascent 16 matches the height-20 fonts these glyphs are swapped into, so each
  // cell is 20 pixels tall.
  LevelRowSource() {
    metrics_.height = 20;
    metrics_.ascent = 16;
    metrics_.descent = 4;
    metrics_.ave_char_width = 10;
    metrics_.max_char_width = 20;
  }
  const plat::FontMetrics& Metrics() const override { return metrics_; }
  // Ignores the character and the flag, so every character gives the same 17-by-1 row. Level n
  // gets coverage (n*255+8)/16 rounded: level 0 gives 0, level 8 gives (2040+8)/16 = 128, level 16
  // gives 255.
  bool Rasterise(char32_t, bool, plat::RasterGlyph* out) override {
    out->width = 17;
    out->rows = 1;
    out->left = 0;
    out->top = 16;  // the row lands on the cell's top line
    out->advance = 20;
    out->coverage.clear();
    for (int level = 0; level <= 16; ++level) out->coverage.push_back(static_cast<uint8_t>((level * 255 + 8) / 16));
    return true;
  }

 private:
  plat::FontMetrics metrics_;
};

// Reads count 16-bit texels from one row of the static glyph texture shared by CDD9Font2 objects,
// by attaching a surface to it and locking it. Returns an empty vector when the attach fails and
// also when the lock fails.
std::vector<uint16_t> GlyphTextureRow(int32_t row, int32_t count) {
  CDD9Surface surface;
  std::vector<uint16_t> out;
  if (CDD9Font2::GetGlyphTexture().AttachSurface(&surface) == nullptr) return out;
  if (surface.Lock(nullptr, 0)) {
    const auto* px =
        reinterpret_cast<const uint16_t*>(surface.GetBits() + static_cast<ptrdiff_t>(row) * surface.GetPitch());
    out.assign(px, px + count);
    surface.Unlock();
  }
  surface.Detach();
  return out;
}

// Each case starts from a fresh slot set to 0 or 1. Only 0 and 1 change the flag; 2 and -1 leave
// whatever value was set before.
TEST(FontHolder, GlyphFontFlagTakesOnlyZeroAndOne) {
  struct Case {
    int32_t value;
    bool before, after;
  };
  for (const Case& c :
       {Case{1, false, true}, Case{0, true, false}, Case{2, true, true}, Case{2, false, false}, Case{-1, true, true}}) {
    CFontHolder slot;
    slot.SetGlyphFont(c.before ? 1 : 0);
    slot.SetGlyphFont(c.value);
    EXPECT_EQ(slot.GetGlyphFont(), c.after) << c.value;
  }
}

// A slot makes a CDD9Font by default and a CDD9Font2 once the glyph-font flag is 1.
TEST_F(FontDraw, SlotMakesTheKindAskedForAndFallsBackToGlyphBitmaps) {
  Start();
  CFontHolder smooth, glyph, fallback, none;
  ASSERT_TRUE(smooth.Create(&d3d_, kGothic.c_str(), 27, true));
  EXPECT_EQ(dynamic_cast<CDD9Font2*>(smooth.GetFont()), nullptr);
  glyph.SetGlyphFont(1);
  ASSERT_TRUE(glyph.Create(&d3d_, kGothic.c_str(), 27, true));
  EXPECT_NE(dynamic_cast<CDD9Font2*>(glyph.GetFont()), nullptr);

  // The smooth kind refuses a missing device; the slot then holds a glyph-bitmap font of the same
  // face and height.
  ASSERT_TRUE(fallback.Create(nullptr, kGothic.c_str(), 20, true));
  auto* font2 = dynamic_cast<CDD9Font2*>(fallback.GetFont());
  ASSERT_NE(font2, nullptr);
  EXPECT_EQ(font2->GetHeight(), 20);
  // With a height of 20, each single-byte cell is half the height: 20 / 2 = 10.
  EXPECT_EQ(font2->GetCellWidth(), 10);
  EXPECT_STREQ(font2->GetFaceName(), kGothic.c_str());
  EXPECT_FALSE(fallback.DrawText("A", -1, 0, 0));  // no device to draw on

  // Neither kind can be made: the slot stays empty and draws nothing.
  EXPECT_FALSE(none.Create(&d3d_, nullptr, 20, true));
  EXPECT_EQ(none.GetFont(), nullptr);
  EXPECT_FALSE(none.DrawText("A", -1, 0, 0));
  EXPECT_FALSE(none.Recreate(&d3d_));
  none.SetColor(0xFF);
  none.SetAlpha(3);
  none.Release();
}

// SetColor takes the colour as 0xBBGGRR. GetRGB swaps it to 0x40FF80, the draw colour puts the
// alpha on top (0x80 << 24 | 0x40FF80), and the 444 form keeps the top nibble of each channel: 4,
// F, 8.
TEST(FontColour, AlphaIsClampedAndColoursSwapToDrawOrder) {
  CDD9Font2 font;
  font.SetAlpha(300);
  EXPECT_EQ(font.GetAlpha(), 255);
  font.SetAlpha(-5);
  EXPECT_EQ(font.GetAlpha(), 0);
  // The alpha is 0 after the clamp, so the high byte is 0, and the colour part is white.
  EXPECT_EQ(font.GetDrawColour(), 0x00FFFFFFu);
  font.SetAlpha(0x80);
  font.SetColor(0x80FF40);  // red 0x40, green 0xFF, blue 0x80
  EXPECT_EQ(font.GetRGB(), 0x40FF80u);
  EXPECT_EQ(font.GetDrawColour(), 0x8040FF80u);
  EXPECT_EQ(font.GetColour444(), 0x4F8);
}

TEST_F(FontDraw, RecreationKeepsFaceHeightAndAntialiasing) {
  Start();
  for (bool glyph_kind : {false, true}) {
    for (bool antialias : {false, true}) {
      // CDD9Font2 is held through a CDD9Font pointer, so the same Release and Recreate calls are
      // tested on both kinds. Release clears the height; Recreate rebuilds from the face, height
      // and antialias flag kept at Create.
      std::unique_ptr<CDD9Font> font = glyph_kind ? std::make_unique<CDD9Font2>() : std::make_unique<CDD9Font>();
      ASSERT_TRUE(font->Create(&d3d_, kGothic.c_str(), 12, antialias));
      font->Release();
      EXPECT_EQ(font->GetHeight(), 0);
      ASSERT_TRUE(font->Recreate(&d3d_));
      EXPECT_EQ(font->GetHeight(), 12);
      EXPECT_STREQ(font->GetFaceName(), kGothic.c_str());
      EXPECT_EQ(font->GetAntialias(), antialias) << "glyph kind " << glyph_kind;
      EXPECT_TRUE(font->DrawText("A", -1, 0, 0));
    }
  }
  // A smooth font made from a description cannot be made again.
  CDD9Font described;
  // Only the height and face are set; every other field keeps its default.
  LogFont lf;
  lf.height = 16;
  CopyFaceName(lf.face_name, kGothic.c_str());
  ASSERT_TRUE(described.CreateIndirect(&d3d_, &lf));
  described.Release();
  EXPECT_FALSE(described.Recreate(&d3d_));
}

// With antialiasing, level n becomes the 4-bit alpha min(n, 15) over white 0xFFF, and level 0
// stays all zero. Without it, coverage is thresholded: levels 8 and above (coverage 128 or more)
// become 0xFFFF. For example, level 8 antialiased blends to 8*255/15 = 136 over black.
TEST_F(FontDraw, GlyphBitmapLevelsBecomeFourBitAlpha) {
  Start();
  for (bool antialias : {true, false}) {
    SCOPED_TRACE(antialias ? "antialiased" : "not antialiased");
    CDD9Font2 font;
    ASSERT_TRUE(font.Create(&d3d_, kGothic.c_str(), 20, antialias));
    // Replaces the glyph source after Create, so drawing rasterises LevelRowSource rather than the
    // real face.
    font.GetQVFont().SetFont(std::make_unique<plat::Font>(std::make_unique<LevelRowSource>(), plat::FaceMatch{}));
    font.SetColor(0xFFFFFF);
    // The row's top of 16 equals the ascent, so the row lands in texture row 0, which
    // GlyphTextureRow reads.
    ASSERT_TRUE(font.DrawText(Sjis("あ").c_str(), -1, 0, 0));  // one cell of 20 holds the row
    const std::vector<uint16_t> row = GlyphTextureRow(0, 17);
    ASSERT_EQ(row.size(), 17u);
    for (int level = 0; level <= 16; ++level) {
      uint16_t expected = 0;
      if (antialias && level > 0) expected = static_cast<uint16_t>(std::min(level, 15) << 12 | 0xFFF);
      if (!antialias && level > 7) expected = 0xFFFF;
      EXPECT_EQ(row[level], expected) << "level " << level;
    }
    // Blended over black at full opacity: white weighted by the 4-bit alpha.
    const std::vector<uint32_t> screen = Screen();
    for (int level : {4, 8, 15, 16}) {
      const int alpha4 = antialias ? std::min(level, 15) : (level > 7 ? 15 : 0);
      const int expected = alpha4 * 255 / 15;
      EXPECT_NEAR(static_cast<int>(screen[level] & 0xFF), expected, 2) << "level " << level;
    }
    font.Release();
    // The target is cleared so the next pass reads back only its own drawing.
    ASSERT_TRUE(d3d_.Clear(0x000000, nullptr, 0));
  }
}

TEST_F(FontDraw, GlyphBitmapCellsAreHalfTheHeightPerByteAndALoneLeadByteIsOneCell) {
  Start();
  CDD9Font2 font;
  ASSERT_TRUE(font.Create(&d3d_, kGothic.c_str(), 20, true));
  const std::string a_and_hiragana = "A" + Sjis("あ");
  ASSERT_TRUE(font.DrawText(a_and_hiragana.c_str(), -1, 0, 0));
  // "A" takes one 10-wide cell and the two-byte character takes one 20-wide cell, so the glyph
  // texture is 10 + 20 = 30 wide and 20 tall.
  EXPECT_EQ(CDD9Font2::GetGlyphTextureWidth(), 30);
  EXPECT_EQ(CDD9Font2::GetGlyphTextureHeight(), 20);
  font.Release();
  EXPECT_EQ(CDD9Font2::GetGlyphTextureWidth(), 0);  // released with any glyph-bitmap font

  ASSERT_TRUE(font.Recreate(&d3d_));
  // The lone lead byte at the end takes one 10-wide cell, so "AB" plus that byte is again 30 wide.
  const std::string trailing_lead = "AB" + Sjis("あ").substr(0, 1);
  ASSERT_TRUE(font.DrawText(trailing_lead.c_str(), -1, 0, 0));
  EXPECT_EQ(CDD9Font2::GetGlyphTextureWidth(), 30);
  // A length shorter than the text draws only that many bytes; a null text draws nothing.
  ASSERT_TRUE(font.DrawText("ABCDEFGH", 2, 0, 30));
  // Unlike the smooth font, which returns false for null text, the glyph-bitmap font returns true
  // and draws nothing.
  EXPECT_TRUE(font.DrawText(nullptr, -1, 0, 0));
}

// A long line is drawn in pieces that fit the texture; the pieces must join into the same picture
// as one draw, even when an odd number of single-byte characters comes before the double-byte ones.
TEST_F(FontDraw, LongTextInPiecesLooksLikeOneDraw) {
  // 1 + 15*2 + 3 = 34 bytes. Kana k occupies bytes 1+2k and 2+2k, so a plain 16-byte cut would
  // separate byte 15, the lead of the eighth kana, from its trail byte 16.
  const std::string text = "A" + Sjis("あいうえおかきくけこさしすせそ") + "xyz";  // 34 bytes
  std::vector<uint32_t> whole, pieces;
  // The first pass draws in one piece with a 4096 limit; the second is limited to 64, and the two
  // read-backs must match.
  for (uint32_t max_texture : {4096u, 64u}) {
    Start(max_texture);
    CDD9Font2 font;
    ASSERT_TRUE(font.Create(&d3d_, kGothic.c_str(), 9, true));  // cells of 4: 64 / 4 = 16 bytes a piece
    ASSERT_TRUE(font.DrawText(text.c_str(), -1, 2, 3));
    (max_texture == 4096 ? whole : pieces) = Screen();
    font.Release();
    Stop();
  }
  ASSERT_EQ(whole.size(), pieces.size());
  // At least 50 lit pixels ensures the two pictures are not equal simply because both are black.
  EXPECT_GT(std::count_if(whole.begin(), whole.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }), 50);
  EXPECT_EQ(whole, pieces);
}

// The expected red channel is built from the glyphs' own coverage. The result must have no green
// or blue, and its red must be within 2 of the coverage everywhere, including zero outside the
// glyphs.
TEST_F(FontDraw, SmoothFontDrawsTintedCoverageInsideItsLineBox) {
  Start();
  for (bool antialias : {true, false}) {
    ASSERT_TRUE(d3d_.Clear(0x000000, nullptr, 0));
    CDD9Font font;
    ASSERT_TRUE(font.Create(&d3d_, kGothic.c_str(), 27, antialias));
    // In the 0xBBGGRR order that SetColor takes, 0x0000FF is pure red.
    font.SetColor(0x0000FF);  // red
    const std::string text = Sjis("字") + "g";
    ASSERT_TRUE(font.DrawText(text.c_str(), -1, 5, 7));
    // The expected picture, from the glyphs' own coverage.
    plat::Font& glyphs = *font.GetGlyphs();
    const plat::GlyphStyle style = antialias ? plat::GlyphStyle::kSmooth : plat::GlyphStyle::kMono;
    std::vector<int> red(static_cast<size_t>(kScreenW) * kScreenH, 0);
    int pen = 5;
    for (uint32_t code :
         {static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 8 | static_cast<uint8_t>(text[1]), uint32_t{'g'}}) {
      const plat::Glyph& g = glyphs.GetGlyph(code, style);
      for (int r = 0; r < g.metrics.black_box_y; ++r) {
        for (int c = 0; c < g.metrics.black_box_x; ++c) {
          // The glyph's top sits at the line top (7) plus the ascent minus origin_y. Rows at or
          // below 7 + 27, the bottom of the line box, are expected to stay black, so a descender
          // lower than that is clipped.
          const int x = pen + g.metrics.origin_x + c, y = 7 + glyphs.Metrics().ascent - g.metrics.origin_y + r;
          if (y < 7 + 27) red[static_cast<size_t>(y) * kScreenW + x] = g.pixels[static_cast<size_t>(r) * g.pitch + c];
        }
      }
      pen += g.metrics.cell_inc_x;
    }
    const std::vector<uint32_t> screen = Screen();
    int mismatches = 0;
    for (size_t i = 0; i < screen.size(); ++i) {
      if ((screen[i] & 0xFFFF) != 0) ++mismatches;  // no green or blue anywhere
      if (std::abs(static_cast<int>(screen[i] >> 16 & 0xFF) - red[i]) > 2) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << (antialias ? "antialiased" : "not antialiased");
    EXPECT_FALSE(font.DrawText("", -1, 0, 0));
    EXPECT_FALSE(font.DrawText(nullptr, -1, 0, 0));
  }
}

TEST_F(FontDraw, TransparentTextLeavesTheScreen) {
  Start();
  for (bool glyph_kind : {false, true}) {
    CFontHolder slot;
    slot.SetGlyphFont(glyph_kind);
    ASSERT_TRUE(slot.Create(&d3d_, kGothic.c_str(), 27, true));
    // With alpha 0 the draw still succeeds for both kinds, but the screen must stay black.
    slot.SetAlpha(0);
    ASSERT_TRUE(slot.DrawText(Sjis("字字").c_str(), -1, 0, 0));
  }
  const std::vector<uint32_t> screen = Screen();
  EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0; }));
}

// After the first draw of a page, drawing it again three times, even at another y, must not
// increase the rasterisation count; each glyph comes from the cache.
TEST_F(FontDraw, APageCostsNoRasterisationAfterItsFirstDraw) {
  Start();
  const std::string page = Sjis("吾輩は猫である。名前はまだ無い。") + "ABC";
  for (bool glyph_kind : {false, true}) {
    CFontHolder slot;
    slot.SetGlyphFont(glyph_kind);
    ASSERT_TRUE(slot.Create(&d3d_, kGothic.c_str(), 13, true));
    plat::Font* glyphs =
        glyph_kind ? dynamic_cast<CDD9Font2*>(slot.GetFont())->GetQVFont().GetFont() : slot.GetFont()->GetGlyphs();
    ASSERT_NE(glyphs, nullptr);
    ASSERT_TRUE(slot.DrawText(page.c_str(), -1, 0, 0));
    const uint64_t first = glyphs->RasterisationCount();
    EXPECT_GT(first, 0u);
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(slot.DrawText(page.c_str(), -1, 0, 20));
    EXPECT_EQ(glyphs->RasterisationCount(), first) << "glyph kind " << glyph_kind;
  }
}

// A failed Create also drops the font made by the earlier successful one, so GetFont is null
// afterwards.
TEST(FontFaces, GameFaceNamesOpenTheInstalledJapaneseFaces) {
  CQVFont font;
  ASSERT_TRUE(font.Create(kGothic.c_str(), 13));
  EXPECT_EQ(font.GetFont()->Face().family, "IPAGothic");
  EXPECT_EQ(font.GetLogFont().char_set, kShiftJisCharset);
  EXPECT_EQ(font.GetFaceName(), CQVString(kGothic.c_str()));
  EXPECT_FALSE(font.Create(kGothic.c_str(), 0));
  EXPECT_FALSE(font.Create(nullptr, 13));
  EXPECT_EQ(font.GetFont(), nullptr);
  // A face name longer than a description holds is cut to 31 bytes.
  const std::string long_name(40, 'x');
  ASSERT_TRUE(font.Create(long_name.c_str(), 13));
  EXPECT_EQ(font.GetFaceName().GetLength(), 31);
}

// Every face offered for the message font can be made into either kind of slot font and draws.
TEST_F(FontDraw, EveryOfferedFaceMakesAFontThatDraws) {
  Start();
  // The offered list must contain kGothic. Every entry is tried with both slot kinds at height 13.
  const std::vector<std::string> faces = plat::EnumerateFixedPitchFaces();
  ASSERT_FALSE(faces.empty());
  EXPECT_NE(std::find(faces.begin(), faces.end(), kGothic), faces.end());
  int x = 0;
  for (const std::string& face : faces) {
    for (bool glyph_kind : {false, true}) {
      CFontHolder slot;
      slot.SetGlyphFont(glyph_kind);
      ASSERT_TRUE(slot.Create(&d3d_, face.c_str(), 13, true)) << plat::Cp932ToUtf8Lenient(face);
      // x advances 13 per font and wraps modulo 147, so every character lands on screen.
      EXPECT_TRUE(slot.DrawText(Sjis("永").c_str(), -1, x % (kScreenW - 13), 0));
      x += 13;
    }
  }
  const std::vector<uint32_t> screen = Screen();
  EXPECT_GT(std::count_if(screen.begin(), screen.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }), 20);
}

}  // namespace
