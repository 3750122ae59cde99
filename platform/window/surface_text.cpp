/*
 * Draws Shift-JIS text into a locked 32-bit SDL surface: DrawSjisLine reads one line character by
 * character, gets each smooth glyph from the font and advances a pen, and DrawGlyph blends the
 * glyph's coverage into the pixels inside the clip. A null surface only measures the width.
 */
#include "platform/window/surface_text.h"

#include "platform/font/sjis_char.h"

namespace plat {

namespace {

// Rounded blend by coverage out of 255: coverage 255 gives `over`, coverage 0 gives `under`, and
// under 255, over 0, coverage 128 gives (32385 + 127) / 255 = 127.
uint8_t Mix(uint8_t under, uint32_t over, uint32_t coverage) {
  return static_cast<uint8_t>((under * (255 - coverage) + over * coverage + 127) / 255);
}

}  // namespace

void DrawGlyph(SDL_Surface* surface, const SDL_Rect& clip, const Glyph& glyph, int32_t left, int32_t top,
               uint32_t rgb) {
  for (int32_t y = 0; y < glyph.metrics.black_box_y; ++y) {
    const int32_t sy = top + y;
    if (sy < clip.y || sy >= clip.y + clip.h) continue;
    // pitch is in bytes, so the row is found from bytes before it is read as 32-bit pixels.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + sy * surface->pitch);
    for (int32_t x = 0; x < glyph.metrics.black_box_x; ++x) {
      const int32_t sx = left + x;
      if (sx < clip.x || sx >= clip.x + clip.w) continue;
      const uint8_t coverage = glyph.pixels[static_cast<size_t>(y) * glyph.pitch + x];
      if (coverage == 0) continue;
      uint8_t r = 0, g = 0, b = 0;
      SDL_GetRGB(row[sx], surface->format, &r, &g, &b);
      row[sx] = SDL_MapRGB(surface->format, Mix(r, rgb >> 16 & 0xFF, coverage), Mix(g, rgb >> 8 & 0xFF, coverage),
                           Mix(b, rgb & 0xFF, coverage));
    }
  }
}

int32_t DrawSjisLine(SDL_Surface* surface, const SDL_Rect& clip, Font& font, std::string_view text, size_t* pos,
                     int32_t left, int32_t top, uint32_t rgb) {
  int32_t pen = left;
  while (*pos < text.size()) {
    const uint32_t code = ReadSjisChar(text, pos);
    if (code == '\n') break;
    if (code == '\r') continue;
    const Glyph& glyph = font.GetGlyph(code, GlyphStyle::kSmooth);
    if (surface != nullptr) {
      // Glyph origins shift the pen, and the ascent puts the baseline below the cell's top `top`.
      DrawGlyph(surface, clip, glyph, pen + glyph.metrics.origin_x,
                top + font.Metrics().ascent - glyph.metrics.origin_y, rgb);
    }
    pen += glyph.metrics.cell_inc_x;
  }
  // The '\n' is already consumed here, so *pos starts the next line for the following call.
  return pen - left;
}

}  // namespace plat
