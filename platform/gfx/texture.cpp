/*
 * Builds a chain of levels whose width and height each halve per level down to 1. Each level is a
 * Surface with the texture as container, so level references count on the texture. Level calls
 * range-check the index and forward to the surface. The destructor deletes the levels and returns
 * the texture's video bytes.
 */
#include "platform/gfx/texture.h"

#include "platform/gfx/video_memory.h"

namespace plat {

Texture::Texture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                 std::shared_ptr<VideoMemory> video_memory, uint64_t video_bytes)
    : format_(format), pool_(pool), usage_(usage), video_memory_(std::move(video_memory)), video_bytes_(video_bytes) {
  // Default-pool textures are not lockable; render-target levels are not either.
  const bool lockable = pool != Pool::kDefault && (usage & kUsageRenderTarget) == 0;
  for (uint32_t i = 0; i < levels; ++i) {
    SurfaceDesc desc;
    desc.format = format;
    desc.type = ResourceType::kSurface;
    desc.usage = usage;
    desc.pool = pool;
    desc.width = width;
    desc.height = height;
    // Levels get no video memory of their own, so only the texture's video_bytes_ is freed.
    levels_.push_back(new Surface(desc, this, nullptr, lockable));
    // For example, 8x2 with 4 levels gives 8x2, 4x1, 2x1 and 1x1, since 1 never halves to 0.
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
}

Texture::~Texture() {
  for (Surface* s : levels_) delete s;
  if (video_memory_) video_memory_->Free(video_bytes_);
}

GfxResult Texture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) const {
  if (level >= levels_.size()) return kGfxErrInvalidCall;
  return levels_[level]->GetDesc(desc);
}

GfxResult Texture::GetSurfaceLevel(uint32_t level, Surface** surface) {
  if (surface == nullptr || level >= levels_.size()) return kGfxErrInvalidCall;
  *surface = levels_[level];
  // Taking a reference on the texture matches what the level's own AddRef would do, because it
  // forwards there.
  AddRef();
  return kGfxOk;
}

GfxResult Texture::LockRect(uint32_t level, LockedRect* locked, const GfxRect* r, uint32_t flags) {
  if (level >= levels_.size()) return kGfxErrInvalidCall;
  return levels_[level]->LockRect(locked, r, flags);
}

GfxResult Texture::UnlockRect(uint32_t level) {
  if (level >= levels_.size()) return kGfxErrInvalidCall;
  return levels_[level]->UnlockRect();
}

}  // namespace plat
