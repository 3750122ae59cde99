// CDD9Surface: one surface of the device: an offscreen plain surface the engine creates, a
// picture decoded from an archive, or a foreign surface (back buffer, texture level, movie frame)
// attached for the length of one operation.
#pragma once

#include <cstdint>

#include "media/graphics/d3d9.h"
#include "platform/gfx/device_context.h"
#include "platform/gfx/surface.h"

class CDD9Surface {
 public:
  CDD9Surface();
  virtual ~CDD9Surface();
  CDD9Surface(const CDD9Surface&) = delete;
  CDD9Surface& operator=(const CDD9Surface&) = delete;

  bool Create(CD3D9* d3d, int32_t width, int32_t height, plat::Format format, bool system_memory);
  bool Load(CD3D9* d3d, plat::Format format, const char* file_name, const char* archive_name, bool system_memory);
  bool Restore(CD3D9* d3d);
  void Release();
  bool Attach(CD3D9* d3d, plat::Surface* surface);
  void Detach();

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  plat::Format GetFormat() const { return format_; }
  plat::Surface* GetSurface() const { return surface_; }
  bool IsOwned() const { return owned_; }

  plat::DeviceContext* GetDC();
  void ReleaseDC();
  bool Lock(const plat::GfxRect* rect, uint32_t flags);
  void Unlock();
  bool IsLocked() const { return locked_; }
  int32_t GetPitch() const { return pitch_; }
  uint8_t* GetBits() const { return bits_; }

  bool Fill(COLORREF colour, const plat::GfxRect* rect);
  bool BltFast(int32_t x, int32_t y, CDD9Surface* source, const plat::GfxRect* source_rect);
  bool Blt(const plat::GfxRect* dest_rect, CDD9Surface* source, const plat::GfxRect* source_rect,
           plat::TextureFilter filter);
  bool BltToRenderTarget(int32_t x, int32_t y, const plat::GfxRect* source_rect);
  bool StretchToRenderTarget(const plat::GfxRect* dest_rect, const plat::GfxRect* source_rect,
                             plat::TextureFilter filter);
  bool CopyRect(const plat::GfxRect* dest_rect, CDD9Surface* source, const plat::GfxRect* source_rect);

 private:
  // The device's render target (to be released by the caller) and its description; null when
  // this surface or the device is missing or the device refuses.
  plat::Surface* AcquireRenderTarget(plat::SurfaceDesc* desc);
  plat::Surface* surface_ = nullptr;
  CD3D9* d3d_ = nullptr;
  plat::DeviceContext* dc_ = nullptr;
  plat::GfxRect lock_rect_;
  bool locked_ = false;
  int32_t pitch_ = 0;
  uint8_t* bits_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  plat::Format format_ = plat::kFmtUnknown;
  bool owned_ = false;
  bool from_file_ = false;
  plat::Format requested_format_ = plat::kFmtUnknown;
  bool system_memory_ = false;
  char file_name_[260] = {};
  char archive_name_[260] = {};
  int32_t requested_width_ = 0;
  int32_t requested_height_ = 0;
};
