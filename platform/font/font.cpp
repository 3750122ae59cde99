// Glyph cache over a glyph source. Lookups share a lock; a miss rasterises under the exclusive
// lock, since a FreeType face serves one caller at a time. Glyphs are never evicted: the game's
// character repertoire is bounded and callers keep references across a frame.
#include "platform/font/font.h"

#include <mutex>

#include "platform/font/coverage.h"
#include "platform/font/freetype_glyph_source.h"
#include "platform/font/sjis_char.h"

namespace plat {
namespace {

constexpr uint32_t CacheKey(uint32_t code, GlyphStyle style) {
  return code << 2 | static_cast<uint32_t>(style);
}

}  // namespace

std::unique_ptr<Font> Font::Create(const FontRequest& request) {
  FaceMatch face;
  if (!FindFace(request.face, &face)) return nullptr;
  std::unique_ptr<GlyphSource> source = OpenFreeTypeGlyphSource(face, request);
  if (source == nullptr) return nullptr;
  return std::make_unique<Font>(std::move(source), std::move(face));
}

Font::Font(std::unique_ptr<GlyphSource> source, FaceMatch face) : source_(std::move(source)), face_(std::move(face)) {
  // A missing character keeps the layout of a fixed-pitch line: half an em or one em.
  const FontMetrics& m = Metrics();
  const int em = m.height - m.internal_leading;
  blank_single_.metrics.cell_inc_x = m.ave_char_width > 0 ? m.ave_char_width : em / 2;
  blank_double_.metrics.cell_inc_x = em > 0 ? em : blank_single_.metrics.cell_inc_x * 2;
}

Glyph Font::Render(uint32_t code, GlyphStyle style) {
  char32_t code_point = 0;
  if (!SjisCodeToCodePoint(code, &code_point)) return Blank(SjisCodeByteCount(code));
  const bool antialias = style != GlyphStyle::kMono;
  RasterGlyph raster;
  rasterisations_.fetch_add(1, std::memory_order_relaxed);
  const bool ok = source_->Rasterise(code_point, antialias, &raster);
  if (!ok) return Blank(SjisCodeByteCount(code));
  return MakeGlyph(raster, style);
}

const Glyph& Font::GetGlyph(uint32_t code, GlyphStyle style) {
  if (code > 0xFFFF) return Blank(2);
  const uint32_t key = CacheKey(code, style);
  {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    auto it = cache_.find(key);
    if (it != cache_.end()) return *it->second;
  }
  std::unique_lock<std::shared_mutex> lock(mutex_);
  auto it = cache_.find(key);
  if (it != cache_.end()) return *it->second;
  auto glyph = std::make_unique<const Glyph>(Render(code, style));
  return *cache_.emplace(key, std::move(glyph)).first->second;
}

int Font::TextWidth(std::string_view text, GlyphStyle style) {
  int width = 0;
  size_t pos = 0;
  while (pos < text.size()) width += GetGlyph(ReadSjisChar(text, &pos), style).metrics.cell_inc_x;
  return width;
}

}  // namespace plat
