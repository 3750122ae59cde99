// A font at one size: Shift-JIS character codes in, cached glyphs and metrics out. The engine's
// font classes draw with it; the render thread asks for glyphs while the main thread may measure.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

#include "platform/font/face_catalog.h"
#include "platform/font/font_request.h"
#include "platform/font/glyph.h"
#include "platform/font/glyph_source.h"

namespace plat {

class Font {
 public:
  // Opens the installed face the request names (FindFace) at the requested size. Null when no
  // Japanese face is installed, the face cannot be read, or the size is 0 or out of range.
  static std::unique_ptr<Font> Create(const FontRequest& request);

  Font(std::unique_ptr<GlyphSource> source, FaceMatch face);
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontMetrics& Metrics() const { return source_->Metrics(); }
  const FaceMatch& Face() const { return face_; }

  // The glyph of a character code (one byte, or lead * 256 + trail) in a style. The first request
  // rasterises; later ones are answered from the cache. A code that is no character of code page
  // 932, or that the face lacks, gives a blank glyph (present false) as wide as a half-width cell
  // (one byte) or an em (two bytes). Safe from any thread; the glyph stays valid and unchanged as long as the font.
  const Glyph& GetGlyph(uint32_t code, GlyphStyle style);

  // Sum of the advances of the characters of a Shift-JIS text.
  int TextWidth(std::string_view text, GlyphStyle style);

  // Glyphs rasterised since the font was made: a cached glyph costs none.
  uint64_t RasterisationCount() const { return rasterisations_.load(std::memory_order_relaxed); }

 private:
  const Glyph& Blank(int bytes) const { return bytes == 1 ? blank_single_ : blank_double_; }
  Glyph Render(uint32_t code, GlyphStyle style);

  std::unique_ptr<GlyphSource> source_;
  FaceMatch face_;
  Glyph blank_single_;
  Glyph blank_double_;
  mutable std::shared_mutex mutex_;  // guards cache_ and the source
  std::unordered_map<uint32_t, std::unique_ptr<const Glyph>> cache_;
  std::atomic<uint64_t> rasterisations_{0};
};

}  // namespace plat
