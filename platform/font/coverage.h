// Turns rasterised coverage into the glyph styles the font kinds draw with.
#pragma once

#include <cstdint>

#include "platform/font/glyph.h"
#include "platform/font/glyph_source.h"

namespace plat {

// 0..255 coverage to the 17 levels 0..16, rounded to the nearest level: 0 stays 0, 255 is 16.
constexpr uint8_t CoverageToGray4Level(uint8_t coverage) {
  return static_cast<uint8_t>((coverage * 16 + 127) / 255);
}

// A glyph in the given style from a raster (kGray4 quantises; kSmooth and kMono keep the values).
Glyph MakeGlyph(const RasterGlyph& raster, GlyphStyle style);

}  // namespace plat
