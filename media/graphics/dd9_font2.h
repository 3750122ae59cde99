// CDD9Font2: the glyph-bitmap font kind. Each draw renders its characters as 4-bit coverage into
// one 16-bit texture shared by all glyph-bitmap fonts and draws that texture as a picture. The
// glyphs themselves come from the font's cache, so a character is rasterised only once.
#pragma once

#include <cstdint>

#include "media/graphics/dd9_font.h"
#include "media/graphics/qv_font.h"

class CDD9Font2 : public CDD9Font {
 public:
  CDD9Font2() = default;
  ~CDD9Font2() override;

  bool Create(CD3D9* d3d, const char* face, int32_t height, bool antialias) override;
  bool CreateIndirect(CD3D9* d3d, const LogFont* description) override;
  // Also drops the glyph texture that all glyph-bitmap fonts share; the next draw makes it again.
  void Release() override;
  void OnLostDevice() override {}
  bool OnResetDevice() override { return true; }
  bool DrawText(const char* text, int32_t length, int32_t x, int32_t y) override;
  void SetColor(COLORREF colour) override;
  bool Recreate(CD3D9* d3d) override;

  uint16_t GetColour444() const { return colour444_; }
  CQVFont& GetQVFont() { return qv_font_; }

  // The shared glyph texture and the size it was made for (0 when there is none).
  static CDD9Texture& GetGlyphTexture();
  static int32_t GetGlyphTextureWidth();
  static int32_t GetGlyphTextureHeight();

 private:
  bool DrawPiece(const char* text, int32_t length, int32_t x, int32_t y);
  void RenderGlyph(int32_t pen_x, int32_t pen_y, uint32_t code, uint16_t* pixels, int32_t pitch, int32_t width,
                   int32_t height);

  CQVFont qv_font_;
  uint16_t colour444_ = 0x0FFF;
};
