// The glyph-bitmap font kind: text rendered cell by cell into the shared A4R4G4B4 glyph texture,
// then drawn with blending at the font's opacity.
#include "media/graphics/dd9_font2.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "media/graphics/surface.h"
#include "platform/font/sjis_char.h"
#include "platform/system/codepage.h"

namespace {

struct SharedGlyphTexture {
  CDD9Texture texture;
  int32_t width = 0;
  int32_t height = 0;
};

// Never destroyed: fonts held by the application object may be released after static objects
// of other files are gone.
SharedGlyphTexture& Shared() {
  static auto* shared = new SharedGlyphTexture;
  return *shared;
}

}  // namespace

CDD9Texture& CDD9Font2::GetGlyphTexture() {
  return Shared().texture;
}
int32_t CDD9Font2::GetGlyphTextureWidth() {
  return Shared().width;
}
int32_t CDD9Font2::GetGlyphTextureHeight() {
  return Shared().height;
}

// Besides the font itself, this drops the shared glyph texture, so destroying one glyph-bitmap
// font also empties it for the others; their next draw makes it again.
CDD9Font2::~CDD9Font2() {
  CDD9Font2::Release();
}

// Cells are half the height wide, so with height 24 a single-byte character takes 12 pixels and a
// double-byte one 24. On failure the old font is already released, and height, device and
// antialias keep their former values.
bool CDD9Font2::Create(CD3D9* d3d, const char* face, int32_t height, bool antialias) {
  RememberFace(face);
  qv_font_.Release();
  if (!qv_font_.Create(face, height)) return false;
  height_ = created_height_ = height;
  cell_width_ = height / 2;
  d3d_ = d3d;
  antialias_ = antialias;
  return true;
}

bool CDD9Font2::CreateIndirect(CD3D9* d3d, const LogFont* description) {
  if (description == nullptr || !qv_font_.CreateIndirect(*description)) return false;
  height_ = created_height_ = description->height;
  cell_width_ = description->width;
  d3d_ = d3d;
  antialias_ = true;
  return true;
}

// With the device pointer cleared, DrawText answers false until the next Create. Zeroing the
// shared size makes the next DrawPiece build the texture anew.
void CDD9Font2::Release() {
  CDD9Font::Release();
  d3d_ = nullptr;
  qv_font_.Release();
  SharedGlyphTexture& shared = Shared();
  shared.texture.Release();
  shared.width = shared.height = 0;
}

// A COLORREF holds red in the low byte and blue in the third. Only the top four bits of each
// channel are kept as 0x0RGB: 0x00336699 gives 0x900 + 0x60 + 0x3 = 0x963. The alpha nibble stays
// 0 for RenderGlyph to fill.
void CDD9Font2::SetColor(COLORREF colour) {
  CDD9Font::SetColor(colour);
  const uint32_t red = colour & 0xFF, green = colour >> 8 & 0xFF, blue = colour >> 16 & 0xFF;
  colour444_ = static_cast<uint16_t>((red & 0xF0) * 16 + (green & 0xF0) + blue / 16);
}

bool CDD9Font2::Recreate(CD3D9* d3d) {
  if (created_height_ == 0) return true;
  char face[64];
  std::memcpy(face, face_name_, sizeof(face));
  return Create(d3d, face, created_height_, antialias_);
}

// A negative length means the whole string, and a given length is capped at strlen, so no byte
// past the terminator is read. Null text draws nothing and succeeds.
bool CDD9Font2::DrawText(const char* text, int32_t length, int32_t x, int32_t y) {
  if (text == nullptr) return true;
  if (d3d_ == nullptr) return false;
  const size_t size = std::strlen(text);
  const int32_t total = length < 0 ? static_cast<int32_t>(std::min<size_t>(size, INT32_MAX))
                                   : static_cast<int32_t>(std::min(size, static_cast<size_t>(length)));
  const int32_t max_width = d3d_->GetMaxTextureWidth();
  // The 64-bit product cannot overflow. With cell width 12 and a maximum of 2048, up to 170 bytes
  // go in one piece.
  if (static_cast<int64_t>(total) * cell_width_ < max_width) return DrawPiece(text, total, x, y);
  // Reached with a cell width of 0 or less only when the maximum is 0 or less; this keeps the
  // division below from dividing by zero.
  if (cell_width_ <= 0) return false;
  // Pieces of at most an even number of cells that fit the texture, each ending on a character
  // boundary so no double-byte character is cut in two.
  const int32_t most = std::max(1, max_width / cell_width_ / 2 * 2);
  // With a maximum of 1024 and cell width 12, 1024 / 12 = 85 rounds down to 84 cells per piece.
  int32_t offset = 0;
  while (offset < total) {
    int32_t end = offset;
    while (end < total) {
      // A lead byte counts as a pair only when its trail byte lies inside the text, so a lone lead
      // byte at the end takes one cell.
      const bool pair = plat::IsDBCSLeadByte(static_cast<unsigned char>(text[end])) && end + 1 < total;
      const int32_t next = end + (pair ? 2 : 1);
      // The end > offset test lets a piece take its first character even past the limit, so each
      // pass advances and the outer loop ends.
      if (next - offset > most && end > offset) break;
      end = next;
    }
    if (!DrawPiece(text + offset, end - offset, x + offset * cell_width_, y)) return false;
    offset = end;
  }
  return true;
}

bool CDD9Font2::DrawPiece(const char* text, int32_t length, int32_t x, int32_t y) {
  const int32_t w = length * cell_width_;
  const plat::GfxRect dest{x, y, x + w, y + height_};
  const plat::GfxRect source{0, 0, w, height_};
  SharedGlyphTexture& shared = Shared();
  // The texture is remade when it is too narrow, too short or released. It never shrinks, so after
  // a long line it stays that wide.
  if (shared.width < w || shared.height < height_ || shared.texture.GetTiles().empty()) {
    shared.texture.Release();
    shared.width = shared.height = 0;
    const bool managed = d3d_->GetManagedPool();
    d3d_->SetManagedPool(true);
    const bool made = shared.texture.Create(d3d_, w, height_, false, false, plat::kFmtA4R4G4B4);
    d3d_->SetManagedPool(managed);
    if (!made) return false;
    shared.width = w;
    shared.height = height_;
  }

  CDD9Surface surface;
  if (shared.texture.AttachSurface(&surface) == nullptr) return false;
  if (!surface.Lock(nullptr, 0)) {
    surface.Detach();
    return false;
  }
  auto* pixels = reinterpret_cast<uint16_t*>(surface.GetBits());
  const int32_t pitch = surface.GetPitch() / 2;
  const int32_t tex_w = surface.GetWidth(), tex_h = surface.GetHeight();
  // The texture keeps earlier draws and RenderGlyph writes only covered pixels, so each
  // character's cells are zeroed first, clipped to the texture.
  auto clear = [&](int32_t left, int32_t cells) {
    const int32_t right = std::min(tex_w, left + cells * cell_width_);
    for (int32_t row = 0; row < std::min(tex_h, height_); ++row)
      for (int32_t col = std::max(0, left); col < right; ++col) pixels[static_cast<ptrdiff_t>(row) * pitch + col] = 0;
  };
  const std::string_view piece(text, static_cast<size_t>(length));
  int32_t pen = 0;
  for (size_t pos = 0; pos < piece.size() && piece[pos] != 0;) {
    const uint32_t code = plat::ReadSjisChar(piece, &pos);
    const int32_t cells = plat::SjisCodeByteCount(code);
    clear(pen, cells);
    RenderGlyph(pen, 0, code, pixels, pitch, tex_w, tex_h);
    pen += cells * cell_width_;
  }
  surface.Unlock();
  surface.Detach();

  shared.texture.SetAlpha(alpha_);
  shared.texture.SetTintAmount(0);
  shared.texture.SetRotation(0, 0, 0);
  return shared.texture.Draw(&dest, &source, true);
}

void CDD9Font2::RenderGlyph(int32_t pen_x, int32_t pen_y, uint32_t code, uint16_t* pixels, int32_t pitch, int32_t width,
                            int32_t height) {
  plat::Font* font = qv_font_.GetFont();
  if (font == nullptr) return;
  const uint16_t base = antialias_ ? colour444_ : static_cast<uint16_t>(colour444_ | 0xF000);
  const plat::Glyph& glyph = font->GetGlyph(code, plat::GlyphStyle::kGray4);
  const int32_t left = pen_x + glyph.metrics.origin_x;
  const int32_t top = pen_y + font->Metrics().ascent - glyph.metrics.origin_y;
  for (int32_t row = 0; row < glyph.metrics.black_box_y; ++row) {
    const int32_t ty = top + row;
    if (ty < 0 || ty >= height) continue;
    const uint8_t* levels = glyph.pixels.data() + static_cast<size_t>(row) * glyph.pitch;
    for (int32_t col = 0; col < glyph.metrics.black_box_x; ++col) {
      const int32_t tx = left + col;
      if (tx < 0 || tx >= width) continue;
      const uint8_t level = levels[col];
      uint16_t* p = pixels + static_cast<ptrdiff_t>(ty) * pitch + tx;
      // With antialiasing, the level clamped to 15 becomes the alpha nibble: level 9 on colour
      // 0x0963 writes 0x9963. Without it, only levels above 7 are written, as opaque colour, and
      // lower ones keep the cleared 0.
      if (antialias_) {
        if (level > 0) *p = static_cast<uint16_t>(std::min<int>(level, 15) * 0x1000 + base);
      } else if (level > 7) {
        *p = base;
      }
    }
  }
}
