// Coverage conversion from a raster to a cached glyph.
#include "platform/font/coverage.h"

#include <cstddef>

namespace plat {

Glyph MakeGlyph(const RasterGlyph& raster, GlyphStyle style) {
  Glyph glyph;
  glyph.present = true;
  glyph.metrics.cell_inc_x = raster.advance;
  glyph.metrics.origin_x = raster.left;
  glyph.metrics.origin_y = raster.top;
  // Computed in size_t, so width times rows cannot overflow int; coverage shorter than that leaves
  // advance and origin but no pixels.
  const size_t size = static_cast<size_t>(raster.width) * static_cast<size_t>(raster.rows);
  if (raster.width <= 0 || raster.rows <= 0 || raster.coverage.size() < size) return glyph;
  glyph.metrics.black_box_x = raster.width;
  glyph.metrics.black_box_y = raster.rows;
  // Rows are packed: row r starts at r * width.
  glyph.pitch = raster.width;
  glyph.pixels.assign(raster.coverage.begin(), raster.coverage.begin() + static_cast<std::ptrdiff_t>(size));
  if (style == GlyphStyle::kGray4) {
    // Example: coverage 128 gives (2048 + 127) / 255 = 8.
    for (uint8_t& p : glyph.pixels) p = CoverageToGray4Level(p);
  }
  return glyph;
}

}  // namespace plat
