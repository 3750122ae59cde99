// Glyph atlas of the smooth font kind. When the texture is full it is started afresh: the glyphs
// already drawn this frame are on the screen, and the next draws place what they need again.
#include "media/graphics/glyph_atlas.h"

#include <algorithm>

namespace {

// The upper bound for each side; CreateTexture uses less when the device allows less.
constexpr int32_t kAtlasSize = 1024;
constexpr int32_t kGap = 1;  // keeps neighbours out of a glyph's edge when sampling

}  // namespace

// The 32-bit format is tried first and A4R4G4B4 second. A new texture holds no glyphs, so the
// shelves restart at the top left and all remembered places are forgotten.
bool GlyphAtlas::CreateTexture(CD3D9* d3d) {
  const int32_t w = std::min(kAtlasSize, d3d->GetMaxTextureWidth());
  const int32_t h = std::min(kAtlasSize, d3d->GetMaxTextureHeight());
  if (w < 1 || h < 1) return false;
  // Lockable memory: glyphs are written straight into the texture.
  const bool managed = d3d->GetManagedPool();
  d3d->SetManagedPool(true);
  bool made = texture_.Create(d3d, w, h, false, false, plat::kFmtA8R8G8B8);
  if (!made) made = texture_.Create(d3d, w, h, false, false, plat::kFmtA4R4G4B4);
  d3d->SetManagedPool(managed);
  if (!made) return false;
  width_ = w;
  height_ = h;
  shelf_x_ = shelf_y_ = shelf_height_ = 0;
  places_.clear();
  return true;
}

// Only the glyph's rectangle of the first tile is locked. In A4R4G4B4 the top nibble of each
// channel is kept: rgb 0x336699 gives 0x369, and coverage 0xC8 turns it into 0xC369.
bool GlyphAtlas::Write(const plat::Glyph& glyph, uint32_t rgb, int32_t x, int32_t y) {
  const TextureTile& tile = texture_.GetTiles().front();
  plat::LockedRect locked;
  const int32_t w = glyph.metrics.black_box_x, h = glyph.metrics.black_box_y;
  const plat::GfxRect rect{x, y, x + w, y + h};
  if (tile.colour->LockRect(0, &locked, &rect, 0) != plat::kGfxOk) return false;
  const bool wide = texture_.GetTextureFormat() == plat::kFmtA8R8G8B8;
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* src = glyph.pixels.data() + static_cast<size_t>(row) * glyph.pitch;
    uint8_t* dst = static_cast<uint8_t*>(locked.bits) + static_cast<ptrdiff_t>(row) * locked.pitch;
    if (wide) {
      auto* out = reinterpret_cast<uint32_t*>(dst);
      for (int32_t col = 0; col < w; ++col) out[col] = static_cast<uint32_t>(src[col]) << 24 | rgb;
    } else {
      auto* out = reinterpret_cast<uint16_t*>(dst);
      const uint32_t rgb444 = (rgb >> 12 & 0xF00) | (rgb >> 8 & 0xF0) | (rgb >> 4 & 0xF);
      for (int32_t col = 0; col < w; ++col) out[col] = static_cast<uint16_t>((src[col] >> 4) << 12 | rgb444);
    }
  }
  tile.colour->UnlockRect(0);
  return true;
}

bool GlyphAtlas::Place(CD3D9* d3d, uint32_t code, uint32_t rgb, const plat::Glyph& glyph, plat::GfxRect* out) {
  // The key puts the 24-bit colour above the code, so one character in two colours takes two
  // places.
  const uint64_t key = static_cast<uint64_t>(rgb & 0xFFFFFF) << 32 | code;
  if (auto it = places_.find(key); it != places_.end() && !texture_.GetTiles().empty()) {
    *out = it->second;
    return true;
  }
  if (texture_.GetTiles().empty()) {
    if (d3d == nullptr || !CreateTexture(d3d)) return false;
  }
  const int32_t w = glyph.metrics.black_box_x, h = glyph.metrics.black_box_y;
  // Empty glyphs are refused, as are glyphs larger than the texture and glyphs whose pixel buffer
  // is shorter than pitch times height.
  if (w <= 0 || h <= 0 || w > width_ || h > height_ || glyph.pixels.size() < static_cast<size_t>(glyph.pitch) * h)
    return false;
  // A new shelf starts below the tallest glyph of the current one, plus the gap.
  if (shelf_x_ + w > width_) {
    shelf_y_ += shelf_height_ + kGap;
    shelf_x_ = 0;
    shelf_height_ = 0;
  }
  // When even a new shelf does not fit, packing restarts at the top and every remembered place is
  // dropped, so rectangles handed out earlier may be overwritten.
  if (shelf_y_ + h > height_) {
    shelf_x_ = shelf_y_ = shelf_height_ = 0;
    places_.clear();
  }
  if (!Write(glyph, rgb & 0xFFFFFF, shelf_x_, shelf_y_)) return false;
  const plat::GfxRect rect{shelf_x_, shelf_y_, shelf_x_ + w, shelf_y_ + h};
  shelf_x_ += w + kGap;
  shelf_height_ = std::max(shelf_height_, h);
  places_[key] = rect;
  *out = rect;
  return true;
}

void GlyphAtlas::Release() {
  texture_.Release();
  width_ = height_ = 0;
  shelf_x_ = shelf_y_ = shelf_height_ = 0;
  places_.clear();
}
