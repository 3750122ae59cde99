// GlyphAtlas: the glyphs a font has drawn, kept on one texture in the colours they were drawn in
// with the coverage as alpha, so a character costs one plain textured quad and no rendering after
// the first time it is shown in a colour.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "media/graphics/texture.h"
#include "platform/font/glyph.h"

class GlyphAtlas {
 public:
  GlyphAtlas() = default;
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // Where character `code` in colour `rgb` (0xRRGGBB) lies on the texture, placing `glyph` there
  // on its first use. False when the texture cannot be made or the glyph is larger than it.
  bool Place(CD3D9* d3d, uint32_t code, uint32_t rgb, const plat::Glyph& glyph, plat::GfxRect* out);
  CDD9Texture& GetTexture() { return texture_; }
  void Release();

 private:
  bool CreateTexture(CD3D9* d3d);
  bool Write(const plat::Glyph& glyph, uint32_t rgb, int32_t x, int32_t y);

  CDD9Texture texture_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  // Shelf packing: glyphs fill rows left to right; a row is as tall as its tallest glyph.
  int32_t shelf_x_ = 0;
  int32_t shelf_y_ = 0;
  int32_t shelf_height_ = 0;
  std::unordered_map<uint64_t, plat::GfxRect> places_;  // by colour and code
};
