// Font slot: creation with the fall-back to the glyph-bitmap kind, and forwarding.
#include "media/graphics/font_holder.h"

#include "media/graphics/dd9_font2.h"

void CFontHolder::SetGlyphFont(int32_t use) {
  if (use == 0 || use == 1) use_glyph_font_ = use == 1;
}

// Unless glyph fonts were asked for, the smooth kind is tried first and its failure falls through
// to the glyph-bitmap kind. So a slot set to 0 can still end up holding a glyph-bitmap font.
// Freeing first means any failure leaves the slot empty.
bool CFontHolder::Create(CD3D9* d3d, const char* face, int32_t height, bool antialias) {
  Free();
  if (!use_glyph_font_) {
    font_ = std::make_unique<CDD9Font>();
    if (font_->Create(d3d, face, height, antialias)) return true;
    Free();
  }
  font_ = std::make_unique<CDD9Font2>();
  if (font_->Create(d3d, face, height, antialias)) return true;
  Free();
  return false;
}

void CFontHolder::Free() {
  if (font_ == nullptr) return;
  font_->Release();
  font_.reset();
}

// Unlike Free, this keeps the font object, so Recreate can remake it afterwards.
void CFontHolder::Release() {
  if (font_ != nullptr) font_->Release();
}

bool CFontHolder::DrawText(const char* text, int32_t length, int32_t x, int32_t y) {
  return font_ != nullptr && font_->DrawText(text, length, x, y);
}

void CFontHolder::SetColor(COLORREF colour) {
  if (font_ != nullptr) font_->SetColor(colour);
}

void CFontHolder::SetAlpha(int32_t alpha) {
  if (font_ != nullptr) font_->SetAlpha(alpha);
}

bool CFontHolder::Recreate(CD3D9* d3d) {
  return font_ != nullptr && font_->Recreate(d3d);
}

void CFontHolder::Attach(std::unique_ptr<CDD9Font> font) {
  Free();
  font_ = std::move(font);
}
