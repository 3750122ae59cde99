/*
 * Checks text on a captured screen by laying out the same Shift-JIS string glyph by glyph in the
 * 16-pixel surface text face. Each inked glyph pixel is compared with the colour expected there,
 * which is background and foreground blended by the glyph's coverage. Pixels with zero coverage
 * are skipped.
 */
#include "tests/support/screen_text.h"

#include "platform/font/font.h"
#include "platform/font/sjis_char.h"
#include "platform/window/surface_text.h"

namespace testing_support {

int ScreenTextMismatches(const std::vector<uint32_t>& screen, int32_t w, int32_t h, int32_t left, int32_t top,
                         std::string_view sjis, uint32_t fg, uint32_t bg) {
  plat::FontRequest request;
  request.face = plat::kSurfaceTextFace;
  request.height = 16;
  auto font = plat::Font::Create(request);
  // Without a font nothing can be compared, which is reported as -1 like the other cases.
  if (font == nullptr) return -1;
  const auto mix = [](uint32_t under, uint32_t over, uint32_t coverage) {
    // A rounded blend of one 8-bit channel: with under 255, over 0 and coverage 128, it gives
    // (255*127 + 127) / 255 = 127.
    return (under * (255 - coverage) + over * coverage + 127) / 255;
  };
  int mismatches = 0, inked = 0;
  int32_t pen = left;
  size_t pos = 0;
  while (pos < sjis.size()) {
    const plat::Glyph& g = font->GetGlyph(plat::ReadSjisChar(sjis, &pos), plat::GlyphStyle::kSmooth);
    const int32_t gx = pen + g.metrics.origin_x;
    // Glyphs share a baseline: top plus the font's ascent, less each glyph's origin_y.
    const int32_t gy = top + font->Metrics().ascent - g.metrics.origin_y;
    for (int32_t y = 0; y < g.metrics.black_box_y; ++y) {
      for (int32_t x = 0; x < g.metrics.black_box_x; ++x) {
        const uint32_t c = g.pixels[static_cast<size_t>(y) * g.pitch + x];
        const int32_t sx = gx + x, sy = gy + y;
        // Any glyph pixel off the screen, even an uninked one, abandons the whole comparison.
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) return -1;
        if (c == 0) continue;
        ++inked;
        const uint32_t expected = 0xFF000000u | mix(bg >> 16 & 0xFF, fg >> 16 & 0xFF, c) << 16 |
                                  mix(bg >> 8 & 0xFF, fg >> 8 & 0xFF, c) << 8 | mix(bg & 0xFF, fg & 0xFF, c);
        if (screen[static_cast<size_t>(sy) * w + sx] != expected) ++mismatches;
      }
    }
    pen += g.metrics.cell_inc_x;
  }
  // An empty string, or one that leaves no ink, gives -1 rather than zero mismatches.
  return inked > 0 ? mismatches : -1;
}

}  // namespace testing_support
