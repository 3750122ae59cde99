// CDD9Texture: one picture of any size on the device, cut into a grid of tiles the device
// accepts, each tile a colour texture and, where the colour format has no usable alpha, a second
// texture holding the alpha. This file holds creation, pixel loading (image files, KG files,
// surfaces) and restoring after the device is re-created; the draw operations and their draw
// state setters live in texture_draw.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "media/graphics/d3d9.h"
#include "platform/gfx/texture.h"

class CKG;

class CDD9Surface;

struct TextureTile {
  plat::Texture* colour = nullptr;
  plat::Texture* alpha = nullptr;  // null when the tile has none
  plat::GfxRect rect;              // part of the picture the tile shows, in picture pixels
  float u_extent = 0.0f;           // fraction of the tile texture the rectangle covers
  float v_extent = 0.0f;
};

// A region of a picture of 0xAARRGGBB pixels, as handed to the pixel loaders.
struct PictureRegion {
  int32_t width = 0;  // of the whole picture
  int32_t height = 0;
  const uint32_t* pixels = nullptr;
  int32_t left = 0;  // the region within it
  int32_t top = 0;
  int32_t region_width = 0;
  int32_t region_height = 0;
};

class CDD9Texture {
 public:
  CDD9Texture();
  virtual ~CDD9Texture();
  CDD9Texture(const CDD9Texture&) = delete;
  CDD9Texture& operator=(const CDD9Texture&) = delete;

  bool Create(CD3D9* d3d, int32_t width, int32_t height, bool with_alpha_texture, bool render_target,
              plat::Format format);
  bool CreateClamped(CD3D9* d3d, int32_t width, int32_t height, bool with_alpha_texture, bool render_target,
                     plat::Format format);
  void Release();
  bool Restore(CD3D9* d3d);
  bool LoadImageFile(CD3D9* d3d, const char* file_name, const char* archive_name, uint32_t colour_value, bool clamp);
  bool LoadKG(CD3D9* d3d, const char* file_name, const char* archive_name, bool clamp);
  bool UpdateFromSurface(CDD9Surface* surface, int32_t x, int32_t y, const plat::GfxRect* source_rect);
  CDD9Surface* AttachSurface(CDD9Surface* surface);

  int32_t GetWidth() const { return clamped_ ? logical_width_ : created_width_; }
  int32_t GetHeight() const { return clamped_ ? logical_height_ : created_height_; }
  int32_t GetCreatedWidth() const { return created_width_; }
  int32_t GetCreatedHeight() const { return created_height_; }
  bool IsClamped() const { return clamped_; }
  bool IsCreated() const { return created_; }
  bool IsFromKG() const { return from_kg_; }
  // The file and archive the pixels came from ("" when made otherwise).
  const char* GetFileName() const { return file_name_; }
  const char* GetArchiveName() const { return archive_name_; }
  plat::Format GetTextureFormat() const { return texture_format_; }
  int32_t GetTileColumns() const { return tile_columns_; }
  int32_t GetTileRows() const { return tile_rows_; }
  const std::vector<TextureTile>& GetTiles() const { return tiles_; }
  CD3D9* GetDevice() const { return d3d_; }

  // Draw state, set just before a draw.
  void SetAlpha(int32_t opacity) { opacity_ = opacity < 0 ? 0 : opacity > 255 ? 255 : opacity; }
  void SetTintAmount(int32_t amount) { tint_amount_ = amount; }
  void SetTintColor(int32_t red, int32_t green, int32_t blue) {
    tint_red_ = red;
    tint_green_ = green;
    tint_blue_ = blue;
  }
  void SetRotation(int32_t angle, int32_t pivot_x, int32_t pivot_y) {
    rotation_ = angle;
    pivot_x_ = pivot_x;
    pivot_y_ = pivot_y;
  }
  void SetFilter(int32_t filter) { filter_ = filter; }
  int32_t GetAlpha() const { return opacity_; }
  int32_t GetTintAmount() const { return tint_amount_; }
  int32_t GetRotation() const { return rotation_; }
  int32_t GetFilter() const { return filter_; }
  // The diffuse vertex colour of the next draw: opacity, then the tint colour's low bytes.
  uint32_t PackDrawColour() {
    packed_colour_ = (static_cast<uint32_t>(opacity_ & 0xFF) << 24) | (static_cast<uint32_t>(tint_red_ & 0xFF) << 16) |
                     (static_cast<uint32_t>(tint_green_ & 0xFF) << 8) | static_cast<uint32_t>(tint_blue_ & 0xFF);
    return packed_colour_;
  }
  plat::GfxPoint GetPivot() const { return plat::GfxPoint{pivot_x_, pivot_y_}; }

  // Draws onto the render target (texture_draw.cpp). A null destination is the whole back buffer,
  // a null source the whole picture. Blend modes: 0 ordinary, 1 additive, 2 source minus
  // destination, 3 destination minus source.
  bool Draw(const plat::GfxRect* dest, const plat::GfxRect* source, bool blend);
  bool DrawBlend(const plat::GfxRect* dest, const plat::GfxRect* source, bool blend, int32_t blend_mode);
  // points: top-left, top-right, bottom-left, bottom-right.
  bool DrawQuad(const plat::GfxPoint* points, const plat::GfxRect* source, bool blend, int32_t blend_mode);
  // The picture seen through the alpha of `mask`, uncovered as level goes from 0 to 255.
  bool DrawMultiTexture(const plat::GfxRect* dest, const plat::GfxRect* source, CDD9Texture* mask, int32_t level);

 private:
  // Fills the tiles from a picture of width x height pixels.
  void LoadTiles(CD3D9* d3d, const uint32_t* pixels, int32_t width, int32_t height);
  bool TilesLockable() const;
  void LoadKGBands(CD3D9* d3d, const CKG& kg);

  std::vector<TextureTile> tiles_;
  CD3D9* d3d_ = nullptr;
  int32_t device_max_width_ = 0;
  int32_t device_max_height_ = 0;
  int32_t created_width_ = 0;
  int32_t created_height_ = 0;
  plat::Format texture_format_ = plat::kFmtUnknown;
  int32_t tile_columns_ = 0;
  int32_t tile_rows_ = 0;
  // Draw state, used by the draw operations.
  int32_t opacity_ = 255;
  int32_t tint_amount_ = 0;
  int32_t tint_red_ = 0;
  int32_t tint_green_ = 0;
  int32_t tint_blue_ = 0;
  uint32_t packed_colour_ = 0;
  int32_t rotation_ = 0;
  int32_t pivot_x_ = 0;
  int32_t pivot_y_ = 0;
  bool clamped_ = false;
  int32_t logical_width_ = 0;
  int32_t logical_height_ = 0;
  int32_t filter_ = 0;
  bool created_ = false;
  bool from_file_ = false;
  int32_t creation_width_ = 0;
  int32_t creation_height_ = 0;
  bool from_kg_ = false;
  char file_name_[260] = {};
  char archive_name_[260] = {};
  uint32_t colour_value_ = 0;
  bool with_alpha_texture_ = false;
  bool render_target_ = false;
};

// Fills one tile (and its alpha texture) from a region of a picture, into the tile's rows from
// dest_top on (above 0 only for tiles in a lockable pool).
bool _TextureLoad(CD3D9* d3d, plat::Texture* texture, plat::Texture* alpha_texture, const PictureRegion& region,
                  int32_t dest_top = 0);
// Pixel loops over locked tile memory; alpha_rect may be null.
bool _TexLoad32(plat::Format colour_format, plat::Format alpha_format, const plat::LockedRect& colour_rect,
                const plat::LockedRect* alpha_rect, const PictureRegion& region);
bool _TexLoad24(plat::Format colour_format, plat::Format alpha_format, const plat::LockedRect& colour_rect,
                const plat::LockedRect* alpha_rect, const PictureRegion& region);
bool _TexLoad16(plat::Format colour_format, plat::Format alpha_format, const plat::LockedRect& colour_rect,
                const plat::LockedRect* alpha_rect, const PictureRegion& region);
