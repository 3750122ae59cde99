/*
 * Builds a picture as one or more tiles of device textures, each tile optionally paired with an
 * alpha texture, and fills them from an image file, from a CKG picture, or from another surface.
 * Create lays out the tiles. A picture larger than the device's maximum texture size becomes a
 * grid, and a smaller one becomes a single tile, rounded up to powers of two when the device
 * demands it. The loaders convert 0xAARRGGBB rows through _TextureLoad and the pixel converters,
 * which lock lockable tiles directly and stage default-pool tiles through system-memory copies.
 * Create, the loaders and Restore share the remembered creation size, file names and flags, so
 * Restore can rebuild the texture from them.
 */
#include "media/graphics/texture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/debug_trace.h"
#include "media/graphics/kg_image.h"
#include "media/graphics/pixel_converters.h"
#include "media/graphics/surface.h"

namespace {

void CopyName(char (&to)[260], const char* from) {
  to[0] = 0;
  if (from != nullptr) std::strncat(to, from, sizeof(to) - 1);
}

// Largest power of two not above max (1 when max is below 2).
int32_t PowerOfTwoBelow(int32_t max) {
  // Doubling stops once it passes max or reaches 1 << 29, so the result never exceeds 1 << 29. For
  // max = 1000, v doubles to 1024 and 512 is returned.
  if (max < 2) return 1;
  int32_t v = 2;
  while (v <= max && v <= (1 << 29)) v *= 2;
  return v / 2;
}

// Smallest power of two not below v and not below 2.
int32_t PowerOfTwoAbove(int32_t v) {
  // 300 gives 512, anything up to 2 gives 2, and doubling stops at 1 << 30.
  int32_t p = 2;
  while (p < v && p < (1 << 30)) p *= 2;
  return p;
}

// Creates one tile texture; out of video memory is retried once in the managed pool.
plat::GfxResult CreateTileTexture(CD3D9* d3d, int32_t w, int32_t h, uint32_t usage, plat::Format format,
                                  plat::Pool pool, plat::Texture** out) {
  plat::Device* device = d3d->GetDevice();
  if (device == nullptr) return plat::kGfxErrInvalidCall;
  plat::GfxResult r =
      device->CreateTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1, usage, format, pool, out, nullptr);
  d3d->SetLastResult(r);
  // The retry ignores the pool that was asked for, so a tile can end up managed even when the
  // default pool was wanted, render targets included. This is why LoadImageFile checks each tile's
  // pool.
  if (r == plat::kGfxErrOutOfVideoMemory) {
    r = device->CreateTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1, usage, format,
                              plat::Pool::kManaged, out, nullptr);
    d3d->SetLastResult(r);
  }
  return r;
}

// These are the alpha formats LoadPixels can write: A8 at one byte, the others at two.
bool AlphaFormatKnown(plat::Format f) {
  return f == plat::kFmtA4R4G4B4 || f == plat::kFmtA8 || f == plat::kFmtA8R3G3B2 || f == plat::kFmtA8P8 ||
         f == plat::kFmtA8L8;
}

// The loop all three loaders share once their formats are checked.
void LoadPixels(PixelConverter colour, int colour_bytes, const plat::LockedRect& colour_rect,
                const plat::LockedRect* alpha_rect, plat::Format alpha_format, const PictureRegion& region) {
  const PixelConverter alpha = alpha_rect != nullptr ? GetPixelConverter(alpha_format) : nullptr;
  const int alpha_bytes = alpha_format == plat::kFmtA8 ? 1 : 2;
  for (int32_t i = 0; i < region.region_height; ++i) {
    // The source is row top + i, from column left, of a picture width pixels wide. The destination
    // is row i of the locked rectangle, which starts wherever the caller locked it.
    const uint32_t* src = region.pixels + static_cast<size_t>(region.top + i) * region.width + region.left;
    uint8_t* c = static_cast<uint8_t*>(colour_rect.bits) + static_cast<ptrdiff_t>(i) * colour_rect.pitch;
    // ConvertUnchanged means 4-byte pixels identical to the source, so the whole row is copied at
    // once.
    if (colour == ConvertUnchanged) {
      std::memcpy(c, src, static_cast<size_t>(region.region_width) * 4);
    } else {
      for (int32_t j = 0; j < region.region_width; ++j) StorePixel(c + j * colour_bytes, colour_bytes, colour(src[j]));
    }
    if (alpha != nullptr) {
      uint8_t* a = static_cast<uint8_t*>(alpha_rect->bits) + static_cast<ptrdiff_t>(i) * alpha_rect->pitch;
      for (int32_t j = 0; j < region.region_width; ++j) StorePixel(a + j * alpha_bytes, alpha_bytes, alpha(src[j]));
    }
  }
}

// A colour format outside the caller's list, or an unknown alpha format, is refused before
// anything is written.
bool TexLoad(const char* name, std::initializer_list<plat::Format> accepted, int colour_bytes,
             plat::Format colour_format, plat::Format alpha_format, const plat::LockedRect& colour_rect,
             const plat::LockedRect* alpha_rect, const PictureRegion& region) {
  if (std::find(accepted.begin(), accepted.end(), colour_format) == accepted.end()) {
    DebugTrace("%s: 対応外のテクスチャフォーマット %d\n", name, static_cast<int>(colour_format));
    return false;
  }
  if (alpha_rect != nullptr && !AlphaFormatKnown(alpha_format)) {
    DebugTrace("%s: 対応外のアルファフォーマット %d\n", name, static_cast<int>(alpha_format));
    return false;
  }
  LoadPixels(GetPixelConverter(colour_format), colour_bytes, colour_rect, alpha_rect, alpha_format, region);
  return true;
}

}  // namespace

// Each of the three loaders accepts the formats of one pixel size and passes that size on.
bool _TexLoad32(plat::Format colour_format, plat::Format alpha_format, const plat::LockedRect& colour_rect,
                const plat::LockedRect* alpha_rect, const PictureRegion& region) {
  return TexLoad("_TexLoad32", {plat::kFmtA8R8G8B8, plat::kFmtX8R8G8B8, plat::kFmtA8B8G8R8, plat::kFmtX8B8G8R8}, 4,
                 colour_format, alpha_format, colour_rect, alpha_rect, region);
}

bool _TexLoad24(plat::Format colour_format, plat::Format alpha_format, const plat::LockedRect& colour_rect,
                const plat::LockedRect* alpha_rect, const PictureRegion& region) {
  return TexLoad("_TexLoad24", {plat::kFmtR8G8B8}, 3, colour_format, alpha_format, colour_rect, alpha_rect, region);
}

bool _TexLoad16(plat::Format colour_format, plat::Format alpha_format, const plat::LockedRect& colour_rect,
                const plat::LockedRect* alpha_rect, const PictureRegion& region) {
  return TexLoad("_TexLoad16", {plat::kFmtR5G6B5, plat::kFmtX1R5G5B5, plat::kFmtA1R5G5B5, plat::kFmtA4R4G4B4}, 2,
                 colour_format, alpha_format, colour_rect, alpha_rect, region);
}

// Copies a region of 0xAARRGGBB pixels into level 0 of a tile and of its alpha texture, starting
// at row dest_top. The region is cut to both textures' widths and to the rows left below dest_top.
bool _TextureLoad(CD3D9* d3d, plat::Texture* texture, plat::Texture* alpha_texture, const PictureRegion& region,
                  int32_t dest_top) {
  if (d3d == nullptr || texture == nullptr) return false;
  plat::SurfaceDesc desc, alpha_desc;
  if (texture->GetLevelDesc(0, &desc) != plat::kGfxOk) return false;
  if (alpha_texture != nullptr && alpha_texture->GetLevelDesc(0, &alpha_desc) != plat::kGfxOk) return false;
  // Never write outside the tile texture, whatever region is asked for.
  if (dest_top < 0 || dest_top >= static_cast<int32_t>(desc.height)) return false;
  PictureRegion fitted = region;
  fitted.region_width = std::min<int32_t>(region.region_width, static_cast<int32_t>(desc.width));
  // With a 256-row texture, dest_top 224 and 64 rows asked for, 32 rows are written.
  fitted.region_height = std::min<int32_t>(region.region_height, static_cast<int32_t>(desc.height) - dest_top);
  if (alpha_texture != nullptr) {
    if (dest_top >= static_cast<int32_t>(alpha_desc.height)) return false;
    fitted.region_width = std::min<int32_t>(fitted.region_width, static_cast<int32_t>(alpha_desc.width));
    fitted.region_height = std::min<int32_t>(fitted.region_height, static_cast<int32_t>(alpha_desc.height) - dest_top);
  }
  const plat::GfxRect rows{0, dest_top, fitted.region_width, dest_top + fitted.region_height};

  // Default-pool textures cannot be locked. System-memory copies of the same size and format are
  // filled instead, by calling this function again, which then takes the lock path, and are then
  // sent over with UpdateTexture.
  if (desc.pool == plat::Pool::kDefault) {
    // Staged whole: rows lower down come only through the lockable pools.
    if (dest_top != 0) return false;
    plat::Device* device = d3d->GetDevice();
    if (device == nullptr) {
      DebugTrace("_TextureLoad: デバイスがありません\n");
      return false;
    }
    plat::Texture* staging = nullptr;
    plat::Texture* staging_alpha = nullptr;
    plat::GfxResult r =
        device->CreateTexture(desc.width, desc.height, 1, 0, desc.format, plat::Pool::kSystemMem, &staging, nullptr);
    if (r == plat::kGfxOk && alpha_texture != nullptr)
      r = device->CreateTexture(alpha_desc.width, alpha_desc.height, 1, 0, alpha_desc.format, plat::Pool::kSystemMem,
                                &staging_alpha, nullptr);
    bool filled = false;
    if (r == plat::kGfxOk) filled = _TextureLoad(d3d, staging, staging_alpha, fitted);
    // UpdateTexture failures are only traced. The result reports whether the staging copies were
    // filled.
    if (filled) {
      r = device->UpdateTexture(staging, texture);
      if (r != plat::kGfxOk) DebugTrace("_TextureLoad: UpdateTexture失敗 (Tex) %08x\n", static_cast<unsigned>(r));
      if (staging_alpha != nullptr) {
        r = device->UpdateTexture(staging_alpha, alpha_texture);
        if (r != plat::kGfxOk) DebugTrace("_TextureLoad: UpdateTexture失敗 (Alpha) %08x\n", static_cast<unsigned>(r));
      }
    }
    // The staging textures are released on every path.
    if (staging != nullptr) staging->Release();
    if (staging_alpha != nullptr) staging_alpha->Release();
    return filled;
  }

  plat::LockedRect colour_rect, alpha_rect;
  // An empty fitted region succeeds without locking anything.
  if (fitted.region_width <= 0 || fitted.region_height <= 0) return true;
  // Only the rows being written are locked, so row 0 in LoadPixels lands on texture row dest_top.
  if (texture->LockRect(0, &colour_rect, &rows, plat::kLockNoSysLock) != plat::kGfxOk) return false;
  if (alpha_texture != nullptr &&
      alpha_texture->LockRect(0, &alpha_rect, &rows, plat::kLockNoSysLock) != plat::kGfxOk) {
    texture->UnlockRect(0);
    return false;
  }
  const plat::LockedRect* alpha = alpha_texture != nullptr ? &alpha_rect : nullptr;
  bool ok = false;
  // The colour texture's format picks the loader, and the alpha format is checked inside it.
  switch (desc.format) {
    case plat::kFmtR8G8B8:
      ok = _TexLoad24(desc.format, alpha_desc.format, colour_rect, alpha, fitted);
      break;
    case plat::kFmtA8R8G8B8:
    case plat::kFmtX8R8G8B8:
    case plat::kFmtA8B8G8R8:
    case plat::kFmtX8B8G8R8:
      ok = _TexLoad32(desc.format, alpha_desc.format, colour_rect, alpha, fitted);
      break;
    case plat::kFmtR5G6B5:
    case plat::kFmtX1R5G5B5:
    case plat::kFmtA1R5G5B5:
    case plat::kFmtA4R4G4B4:
      ok = _TexLoad16(desc.format, alpha_desc.format, colour_rect, alpha, fitted);
      break;
    default:
      DebugTrace("_TextureLoad:: 未対応のフォーマット %d\n", static_cast<int>(desc.format));
      break;
  }
  if (alpha_texture != nullptr) alpha_texture->UnlockRect(0);
  texture->UnlockRect(0);
  return ok;
}

CDD9Texture::CDD9Texture() = default;

CDD9Texture::~CDD9Texture() {
  Release();
}

// created_, from_file_, the names and the creation size are kept, so Restore can still rebuild the
// texture after a Release.
void CDD9Texture::Release() {
  for (TextureTile& t : tiles_) {
    if (t.colour != nullptr) t.colour->Release();
    if (t.alpha != nullptr) t.alpha->Release();
  }
  tiles_.clear();
  created_width_ = 0;
  created_height_ = 0;
  texture_format_ = plat::kFmtUnknown;
  tile_columns_ = 0;
  tile_rows_ = 0;
  filter_ = 0;
}

bool CDD9Texture::Create(CD3D9* d3d, int32_t w, int32_t h, bool with_alpha_texture, bool render_target,
                         plat::Format format) {
  // A refused call leaves a texture that still holds tiles exactly as it was.
  if (d3d == nullptr || !tiles_.empty()) return false;
  // The managed pool is used when the device object asks for it, and the default pool otherwise.
  plat::Pool pool = d3d->GetManagedPool() ? plat::Pool::kManaged : plat::Pool::kDefault;
  clamped_ = false;
  // The logical size is set to the request here, and CreateClamped overrides it afterwards.
  logical_width_ = w;
  logical_height_ = h;
  Release();
  const int32_t max_w = d3d->GetMaxTextureWidth(), max_h = d3d->GetMaxTextureHeight();
  // Sizes below 1, or a device that reports no maximum, fail here.
  if (w < 1 || h < 1 || max_w < 1 || max_h < 1) return false;
  device_max_width_ = max_w;
  device_max_height_ = max_h;
  plat::Format tex_format = format != plat::kFmtUnknown ? format : d3d->GetTextureFormat();
  plat::Format alpha_format = with_alpha_texture ? d3d->GetAlphaTextureFormat() : plat::kFmtUnknown;
  const AdapterInfo* adapter = d3d->GetCurrentAdapterInfo();
  const uint32_t texture_caps = adapter != nullptr ? adapter->caps.texture_caps : 0;
  const bool pow2 = (texture_caps & plat::kTextureCapsPow2) != 0;
  const bool square = (texture_caps & plat::kTextureCapsSquareOnly) != 0;
  uint32_t usage = 0;
  // Render targets take the back-buffer format, no alpha texture and the default pool.
  if (render_target) {
    usage = plat::kUsageRenderTarget;
    tex_format = d3d->GetBackBufferFormat();
    alpha_format = plat::kFmtUnknown;
    pool = plat::Pool::kDefault;
  }

  std::vector<TextureTile> layout;
  int32_t tw, th, columns, rows;
  // When the picture is larger than the device maximum in either direction, it becomes a grid of
  // tw × th tiles, with the edge tiles covering the remainder. With w = 1000, h = 300, a 512 × 512
  // maximum and power-of-two tiles, tw = th = 512, giving 2 columns and 1 row. The rects are
  // 0..512 and 512..1000, both over rows 0..300.
  if (max_w < w || max_h < h) {
    tw = pow2 ? PowerOfTwoBelow(max_w) : max_w;
    th = pow2 ? PowerOfTwoBelow(max_h) : max_h;
    // Square-only devices get the larger side for both dimensions.
    if (square) tw = th = std::max(tw, th);
    columns = (w + tw - 1) / tw;
    rows = (h + th - 1) / th;
    for (int32_t i = 0; i < rows; ++i) {
      for (int32_t j = 0; j < columns; ++j) {
        TextureTile t;
        const bool last_column = j == columns - 1, last_row = i == rows - 1;
        t.rect.left = j * tw;
        t.rect.top = i * th;
        t.rect.right = t.rect.left + (last_column ? w - j * tw : tw);
        t.rect.bottom = t.rect.top + (last_row ? h - i * th : th);
        // This is the share of the tile's width the picture uses: 488 / 512 for the last column in
        // the example above, and 1.0 for full tiles.
        t.u_extent = last_column ? static_cast<float>(w - j * tw) / static_cast<float>(tw) : 1.0f;
        t.v_extent = last_row ? static_cast<float>(h - i * th) / static_cast<float>(th) : 1.0f;
        layout.push_back(t);
      }
    }
  } else {
    // The picture fits in one tile, rounded up when powers of two are needed. 300 × 200 becomes a
    // 512 × 256 texture with extents 0.586 and 0.781.
    tw = pow2 ? PowerOfTwoAbove(w) : w;
    th = pow2 ? PowerOfTwoAbove(h) : h;
    if (square) tw = th = std::max(tw, th);
    columns = rows = 1;
    TextureTile t;
    t.rect = plat::GfxRect{0, 0, w, h};
    t.u_extent = tw == w ? 1.0f : static_cast<float>(w) / static_cast<float>(tw);
    t.v_extent = th == h ? 1.0f : static_cast<float>(h) / static_cast<float>(th);
    layout.push_back(t);
  }

  // Every tile texture is tw × th, edge tiles included; only a tile's rect and extents say how
  // much of it is used.
  for (TextureTile& t : layout) {
    plat::GfxResult r = CreateTileTexture(d3d, tw, th, usage, tex_format, pool, &t.colour);
    if (r == plat::kGfxOk && alpha_format != plat::kFmtUnknown)
      r = CreateTileTexture(d3d, tw, th, 0, alpha_format, pool, &t.alpha);
    // One failed texture releases all the textures made so far and leaves tiles_ empty. created_
    // false makes Restore refuse.
    if (r != plat::kGfxOk) {
      for (TextureTile& made : layout) {
        if (made.colour != nullptr) made.colour->Release();
        if (made.alpha != nullptr) made.alpha->Release();
      }
      created_ = false;
      return false;
    }
  }
  // The layout replaces tiles_ only once every texture exists.
  tiles_ = std::move(layout);
  texture_format_ = tex_format;
  created_width_ = w;
  created_height_ = h;
  tile_columns_ = columns;
  tile_rows_ = rows;
  d3d_ = d3d;
  from_file_ = false;
  // Restore recreates from this size with kFmtUnknown, so a format passed here is not applied
  // again there.
  creation_width_ = w;
  creation_height_ = h;
  with_alpha_texture_ = with_alpha_texture;
  render_target_ = render_target;
  created_ = true;
  return true;
}

// A picture larger than the device maximum becomes one tile of at most the maximum size. The full
// size is kept as the logical size so that UpdateFromSurface can scale coordinates. For example, a
// picture 2048 wide on a 1024 maximum is created 1024 wide with a logical width of 2048.
bool CDD9Texture::CreateClamped(CD3D9* d3d, int32_t w, int32_t h, bool with_alpha_texture, bool render_target,
                                plat::Format format) {
  if (d3d == nullptr) return false;
  const int32_t max_w = d3d->GetMaxTextureWidth(), max_h = d3d->GetMaxTextureHeight();
  if (w <= max_w && h <= max_h) return Create(d3d, w, h, with_alpha_texture, render_target, format);
  if (!Create(d3d, std::min(w, max_w), std::min(h, max_h), with_alpha_texture, render_target, format)) return false;
  // These are set after Create, which resets clamped_ and writes the clamped size as the logical
  // size.
  clamped_ = true;
  logical_width_ = w;
  logical_height_ = h;
  return true;
}

// The clamp choice is not remembered: loads are redone with clamp false, though LoadKG still
// clamps when the device object asks for a single texture. The image-file and create paths refuse
// while tiles are held, so they need a Release first; LoadKG releases by itself.
bool CDD9Texture::Restore(CD3D9* d3d) {
  if (!created_) return false;
  if (from_file_) {
    // The loaders overwrite the remembered names, so they get copies.
    char file[260], archive[260];
    std::memcpy(file, file_name_, sizeof(file));
    std::memcpy(archive, archive_name_, sizeof(archive));
    const char* archive_arg = archive[0] != 0 ? archive : nullptr;
    if (from_kg_) return LoadKG(d3d, file, archive_arg, false);
    return LoadImageFile(d3d, file, archive_arg, colour_value_, false);
  }
  return Create(d3d, creation_width_, creation_height_, with_alpha_texture_, render_target_, plat::kFmtUnknown);
}

bool CDD9Texture::LoadImageFile(CD3D9* d3d, const char* file_name, const char* archive_name, uint32_t colour_value,
                                bool clamp) {
  // Refuses while tiles are held.
  if (d3d == nullptr || !tiles_.empty()) return false;
  Release();
  created_ = false;
  CDD9Surface picture;
  // The picture is decoded into system memory in the texture format, so it can be locked for
  // CopyRect and used as an UpdateSurface source. The tiles are created in that same format.
  if (!picture.Load(d3d, d3d->GetTextureFormat(), file_name, archive_name, true)) return false;
  const bool made = clamp ? CreateClamped(d3d, picture.GetWidth(), picture.GetHeight(), false, false, plat::kFmtUnknown)
                          : Create(d3d, picture.GetWidth(), picture.GetHeight(), false, false, plat::kFmtUnknown);
  if (!made) return false;
  plat::Device* device = d3d->GetDevice();
  // Under clamp the tiles are smaller than the picture, and each tile copies its own rect
  // unscaled, so the picture is cropped to its top-left part.
  for (TextureTile& t : tiles_) {
    plat::Surface* level = nullptr;
    const plat::GfxResult r = t.colour->GetSurfaceLevel(0, &level);
    d3d->SetLastResult(r);
    // A tile whose level cannot be had stays unfilled, and the load still succeeds.
    if (r != plat::kGfxOk) continue;
    // Tiles that fell back to the managed pool on a full card can be written directly too.
    if (t.colour->pool() != plat::Pool::kDefault) {
      CDD9Surface target;
      target.Attach(d3d, level);
      const plat::GfxRect dest{0, 0, t.rect.Width(), t.rect.Height()};
      target.CopyRect(&dest, &picture, &t.rect);
      target.Detach();
    } else if (device != nullptr) {
      const plat::GfxPoint origin{0, 0};
      // Copies the tile's rect of the picture to the level's top-left corner at the same size.
      d3d->SetLastResult(device->UpdateSurface(picture.GetSurface(), &t.rect, level, &origin));
    }
    // The level reference from GetSurfaceLevel is dropped here; the attached surface held its own
    // reference until Detach.
    level->Release();
  }
  picture.Release();
  from_file_ = true;
  CopyName(file_name_, file_name);
  CopyName(archive_name_, archive_name);
  colour_value_ = colour_value;
  created_ = true;
  from_kg_ = false;
  return true;
}

// Each tile gets the part of the whole picture under its rect, written from the tile's first row.
void CDD9Texture::LoadTiles(CD3D9* d3d, const uint32_t* pixels, int32_t width, int32_t height) {
  for (TextureTile& t : tiles_) {
    if (t.colour == nullptr) continue;
    PictureRegion region;
    region.width = width;
    region.height = height;
    region.pixels = pixels;
    region.left = t.rect.left;
    region.top = t.rect.top;
    region.region_width = t.rect.Width();
    region.region_height = t.rect.Height();
    _TextureLoad(d3d, t.colour, t.alpha, region);
  }
}

// A failed description counts as not lockable.
bool CDD9Texture::TilesLockable() const {
  for (const TextureTile& t : tiles_) {
    for (plat::Texture* texture : {t.colour, t.alpha}) {
      plat::SurfaceDesc desc;
      if (texture != nullptr &&
          (texture->GetLevelDesc(0, &desc) != plat::kGfxOk || desc.pool == plat::Pool::kDefault)) {
        return false;
      }
    }
  }
  return true;
}

// A band of rows at a time, straight into the tiles: a sheet of a few megabytes never exists whole
// outside its texture.
void CDD9Texture::LoadKGBands(CD3D9* d3d, const CKG& kg) {
  // 32 rows of the picture's width are decoded at a time into one reused buffer.
  constexpr int32_t kBandRows = 32;
  const int32_t w = kg.GetWidth(), h = kg.GetHeight();
  std::vector<uint32_t> band(static_cast<size_t>(w) * kBandRows);
  for (int32_t top = 0; top < h; top += kBandRows) {
    const int32_t rows = std::min(kBandRows, h - top);
    kg.DecodeRows(top, rows, band.data());
    for (TextureTile& t : tiles_) {
      // These are the rows the band and the tile share. For a tile over rows 0..256 and the band
      // 224..256, rows 224..256 go to tile row 224, read from band row 0. A tile starting at row
      // 256 is skipped for that band.
      const int32_t first = std::max(top, t.rect.top), end = std::min(top + rows, t.rect.bottom);
      if (t.colour == nullptr || first >= end) continue;
      // The region is the band itself, w wide and rows high, read from band row first - top at the
      // tile's left column.
      const PictureRegion region{w, rows, band.data(), t.rect.left, first - top, t.rect.Width(), end - first};
      _TextureLoad(d3d, t.colour, t.alpha, region, first - t.rect.top);
    }
  }
}

// Releases first, so unlike LoadImageFile it can be called on a texture that holds tiles.
bool CDD9Texture::LoadKG(CD3D9* d3d, const char* file_name, const char* archive_name, bool clamp) {
  Release();
  created_ = false;
  if (d3d == nullptr) return false;
  CKG kg;
  if (!kg.Load(file_name, archive_name)) return false;
  const int32_t w = kg.GetWidth(), h = kg.GetHeight();
  // The device object's single-texture setting forces a clamped, one-tile texture.
  const bool clamped_creation = clamp || d3d->GetSingleTexture();
  const bool made = clamped_creation ? CreateClamped(d3d, w, h, true, false, plat::kFmtUnknown)
                                     : Create(d3d, w, h, true, false, plat::kFmtUnknown);
  if (!made) return false;
  // shrink is true only when clamping cut the size.
  const bool shrink = clamped_creation && (created_width_ < w || created_height_ < h);
  // Banding needs lockable tiles and no shrinking; otherwise the whole picture is decoded at once.
  if (!shrink && TilesLockable()) {
    LoadKGBands(d3d, kg);
  } else {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    kg.Decode(pixels.data());
    kg.Free();
    int32_t pw = w, ph = h;
    if (shrink) {
      // Shrink by nearest neighbour into the created size.
      const int32_t nw = std::min(created_width_, w), nh = std::min(created_height_, h);
      std::vector<uint32_t> shrunk(static_cast<size_t>(nw) * nh);
      for (int32_t y = 0; y < nh; ++y) {
        // Nearest neighbour, computed in 64 bits: shrinking 2048 rows into 1024 reads rows 0, 2, 4
        // and so on.
        const int32_t sy = nh < h ? static_cast<int32_t>(static_cast<int64_t>(y) * h / nh) : y;
        for (int32_t x = 0; x < nw; ++x) {
          const int32_t sx = nw < w ? static_cast<int32_t>(static_cast<int64_t>(x) * w / nw) : x;
          shrunk[static_cast<size_t>(y) * nw + x] = pixels[static_cast<size_t>(sy) * w + sx];
        }
      }
      pixels.swap(shrunk);
      pw = nw;
      ph = nh;
    }
    // The shrunk picture matches the created size, so each tile rect lies inside it.
    LoadTiles(d3d, pixels.data(), pw, ph);
  }
  from_file_ = true;
  CopyName(file_name_, file_name);
  CopyName(archive_name_, archive_name);
  created_ = true;
  from_kg_ = true;
  return true;
}

// Copies a surface rect into the texture at (x, y), in picture coordinates.
bool CDD9Texture::UpdateFromSurface(CDD9Surface* surface, int32_t x, int32_t y, const plat::GfxRect* source_rect) {
  if (tiles_.empty() || surface == nullptr || surface->GetSurface() == nullptr || d3d_ == nullptr) return false;
  const plat::GfxRect src =
      source_rect != nullptr ? *source_rect : plat::GfxRect{0, 0, surface->GetWidth(), surface->GetHeight()};
  plat::GfxRect dest{x, y, x + src.Width(), y + src.Height()};
  if (clamped_) {
    // A clamped texture scales the destination to the created size and stretches into its one
    // tile. With a logical width of 2048 and a created width of 1024, x = 100 and width 200 land
    // on 50..150.
    if (created_width_ < logical_width_) {
      dest.left = static_cast<int32_t>(static_cast<int64_t>(dest.left) * created_width_ / logical_width_);
      dest.right = static_cast<int32_t>(static_cast<int64_t>(dest.right) * created_width_ / logical_width_);
    }
    if (created_height_ < logical_height_) {
      dest.top = static_cast<int32_t>(static_cast<int64_t>(dest.top) * created_height_ / logical_height_);
      dest.bottom = static_cast<int32_t>(static_cast<int64_t>(dest.bottom) * created_height_ / logical_height_);
    }
    plat::Surface* level = nullptr;
    if (tiles_[0].colour == nullptr || tiles_[0].colour->GetSurfaceLevel(0, &level) != plat::kGfxOk) return false;
    CDD9Surface target;
    // Blt stretches through the device when both sides are in the default pool. Otherwise CopyRect
    // scales on the CPU, and it needs the same format on both sides.
    bool ok = target.Attach(d3d_, level) && target.Blt(&dest, surface, &src, plat::TextureFilter::kNone);
    target.Detach();
    level->Release();
    return ok;
  }
  bool ok = true;
  for (TextureTile& t : tiles_) {
    // For a tiled texture, each tile takes the part of the destination that lies over it, mapped
    // back into the source. With a tile at 512..1024, x = 400 and a 200-wide source, the
    // intersection 512..600 reads source columns 112..200 and lands at tile column 0.
    const plat::GfxRect inter{std::max(t.rect.left, dest.left), std::max(t.rect.top, dest.top),
                              std::min(t.rect.right, dest.right), std::min(t.rect.bottom, dest.bottom)};
    if (inter.Width() <= 0 || inter.Height() <= 0) continue;
    const plat::GfxRect part{inter.left + src.left - x, inter.top + src.top - y, inter.right + src.left - x,
                             inter.bottom + src.top - y};
    plat::Surface* level = nullptr;
    if (t.colour == nullptr || t.colour->GetSurfaceLevel(0, &level) != plat::kGfxOk) {
      // A failing tile sets the result to false, but the remaining tiles are still copied.
      ok = false;
      continue;
    }
    CDD9Surface target;
    if (!target.Attach(d3d_, level) ||
        !target.BltFast(inter.left - t.rect.left, inter.top - t.rect.top, surface, &part))
      ok = false;
    target.Detach();
    level->Release();
  }
  return ok;
}

// Only the first tile is attached, which is the whole picture for single-tile textures. The
// surface keeps its own reference from Attach, so the level's reference is dropped here, and the
// caller must Detach.
CDD9Surface* CDD9Texture::AttachSurface(CDD9Surface* surface) {
  if (surface == nullptr || tiles_.empty() || tiles_[0].colour == nullptr || d3d_ == nullptr) return nullptr;
  plat::Surface* level = nullptr;
  if (tiles_[0].colour->GetSurfaceLevel(0, &level) != plat::kGfxOk) return nullptr;
  const bool ok = surface->Attach(d3d_, level);
  level->Release();
  return ok ? surface : nullptr;
}
