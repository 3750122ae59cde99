/*
 * Decodes the whole file to 0xAARRGGBB pixels and checks the source rectangle before taking the
 * graphics lock. Under the lock it refuses a locked surface and checks the destination rectangle.
 * It then clears colour-keyed pixels and stretches the source rectangle into the destination
 * rectangle in the surface's own format. Any filter value except kImageFilterNone,
 * kImageFilterDefault included, gives linear filtering. Each successful copy ends with
 * NotePictureChange.
 */
#include "platform/image/image_surface.h"

#include "platform/gfx/gfx_lock.h"
#include "platform/gfx/picture_changes.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/pixel_ops.h"

namespace plat {

GfxResult LoadSurfaceFromFileInMemory(Surface* dst, const GfxRect* dst_rect, const void* data, size_t size,
                                      const GfxRect* src_rect, uint32_t filter, uint32_t color_key, ImageInfo* info) {
  if (dst == nullptr || data == nullptr || !IsColorFormat(dst->desc().format)) return kGfxErrInvalidCall;
  DecodedImage image;
  const GfxResult r = DecodeImageFromMemory(data, size, &image);
  if (r != kGfxOk) return r;
  // info gets the file's values even when a rectangle check below fails.
  if (info != nullptr) *info = image.info;
  const int32_t w = static_cast<int32_t>(image.info.width), h = static_cast<int32_t>(image.info.height);
  GfxRect s{0, 0, w, h};
  if (src_rect != nullptr) {
    if (!RectInside(*src_rect, w, h)) return kGfxErrInvalidCall;
    s = *src_rect;
  }
  GraphicsLock lock(GraphicsMutex());
  if (dst->locked()) return kGfxErrInvalidCall;
  const PixelView view = dst->Pixels();
  GfxRect d{0, 0, view.width, view.height};
  if (dst_rect != nullptr) {
    if (!RectInside(*dst_rect, view.width, view.height)) return kGfxErrInvalidCall;
    d = *dst_rect;
  }
  // The key is compared with the whole 0xAARRGGBB pixel, so matching an opaque colour needs 0xFF
  // in the key's alpha byte.
  if (color_key != 0) {
    for (uint32_t& p : image.pixels)
      if (p == color_key) p = 0;
  }
  // The decoded pixels are packed rows, so the stride is w * 4 bytes.
  const PixelView picture{reinterpret_cast<uint8_t*>(image.pixels.data()), w * 4, w, h, kFmtA8R8G8B8};
  StretchPixels(view, d, picture, s, filter == kImageFilterNone ? TextureFilter::kPoint : TextureFilter::kLinear);
  NotePictureChange();
  return kGfxOk;
}

}  // namespace plat
