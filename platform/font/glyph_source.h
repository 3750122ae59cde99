// What a font reads glyphs from: one face at one size. FreeType is the real one; anything that
// renders coverage can stand in (tests use a synthetic source to check quantisation and caching).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/font/glyph.h"

namespace plat {

// A glyph as rasterised: 8-bit coverage, width bytes per row, no padding.
struct RasterGlyph {
  int width = 0;
  int rows = 0;
  int left = 0;     // left edge relative to the pen
  int top = 0;      // top edge above the baseline
  int advance = 0;  // in whole pixels
  std::vector<uint8_t> coverage;
};

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;

  virtual const FontMetrics& Metrics() const = 0;

  // Rasterises a Unicode code point: antialiased coverage 0..255, or 0/255 without antialiasing.
  // False when the face has no glyph for it. Called under the owning font's lock, never
  // concurrently.
  virtual bool Rasterise(char32_t code_point, bool antialias, RasterGlyph* out) = 0;
};

}  // namespace plat
