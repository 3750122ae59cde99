// CDD9Font: the smooth font kind. It draws Shift-JIS text straight onto the device from its own
// glyph atlas: one textured quad per character, antialiased or not as it was made. CDD9Font2
// (dd9_font2.h) is the glyph-bitmap kind; a font slot (CFontHolder) holds either behind this
// interface.
#pragma once

#include <cstdint>
#include <memory>

#include "media/graphics/d3d9.h"
#include "media/graphics/glyph_atlas.h"
#include "media/graphics/qv_font.h"
#include "platform/font/font.h"

class CDD9Font {
 public:
  CDD9Font() = default;
  virtual ~CDD9Font();
  CDD9Font(const CDD9Font&) = delete;
  CDD9Font& operator=(const CDD9Font&) = delete;

  // A font of `face` at `height` pixels for the device. False for a null device or face, height 0,
  // or a face that cannot be opened.
  virtual bool Create(CD3D9* d3d, const char* face, int32_t height, bool antialias);
  // From a description; such a font is not remembered for re-creation.
  virtual bool CreateIndirect(CD3D9* d3d, const LogFont* description);
  virtual void Release();
  virtual void OnLostDevice();
  virtual bool OnResetDevice();
  // Draws `length` bytes of text (-1: up to its end) on one line with its top-left at (x, y).
  virtual bool DrawText(const char* text, int32_t length, int32_t x, int32_t y);
  // The colour as 0x00BBGGRR.
  virtual void SetColor(COLORREF colour);
  // 0..255; values outside are clamped.
  virtual void SetAlpha(int32_t alpha);
  // Makes the font again as it was last made with a face name, with the same antialiasing.
  virtual bool Recreate(CD3D9* d3d);

  uint32_t GetDrawColour() const { return draw_colour_; }
  int32_t GetCellWidth() const { return cell_width_; }
  int32_t GetHeight() const { return height_; }
  int32_t GetAlpha() const { return alpha_; }
  uint32_t GetRGB() const { return rgb_; }
  const char* GetFaceName() const { return face_name_; }
  int32_t GetCreatedHeight() const { return created_height_; }
  bool GetAntialias() const { return antialias_; }
  CD3D9* GetD3D() const { return d3d_; }
  plat::Font* GetGlyphs() const { return font_.get(); }

 protected:
  void RememberFace(const char* face);

  CD3D9* d3d_ = nullptr;
  uint32_t draw_colour_ = 0xFFFFFFFF;
  int32_t cell_width_ = 0;
  int32_t height_ = 0;
  int32_t alpha_ = 255;
  uint32_t rgb_ = 0xFFFFFF;
  char face_name_[64] = {};
  int32_t created_height_ = 0;
  bool antialias_ = true;

 private:
  std::unique_ptr<plat::Font> font_;
  GlyphAtlas atlas_;
};
