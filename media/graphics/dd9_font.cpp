// The smooth font kind: glyphs from the installed face, drawn from a glyph atlas that holds them
// in the colours they are drawn in.
#include "media/graphics/dd9_font.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/font/sjis_char.h"

// The call is qualified, so it always runs this class's Release. Create and CreateIndirect also
// call it qualified.
CDD9Font::~CDD9Font() {
  CDD9Font::Release();
}

// Copies at most 63 bytes and always terminates the name. A null face leaves it empty.
void CDD9Font::RememberFace(const char* face) {
  face_name_[0] = 0;
  if (face != nullptr) std::strncat(face_name_, face, sizeof(face_name_) - 1);
}

// A nonzero created_height_ marks the font as one that Recreate can remake. Width 0 is tried
// first, then height / 2, both at weight 400. On failure d3d_ stays null, but the face and sizes
// are already stored.
bool CDD9Font::Create(CD3D9* d3d, const char* face, int32_t height, bool antialias) {
  if (d3d == nullptr || face == nullptr || height == 0) return false;
  CDD9Font::Release();
  cell_width_ = height_ = created_height_ = height;
  RememberFace(face);
  antialias_ = antialias;
  font_ = plat::Font::Create({face, height, 0, 400, false});
  if (font_ == nullptr) font_ = plat::Font::Create({face, height, height / 2, 400, false});
  if (font_ == nullptr) return false;
  d3d_ = d3d;
  return true;
}

// created_height_ 0 makes Recreate refuse this font. A weight of 0 is taken as 400.
bool CDD9Font::CreateIndirect(CD3D9* d3d, const LogFont* description) {
  if (d3d == nullptr || description == nullptr) return false;
  CDD9Font::Release();
  char face[32];
  CopyFaceName(face, description->face_name);
  font_ = plat::Font::Create({face, description->height, description->width,
                              description->weight == 0 ? 400 : description->weight, description->italic != 0});
  cell_width_ = description->width;
  height_ = description->height;
  created_height_ = 0;
  antialias_ = description->quality != kNonAntialiasedQuality;
  if (font_ == nullptr) return false;
  d3d_ = d3d;
  return true;
}

void CDD9Font::Release() {
  atlas_.Release();
  font_.reset();
  d3d_ = nullptr;
  cell_width_ = 0;
  height_ = 0;
  draw_colour_ = 0xFFFFFFFF;
}

void CDD9Font::OnLostDevice() {
  atlas_.Release();
}

bool CDD9Font::OnResetDevice() {
  // The atlas is filled again by the next draws.
  return true;
}

bool CDD9Font::DrawText(const char* text, int32_t length, int32_t x, int32_t y) {
  if (font_ == nullptr || text == nullptr || d3d_ == nullptr) return false;
  const size_t size = std::strlen(text);
  // A negative length means the whole string, and a longer length is cut to strlen. For example,
  // length 10 on "abc" draws three bytes.
  const std::string_view whole(text, length < 0 ? size : std::min(size, static_cast<size_t>(length)));
  const plat::GlyphStyle style = antialias_ ? plat::GlyphStyle::kSmooth : plat::GlyphStyle::kMono;
  const int32_t width = font_->TextWidth(whole, style);
  if (whole.empty() || width <= 0) return false;
  const plat::FontMetrics& metrics = font_->Metrics();
  // Clipped to the line's box, as a single line of text is.
  const plat::GfxRect box{x, y, x + width, y + metrics.height};
  CDD9Texture& texture = atlas_.GetTexture();
  bool ok = true;
  int32_t pen = x;
  for (size_t pos = 0; pos < whole.size();) {
    const uint32_t code = plat::ReadSjisChar(whole, &pos);
    const plat::Glyph& glyph = font_->GetGlyph(code, style);
    const int32_t left = pen + glyph.metrics.origin_x;
    // ascent - origin_y puts each glyph on the line's baseline.
    const int32_t top = y + metrics.ascent - glyph.metrics.origin_y;
    pen += glyph.metrics.cell_inc_x;
    plat::GfxRect place;
    // A glyph with no pixels, such as a space, still advances the pen before being skipped.
    if (glyph.pixels.empty()) continue;
    // A glyph the atlas cannot hold makes the result false, but later characters are still drawn.
    if (!atlas_.Place(d3d_, code, rgb_, glyph, &place)) {
      ok = false;
      continue;
    }
    plat::GfxRect dest{left, top, left + place.Width(), top + place.Height()};
    plat::GfxRect source = place;
    // Trim to the box, the source by the same amounts.
    source.left += std::max(0, box.left - dest.left);
    source.top += std::max(0, box.top - dest.top);
    source.right -= std::max(0, dest.right - box.right);
    source.bottom -= std::max(0, dest.bottom - box.bottom);
    dest = plat::GfxRect{std::max(dest.left, box.left), std::max(dest.top, box.top), std::min(dest.right, box.right),
                         std::min(dest.bottom, box.bottom)};
    if (dest.Width() <= 0 || dest.Height() <= 0) continue;
    // The colour is already in the atlas pixels through rgb_, so only alpha is set per quad.
    texture.SetAlpha(alpha_);
    texture.SetTintAmount(0);
    texture.SetRotation(0, 0, 0);
    if (!texture.Draw(&dest, &source, true)) ok = false;
  }
  return ok;
}

void CDD9Font::SetColor(COLORREF colour) {
  // Swaps 0x00BBGGRR to 0x00RRGGBB. For example, 0x000000FF becomes 0xFF0000.
  rgb_ = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
  draw_colour_ = static_cast<uint32_t>(alpha_) << 24 | rgb_;
}

void CDD9Font::SetAlpha(int32_t alpha) {
  // For example, 300 becomes 255 and -5 becomes 0, and draw_colour_ is rebuilt from the clamped
  // value.
  alpha_ = std::clamp(alpha, 0, 255);
  draw_colour_ = static_cast<uint32_t>(alpha_) << 24 | rgb_;
}

bool CDD9Font::Recreate(CD3D9* d3d) {
  if (created_height_ == 0) return false;
  // A copy is needed because Create empties face_name_ before copying the face into it. Passing
  // face_name_ itself would leave the name empty.
  char face[64];
  std::memcpy(face, face_name_, sizeof(face));
  return Create(d3d, face, created_height_, antialias_);
}
