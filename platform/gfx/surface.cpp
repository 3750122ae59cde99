/*
 * Keeps one zero-filled pixel block with rows padded to 4 bytes and hands it out either by
 * LockRect/UnlockRect or by GetDC/ReleaseDC, never both at once. These calls run under
 * GraphicsMutex, and each change of access calls NotePictureChange. References go to the container
 * texture when there is one. Video memory is returned only by surfaces without a container.
 */
#include "platform/gfx/surface.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/gfx/device_context.h"
#include "platform/gfx/gfx_lock.h"
#include "platform/gfx/picture_changes.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/pixel_ops.h"
#include "platform/gfx/video_memory.h"

namespace plat {

Surface::Surface(const SurfaceDesc& desc, GfxObject* container, std::shared_ptr<VideoMemory> video_memory,
                 bool lockable)
    : desc_(desc), container_(container), video_memory_(std::move(video_memory)), lockable_(lockable) {
  // Rows start on 4-byte boundaries, as the engine's pitch arithmetic expects nothing narrower.
  pitch_ = static_cast<int32_t>((desc.width * FormatBytesPerPixel(desc.format) + 3) & ~3u);
  const size_t bytes = static_cast<size_t>(pitch_) * desc.height;
  // Zeroed by the system: the pages of a large surface become resident only once drawn to, and
  // some never are (a capture target before its first capture).
  memory_.reset(static_cast<uint8_t*>(std::calloc(bytes > 0 ? bytes : 1, 1)));
  if (memory_ == nullptr) throw std::bad_alloc();
}

void Surface::FreeMemory::operator()(uint8_t* p) const {
  std::free(p);
}

Surface::~Surface() {
  NotePictureChange();
  delete dc_;
  // Texture levels account no video memory of their own. Their texture frees its total.
  if (video_memory_ && container_ == nullptr) video_memory_->Free(static_cast<uint64_t>(pitch_) * desc_.height);
}

uint32_t Surface::AddRef() {
  // Forwarding keeps a texture alive while any of its levels is referenced.
  return container_ ? container_->AddRef() : GfxObject::AddRef();
}
uint32_t Surface::Release() {
  return container_ ? container_->Release() : GfxObject::Release();
}

GfxResult Surface::GetDesc(SurfaceDesc* desc) const {
  if (desc == nullptr) return kGfxErrInvalidCall;
  *desc = desc_;
  return kGfxOk;
}

GfxResult Surface::LockRect(LockedRect* locked, const GfxRect* r, uint32_t /*flags*/) {
  GraphicsLock lock(GraphicsMutex());
  // A lock is refused while the surface is locked or a device context is out.
  if (locked == nullptr || !lockable_ || locked_ || dc_ != nullptr) return kGfxErrInvalidCall;
  GfxRect area{0, 0, static_cast<int32_t>(desc_.width), static_cast<int32_t>(desc_.height)};
  if (r != nullptr) {
    if (!RectInside(*r, area.right, area.bottom)) return kGfxErrInvalidCall;
    area = *r;
  }
  locked->pitch = pitch_;
  // bits points at the rectangle's top-left pixel, while pitch remains the whole surface's row
  // length.
  locked->bits = memory_.get() + static_cast<ptrdiff_t>(area.top) * pitch_ +
                 static_cast<ptrdiff_t>(area.left) * FormatBytesPerPixel(desc_.format);
  locked_ = true;
  NotePictureChange();
  return kGfxOk;
}

GfxResult Surface::UnlockRect() {
  GraphicsLock lock(GraphicsMutex());
  if (!locked_) return kGfxErrInvalidCall;
  locked_ = false;
  NotePictureChange();
  return kGfxOk;
}

GfxResult Surface::GetDC(DeviceContext** dc) {
  GraphicsLock lock(GraphicsMutex());
  if (dc == nullptr) return kGfxErrInvalidCall;
  *dc = nullptr;
  const int bpp = FormatBytesPerPixel(desc_.format);
  // Formats under 2 bytes per pixel and the three listed formats get no context.
  if (locked_ || dc_ != nullptr || bpp < 2 || desc_.format == kFmtA8L8 || desc_.format == kFmtA8P8 ||
      desc_.format == kFmtA8R3G3B2)
    return kGfxErrInvalidCall;
  dc_ = new DeviceContext(Pixels());
  *dc = dc_;
  NotePictureChange();
  return kGfxOk;
}

GfxResult Surface::ReleaseDC(DeviceContext* dc) {
  GraphicsLock lock(GraphicsMutex());
  // Only the context this surface handed out can be released.
  if (dc == nullptr || dc != dc_) return kGfxErrInvalidCall;
  delete dc_;
  dc_ = nullptr;
  NotePictureChange();
  return kGfxOk;
}

PixelView Surface::Pixels() const {
  return PixelView{memory_.get(), pitch_, static_cast<int32_t>(desc_.width), static_cast<int32_t>(desc_.height),
                   desc_.format};
}

}  // namespace plat
