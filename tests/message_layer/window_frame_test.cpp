// One whole message-window frame drawn headless on the software device, compared with a picture
// the test composes itself from the chip sheet it made and from the glyphs of the installed face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/morvane.h"
#include "media/graphics/kg_encoder.h"
#include "platform/font/font.h"
#include "platform/font/sjis_char.h"
#include "platform/system/codepage.h"
#include "tests/support/gfx_support.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Sjis(const char* utf8) {
  std::string out;
  plat::Utf8ToCp932(utf8, &out);
  return out;
}

constexpr int32_t kW = 800, kH = 600, kChipSize = 1024;

// The chip sheet: every pixel's colour tells where it came from. The window picture (top-left
// 800 x 208) has a translucent band and a clear strip at its bottom through which the backdrop
// shows.
uint32_t Chip(int32_t x, int32_t y) {
  uint32_t alpha = 0xFF;
  if (x < 800 && y < 208) {
    if (y >= 100 && y < 140) alpha = 0x60;
    if (y >= 180) return 0;
  }
  const uint32_t blue = static_cast<uint32_t>((x >> 8) << 6 | (y >> 8) << 4 | 0x0F);
  return alpha << 24 | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 | blue;
}

// The picture the frame should show, composed over black.
class Expected {
 public:
  Expected() : px_(static_cast<size_t>(kW) * kH, 0) {}

  void Blend(int32_t x, int32_t y, uint32_t rgb, int alpha) {
    if (x < 0 || y < 0 || x >= kW || y >= kH || alpha <= 0) return;
    uint32_t& d = px_[static_cast<size_t>(y) * kW + x];
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
      const int s = static_cast<int>(rgb >> shift & 0xFF), t = static_cast<int>(d >> shift & 0xFF);
      out |= static_cast<uint32_t>((s * alpha + t * (255 - alpha) + 127) / 255) << shift;
    }
    d = out;
  }
  // A part of the chip sheet, 1:1, at an opacity.
  void Chips(int32_t src_x, int32_t src_y, int32_t w, int32_t h, int32_t x, int32_t y, int opacity) {
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i) {
        const uint32_t c = Chip(src_x + i, src_y + j);
        Blend(x + i, y + j, c & 0xFFFFFF, static_cast<int>(c >> 24) * opacity / 255);
      }
  }
  // Text as the glyph-bitmap font shows it: cells of half the height per byte, each cleared and
  // filled with 4-bit coverage in the 4-bit colour, the whole piece then blended.
  void GlyphBitmapText(plat::Font& font, const std::string& text, int32_t x, int32_t y, COLORREF colour) {
    const int32_t height = font.Metrics().height, cell = height / 2;
    const int32_t w = static_cast<int32_t>(text.size()) * cell;
    std::vector<int> alpha(static_cast<size_t>(w) * height, 0);
    int32_t pen = 0;
    for (size_t pos = 0; pos < text.size();) {
      const uint32_t code = plat::ReadSjisChar(text, &pos);
      const int32_t cells = plat::SjisCodeByteCount(code);
      for (int32_t j = 0; j < height; ++j)
        for (int32_t i = pen; i < std::min(w, pen + cells * cell); ++i) alpha[static_cast<size_t>(j) * w + i] = 0;
      const plat::Glyph& g = font.GetGlyph(code, plat::GlyphStyle::kGray4);
      for (int32_t r = 0; r < g.metrics.black_box_y; ++r)
        for (int32_t c = 0; c < g.metrics.black_box_x; ++c) {
          const int32_t tx = pen + g.metrics.origin_x + c, ty = font.Metrics().ascent - g.metrics.origin_y + r;
          const int level = g.pixels[static_cast<size_t>(r) * g.pitch + c];
          if (tx >= 0 && tx < w && ty >= 0 && ty < height && level > 0)
            alpha[static_cast<size_t>(ty) * w + tx] = std::min(level, 15);
        }
      pen += cells * cell;
    }
    const uint32_t nibble_r = (colour & 0xF0) >> 4, nibble_g = (colour >> 8 & 0xF0) >> 4,
                   nibble_b = (colour >> 16 & 0xF0) >> 4;
    const uint32_t rgb = nibble_r * 17 << 16 | nibble_g * 17 << 8 | nibble_b * 17;
    for (int32_t j = 0; j < height; ++j)
      for (int32_t i = 0; i < w; ++i) Blend(x + i, y + j, rgb, alpha[static_cast<size_t>(j) * w + i] * 17);
  }
  // Text as the smooth font shows it: each glyph's coverage in the full colour, inside the line.
  void SmoothText(plat::Font& font, const std::string& text, int32_t x, int32_t y, COLORREF colour) {
    const int32_t width = font.TextWidth(text, plat::GlyphStyle::kSmooth), height = font.Metrics().height;
    const uint32_t rgb = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    int32_t pen = x;
    for (size_t pos = 0; pos < text.size();) {
      const plat::Glyph& g = font.GetGlyph(plat::ReadSjisChar(text, &pos), plat::GlyphStyle::kSmooth);
      for (int32_t r = 0; r < g.metrics.black_box_y; ++r)
        for (int32_t c = 0; c < g.metrics.black_box_x; ++c) {
          const int32_t tx = pen + g.metrics.origin_x + c, ty = y + font.Metrics().ascent - g.metrics.origin_y + r;
          if (tx >= x && tx < x + width && ty >= y && ty < y + height)
            Blend(tx, ty, rgb, g.pixels[static_cast<size_t>(r) * g.pitch + c]);
        }
      pen += g.metrics.cell_inc_x;
    }
  }
  const std::vector<uint32_t>& Pixels() const { return px_; }

 private:
  std::vector<uint32_t> px_;
};

class WindowLayer : public ::testing::Test {
 protected:
  void Start(bool smooth) {
    app_ = GetMorvane();
    app_->SetDefaultSettings();
    app_->Scenario().settings.window_opacity = 50;
    app_->Scenario().ini_config.d3dxfont = smooth;
    ASSERT_TRUE(testing_support::CreateTestDevice(&app_->Graphics().d3d, kW, kH));
    std::vector<uint32_t> sheet(static_cast<size_t>(kChipSize) * kChipSize);
    for (int32_t y = 0; y < kChipSize; ++y)
      for (int32_t x = 0; x < kChipSize; ++x) sheet[static_cast<size_t>(y) * kChipSize + x] = Chip(x, y);
    const std::string kg = temp_.Write("MesChip.kg", EncodeKG(kChipSize, kChipSize, sheet.data()));
    ASSERT_TRUE(app_->GetTexture(5)->LoadKG(&app_->Graphics().d3d, kg.c_str(), nullptr, false));
    app_->SetFontName(app_->Scenario().settings.font_face, true);
    ASSERT_TRUE(app_->CreateFonts());
  }
  void TearDown() override {
    if (app_ == nullptr) return;
    for (int i = 0; i < kFontSlotCount; ++i) app_->GetFont(i)->Free();
    app_->GetTexture(5)->Release();
    app_->Graphics().d3d.Release();
  }
  std::vector<uint32_t> Draw() {
    CD3D9& d3d = app_->Graphics().d3d;
    EXPECT_TRUE(d3d.Clear(0x000000, nullptr, 0));
    EXPECT_TRUE(d3d.BeginScene());
    // The kind and the opacity as they stand, as the snapshot takes them.
    app_->TakeRenderFlags();
    app_->RenderMessageWindowLayer();
    EXPECT_TRUE(d3d.EndScene());
    plat::Surface* target = nullptr;
    EXPECT_EQ(d3d.GetDevice()->GetRenderTarget(0, &target), plat::kGfxOk);
    std::vector<uint32_t> screen = testing_support::ReadPixels(target);
    target->Release();
    return screen;
  }

  CMorvane* app_ = nullptr;
  testing_support::TempDir temp_;
};

class MessageWindowFrame : public WindowLayer, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { Start(GetParam()); }
};

TEST_P(MessageWindowFrame, AWholeWindowLooksAsComposed) {
  const bool smooth = GetParam();
  MessageWindow& w = app_->Handoff().render_message_window;
  w.Clear();
  w.visible = 1;
  ASSERT_TRUE(w.SetLine(0, Sjis("[x:かんじ]漢字[/]の窓").c_str()));
  ASSERT_TRUE(w.SetLine(1, "ABC"));
  ASSERT_TRUE(w.SetLine(2, ""));
  ASSERT_TRUE(w.SetLine(3, ""));
  w.SetNamePlate(Sjis("名前").c_str());
  w.text_colour = 0xFFFFFF;
  w.outline_colour = 0x5E060C;
  w.page_complete = 1;
  w.cursor_index = 41;  // frame 2
  w.hover_id = 3;
  w.option_notice = 0;
  w.chip_source = {0, 0, 800, 208};
  app_->SPTSetFlagValue(26, 0);

  const std::vector<uint32_t> screen = Draw();

  // The same frame, composed step by step.
  Expected e;
  e.Chips(0, 416, 723, 196, 6, 398, 128);     // backdrop at 50 %
  e.Chips(0, 0, 800, 208, 0, 392, 255);       // window picture
  e.Chips(326, 957, 163, 31, 569, 402, 255);  // caption 3
  const std::string face = app_->Scenario().settings.font_face;
  auto medium = plat::Font::Create({face, 27, 0, 400, false});
  auto ruby = plat::Font::Create({face, 9, 0, 400, false});
  ASSERT_NE(medium, nullptr);
  ASSERT_NE(ruby, nullptr);
  auto text = [&](plat::Font& font, const std::string& s, int32_t x, int32_t y) {
    const COLORREF outline = 0x5E060C, colour = 0xFFFFFF;
    if (smooth) {
      e.SmoothText(font, s, x + 2, y + 2, outline);
      e.SmoothText(font, s, x, y, colour);
    } else {
      e.GlyphBitmapText(font, s, x + 2, y + 2, outline);
      e.GlyphBitmapText(font, s, x, y, colour);
    }
  };
  text(*medium, Sjis("名前"), 107, 405);  // plate x (180 - 4 * 15) / 2 = 60, + 47 and 392 + 13
  // Ruby centred over its two-character base: 27 - 9 * 6 / 4 = 14; 10 and 8 above the line.
  text(*ruby, Sjis("かんじ"), 34 + 14, 453 - 10);
  int32_t x = 34;
  for (const char* ch : {"漢", "字", "の", "窓"}) {
    text(*medium, Sjis(ch), x, 453);
    x += 27;
  }
  x = 34;
  for (const char* ch : {"A", "B", "C"}) {
    text(*medium, ch, x, 453 + 27 + 15);
    x += 13;
  }
  e.Chips(958, 936, 29, 32, 628, 538, 255);  // page-end cursor, frame 2
  e.Chips(800, 0, 47, 47, 732, 398, 255);    // option button

  int worst = 0, off = 0;
  for (size_t i = 0; i < screen.size(); ++i) {
    int diff = 0;
    for (int shift : {16, 8, 0})
      diff = std::max(diff, std::abs(static_cast<int>(screen[i] >> shift & 0xFF) -
                                     static_cast<int>(e.Pixels()[i] >> shift & 0xFF)));
    worst = std::max(worst, diff);
    if (diff > 3) {
      if (off < 5)
        ADD_FAILURE() << "pixel (" << i % kW << ", " << i / kW << ") " << std::hex << screen[i] << " expected "
                      << e.Pixels()[i];
      ++off;
    }
  }
  EXPECT_EQ(off, 0) << "worst difference " << worst;
  // The frame is not empty where the text is: the plate and the first character carry ink.
  EXPECT_NE(screen[static_cast<size_t>(453 + 13) * kW + 34 + 13] & 0xFFFFFF, e.Pixels()[0]);
}

INSTANTIATE_TEST_SUITE_P(FontKinds, MessageWindowFrame, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param_info) {
                           return param_info.param ? "Smooth" : "GlyphBitmap";
                         });

// The parts of the window that the record and the flags switch, each seen at one pixel.
TEST_F(WindowLayer, PartsFollowTheRecordTheFlagAndTheOpacity) {
  Start(false);
  MessageWindow& w = app_->Handoff().render_message_window;
  w.Clear();
  w.visible = 1;
  w.chip_drawn = 1;
  w.chip_source = {0, 0, 800, 208};
  auto at = [](const std::vector<uint32_t>& screen, int32_t x, int32_t y) {
    return screen[static_cast<size_t>(y) * kW + x] & 0xFFFFFF;
  };
  auto scaled = [](uint32_t c, int alpha) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) out |= ((c >> shift & 0xFF) * static_cast<uint32_t>(alpha) + 127) / 255 << shift;
    return out;
  };
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0})
      if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 2) return false;
    return true;
  };

  // Backdrop, seen through the clear strip of the window picture at (100, 575): its kind by flag
  // 26, its opacity from the settings.
  struct Backdrop {
    int32_t kind, opacity, source_y, alpha;
  };
  for (const Backdrop& b : {Backdrop{0, 50, 416 + 177, 128}, Backdrop{0, 100, 416 + 177, 255},
                            Backdrop{0, 0, 416 + 177, 0}, Backdrop{1, 100, 612 + 176, 255}}) {
    app_->SPTSetFlagValue(26, b.kind);
    app_->Scenario().settings.window_opacity = b.opacity;
    const uint32_t got = at(Draw(), 100, 575);
    EXPECT_TRUE(near(got, scaled(Chip(94, b.source_y) & 0xFFFFFF, b.alpha)))
        << "kind " << b.kind << " opacity " << b.opacity << ": " << std::hex << got;
  }
  app_->SPTSetFlagValue(26, 0);

  struct Part {
    const char* what;
    int32_t hover, notice;
    uint8_t complete;
    int32_t cursor;
    int32_t x, y;            // screen pixel looked at
    int32_t chip_x, chip_y;  // the chip pixel expected there
  };
  for (const Part& p : {
           Part{"caption 3", 3, -1, 0, 0, 570, 403, 327, 958},
           Part{"caption 12", 12, -1, 0, 0, 570, 403, 490, 958},
           Part{"no caption", -1, -1, 0, 0, 570, 403, 570, 11},
           Part{"caption 0 is none", 0, -1, 0, 0, 570, 403, 570, 11},
           Part{"option button", -1, 0, 0, 0, 733, 399, 801, 1},
           Part{"option notice", -1, 1, 0, 0, 733, 399, 959, 969},
           Part{"option hidden", -1, -1, 0, 0, 733, 399, 733, 7},
           Part{"cursor frame 0", -1, -1, 1, 0, 629, 539, 901, 937},
           Part{"cursor frame 6", -1, -1, 1, 51, 629, 539, 901, 937},
           Part{"cursor frame 4", -1, -1, 1, 47, 629, 539, 901, 969},
           Part{"no cursor before the page is complete", -1, -1, 0, 0, 629, 539, 629, 147},
       }) {
    w.hover_id = p.hover;
    w.option_notice = p.notice;
    w.page_complete = p.complete;
    w.cursor_index = p.cursor;
    EXPECT_EQ(at(Draw(), p.x, p.y), Chip(p.chip_x, p.chip_y) & 0xFFFFFF) << p.what;
  }
}

}  // namespace
