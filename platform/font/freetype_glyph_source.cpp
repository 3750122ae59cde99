// FreeType rasterisation. A positive height is the whole cell, split into ascent and descent by the
// face's design box; a negative one is the em.
#include "platform/font/freetype_glyph_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace plat {
namespace {

// One library for the process. FreeType wants face creation and destruction serialised on it;
// each face is then used by one font at a time.
struct Library {
  FT_Library library = nullptr;
  std::mutex mutex;
  // Every face of a file reads one mapping of it, kept for the process's life: the game opens the
  // same file in several slots and sizes, and a mapping each would keep its own pages resident.
  struct Mapping {
    const FT_Byte* base = nullptr;
    FT_Long size = 0;
  };
  std::map<std::string, Mapping> mappings;
};

// The file's shared mapping (under the library's lock); null when it cannot be mapped.
const Library::Mapping* MapFile(Library& lib, const std::string& path) {
  if (auto it = lib.mappings.find(path); it != lib.mappings.end()) return &it->second;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* base = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    base = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  ::close(fd);
  if (base == MAP_FAILED) return nullptr;
  return &lib.mappings.emplace(path, Library::Mapping{static_cast<const FT_Byte*>(base), st.st_size}).first->second;
}

Library& GetLibrary() {
  // Never destroyed: fonts held by static objects may outlive any exit-time clean-up.
  static Library* lib = [] {
    auto* l = new Library;
    if (FT_Init_FreeType(&l->library) != 0) l->library = nullptr;
    return l;
  }();
  return *lib;
}

class FreeTypeGlyphSource final : public GlyphSource {
 public:
  ~FreeTypeGlyphSource() override {
    if (face_ == nullptr) return;
    Library& lib = GetLibrary();
    std::lock_guard<std::mutex> lock(lib.mutex);
    FT_Done_Face(face_);
  }

  bool Open(const FaceMatch& match, const FontRequest& request);

  const FontMetrics& Metrics() const override { return metrics_; }
  bool Rasterise(char32_t code_point, bool antialias, RasterGlyph* out) override;

 private:
  FT_Face face_ = nullptr;
  FontMetrics metrics_;
  bool embolden_ = false;
  bool oblique_ = false;
};

bool FreeTypeGlyphSource::Open(const FaceMatch& match, const FontRequest& request) {
  if (request.height == 0 || std::abs(request.height) > kMaxFontHeight) return false;
  if (request.width < 0 || request.width > kMaxFontHeight) return false;
  Library& lib = GetLibrary();
  {
    std::lock_guard<std::mutex> lock(lib.mutex);
    if (lib.library == nullptr) return false;
    const Library::Mapping* file = MapFile(lib, match.file);
    if (file == nullptr || FT_New_Memory_Face(lib.library, file->base, file->size, match.index, &face_) != 0) {
      face_ = nullptr;
      return false;
    }
  }
  if (!FT_IS_SCALABLE(face_) || FT_Select_Charmap(face_, FT_ENCODING_UNICODE) != 0) return false;

  // The cell is the face's design box (typographic ascender and descender). The Japanese system
  // faces the game was made with have a cell exactly one em high; the IPA faces' design box is
  // that em too, while their Windows descent reaches lower for a few rare glyphs.
  const double units = face_->units_per_EM > 0 ? face_->units_per_EM : 1000;
  double box_ascent = face_->ascender, box_descent = -face_->descender, avg_width = units / 2, line_gap = 0;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
      os2 != nullptr && os2->version != 0xFFFF) {
    if (os2->sTypoAscender - os2->sTypoDescender > 0) {
      box_ascent = os2->sTypoAscender;
      box_descent = -os2->sTypoDescender;
      line_gap = std::max<double>(0, os2->sTypoLineGap);
    } else if (os2->usWinAscent + os2->usWinDescent > 0) {
      box_ascent = os2->usWinAscent;
      box_descent = os2->usWinDescent;
    }
    if (os2->xAvgCharWidth > 0) avg_width = os2->xAvgCharWidth;
  }
  if (box_ascent + box_descent <= 0 || box_ascent < 0 || box_descent < 0) {
    box_ascent = units * 0.88;
    box_descent = units * 0.12;
  }
  const double span = box_ascent + box_descent;

  double em;
  int cell;
  if (request.height > 0) {
    cell = request.height;
    em = cell * units / span;
  } else {
    em = -request.height;
    cell = std::max(1, static_cast<int>(std::lround(span * em / units)));
  }
  em = std::max(em, 1.0);
  const double x_em = request.width > 0 ? request.width * units / avg_width : em;
  if (FT_Set_Char_Size(face_, std::lround(x_em * 64), std::lround(em * 64), 72, 72) != 0) return false;

  metrics_.height = cell;
  metrics_.ascent = std::clamp(static_cast<int>(std::lround(box_ascent * cell / span)), 0, cell);
  metrics_.descent = cell - metrics_.ascent;
  metrics_.internal_leading = std::max(0, cell - static_cast<int>(std::lround(em)));
  metrics_.external_leading = static_cast<int>(std::lround(line_gap * em / units));
  metrics_.ave_char_width = request.width > 0 ? request.width : static_cast<int>(std::lround(avg_width * x_em / units));
  metrics_.max_char_width = static_cast<int>(std::lround(face_->max_advance_width * x_em / units));
  metrics_.weight = std::clamp(request.weight, 0, 1000);
  metrics_.italic = request.italic;
  metrics_.fixed_pitch = match.fixed_pitch || FT_IS_FIXED_WIDTH(face_);
  embolden_ = request.weight >= 600 && (face_->style_flags & FT_STYLE_FLAG_BOLD) == 0;
  oblique_ = request.italic && (face_->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
  return true;
}

bool FreeTypeGlyphSource::Rasterise(char32_t code_point, bool antialias, RasterGlyph* out) {
  const FT_UInt index = FT_Get_Char_Index(face_, code_point);
  if (index == 0) return false;
  // Embedded bitmaps are one-bit; the smooth styles are drawn from the outline.
  const FT_Int32 flags = antialias ? (FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) : FT_LOAD_TARGET_MONO;
  if (FT_Load_Glyph(face_, index, flags) != 0) return false;
  FT_GlyphSlot slot = face_->glyph;
  if (oblique_) FT_GlyphSlot_Oblique(slot);
  if (embolden_) FT_GlyphSlot_Embolden(slot);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
      FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) {
    return false;
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  out->advance = static_cast<int>((slot->advance.x + 32) >> 6);
  out->left = slot->bitmap_left;
  out->top = slot->bitmap_top;
  out->width = 0;
  out->rows = 0;
  out->coverage.clear();
  const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays > 1;
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  // Other pixel modes (colour or sub-pixel bitmaps) do not occur in the faces used; they draw blank.
  if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == nullptr || (!gray && !mono)) return true;
  const int width = static_cast<int>(bitmap.width), rows = static_cast<int>(bitmap.rows);
  const int pitch = bitmap.pitch;
  out->width = width;
  out->rows = rows;
  out->coverage.resize(static_cast<size_t>(width) * static_cast<size_t>(rows));
  for (int y = 0; y < rows; ++y) {
    // A negative pitch stores the rows bottom-up from the start of the buffer.
    const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(pitch >= 0 ? y : rows - 1 - y) * std::abs(pitch);
    uint8_t* dst = out->coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      if (mono) {
        dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
      } else if (bitmap.num_grays == 256) {
        dst[x] = src[x];
      } else {
        dst[x] =
            static_cast<uint8_t>(std::min<unsigned>(src[x], bitmap.num_grays - 1u) * 255u / (bitmap.num_grays - 1u));
      }
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<GlyphSource> OpenFreeTypeGlyphSource(const FaceMatch& face, const FontRequest& request) {
  auto source = std::make_unique<FreeTypeGlyphSource>();
  if (!source->Open(face, request)) return nullptr;
  return source;
}

}  // namespace plat
