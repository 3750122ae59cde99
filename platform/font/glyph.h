// The glyph and text metrics the font back end hands to the engine's font classes, shaped like the
// text and glyph metrics of the classic Windows graphics interface so the drawing code can place
// glyphs the way the game was laid out.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// How a glyph's coverage is given.
enum class GlyphStyle : uint8_t {
  kGray4 = 0,   // 17 levels, 0..16, for the glyph-bitmap font
  kSmooth = 1,  // antialiased, 0..255
  kMono = 2,    // not antialiased: 0 or 255
};

// Metrics of a font at its size, in pixels. height = ascent + descent is the cell height the font
// was asked for; the glyphs' own height (the em) is height - internal_leading.
struct FontMetrics {
  int height = 0;
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;
  int external_leading = 0;
  int ave_char_width = 0;  // width of a half-width cell
  int max_char_width = 0;
  int weight = 400;
  bool italic = false;
  bool fixed_pitch = false;
};

// Placement of one glyph's bitmap. The bitmap's top-left lands at
// (pen x + origin_x, cell top + ascent - origin_y); the pen then moves by cell_inc_x.
struct GlyphMetrics {
  int black_box_x = 0;  // bitmap width
  int black_box_y = 0;  // bitmap height
  int origin_x = 0;     // left edge relative to the pen
  int origin_y = 0;     // top edge above the baseline
  int cell_inc_x = 0;   // advance
};

// One rendered glyph. An empty bitmap (black box 0 x 0) draws nothing but still advances: spaces,
// and codes that are no character or that the face lacks (present is false for those).
struct Glyph {
  GlyphMetrics metrics;
  int pitch = 0;                // bytes per row of pixels
  std::vector<uint8_t> pixels;  // black_box_y rows of coverage in the glyph's style
  bool present = false;
};

}  // namespace plat
