// A texture of the software device: a chain of levels, each a Surface whose references go to the
// texture. Default-pool textures cannot be locked; they are filled through UpdateTexture from a
// system-memory texture, or by StretchRect.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/gfx_object.h"
#include "platform/gfx/gfx_types.h"
#include "platform/gfx/surface.h"

namespace plat {

class VideoMemory;

class Texture : public GfxObject {
 public:
  Texture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
          std::shared_ptr<VideoMemory> video_memory, uint64_t video_bytes);

  uint32_t GetLevelCount() const { return static_cast<uint32_t>(levels_.size()); }
  GfxResult GetLevelDesc(uint32_t level, SurfaceDesc* desc) const;
  // The level's surface with a reference the caller releases.
  GfxResult GetSurfaceLevel(uint32_t level, Surface** surface);
  GfxResult LockRect(uint32_t level, LockedRect* locked, const GfxRect* r, uint32_t flags);
  GfxResult UnlockRect(uint32_t level);

  // The level's surface without a new reference, for the rasteriser (null outside the chain).
  Surface* Level(uint32_t level) const { return level < levels_.size() ? levels_[level] : nullptr; }
  Pool pool() const { return pool_; }
  uint32_t usage() const { return usage_; }
  Format format() const { return format_; }

 protected:
  ~Texture() override;

 private:
  Format format_;
  Pool pool_;
  uint32_t usage_;
  std::vector<Surface*> levels_;
  std::shared_ptr<VideoMemory> video_memory_;
  uint64_t video_bytes_;
};

}  // namespace plat
