// One rectangle of pixels held by the software device: an offscreen plain surface, the back
// buffer, or one level of a texture (whose references then go to the texture).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/gfx_object.h"
#include "platform/gfx/gfx_types.h"

namespace plat {

class DeviceContext;
class VideoMemory;

class Surface : public GfxObject {
 public:
  // Memory is owned by the surface; container (a texture) takes the references when set.
  Surface(const SurfaceDesc& desc, GfxObject* container, std::shared_ptr<VideoMemory> video_memory, bool lockable);

  uint32_t AddRef() override;
  uint32_t Release() override;

  GfxResult GetDesc(SurfaceDesc* desc) const;
  // Locks r (null: the whole surface). Fails for surfaces the device cannot hand out (default-pool
  // texture levels, the back buffer) and while already locked.
  GfxResult LockRect(LockedRect* locked, const GfxRect* r, uint32_t flags);
  GfxResult UnlockRect();
  // A GDI-style drawing context over the pixels, valid until ReleaseDC. Only 32, 24 and 16-bit
  // colour formats have one.
  GfxResult GetDC(DeviceContext** dc);
  GfxResult ReleaseDC(DeviceContext* dc);

  // The pixel memory itself, for the rasteriser, the device's transfers and tests. Callers hold
  // GraphicsMutex while they use it.
  PixelView Pixels() const;
  const SurfaceDesc& desc() const { return desc_; }
  bool locked() const { return locked_ || dc_ != nullptr; }

 protected:
  ~Surface() override;
  friend class Texture;  // frees its levels

 private:
  SurfaceDesc desc_;
  GfxObject* container_;
  std::shared_ptr<VideoMemory> video_memory_;
  bool lockable_;
  int32_t pitch_ = 0;
  struct FreeMemory {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t, FreeMemory> memory_;
  bool locked_ = false;
  DeviceContext* dc_ = nullptr;
};

}  // namespace plat
