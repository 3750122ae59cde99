// CFontHolder: one of the application object's font slots. It holds a font of either kind, made
// as the settings ask, and falls back to the glyph-bitmap kind when the smooth kind cannot be made.
#pragma once

#include <cstdint>
#include <memory>

#include "media/graphics/dd9_font.h"

// The application object holds this many font slots.
inline constexpr int32_t kFontSlotCount = 6;

class CFontHolder {
 public:
  CFontHolder() = default;
  virtual ~CFontHolder() { Free(); }
  CFontHolder(const CFontHolder&) = delete;
  CFontHolder& operator=(const CFontHolder&) = delete;

  // 1: the next Create makes a glyph-bitmap font; 0: a smooth font. Other values change nothing.
  void SetGlyphFont(int32_t use);
  bool GetGlyphFont() const { return use_glyph_font_; }
  // Replaces the slot's font. False, with the slot empty, when neither kind could be made.
  bool Create(CD3D9* d3d, const char* face, int32_t height, bool antialias);
  void Free();

  // Forwarded to the font; an empty slot draws nothing and answers false.
  void Release();
  bool DrawText(const char* text, int32_t length, int32_t x, int32_t y);
  void SetColor(COLORREF colour);
  void SetAlpha(int32_t alpha);
  bool Recreate(CD3D9* d3d);

  CDD9Font* GetFont() const { return font_.get(); }
  // Puts a font made elsewhere into the slot (fonts of other kinds, such as one that records
  // what is drawn).
  void Attach(std::unique_ptr<CDD9Font> font);

 private:
  std::unique_ptr<CDD9Font> font_;
  bool use_glyph_font_ = false;
};
