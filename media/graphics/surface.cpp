/*
 * Wraps one device surface and the operations the engine runs on it: creating or decoding it, CPU
 * locking, device-context drawing, colour fills, and copies between surfaces or onto the render
 * target. A surface either owns its object (Create, Load), which Restore can rebuild from the
 * remembered size, format and names, or borrows a foreign one through Attach and gives it back
 * with Detach. Copy methods choose their path by memory pool. Default-pool surfaces go through the
 * device's StretchRect, ColorFill or UpdateSurface, and others through Lock and a CPU loop in Fill
 * or CopyRect. Many device results are recorded through SetLastResult on the CD3D9 object.
 */
#include "media/graphics/surface.h"

#include <cstring>
#include <vector>

#include "base/debug_trace.h"
#include "media/graphics/archive_member.h"
#include "media/graphics/pixel_converters.h"
#include "platform/image/image_surface.h"

namespace {

// The low byte of the COLORREF goes to red and the third byte to blue, with alpha forced to 0xFF:
// 0x00332211 becomes 0xFF112233.
uint32_t OpaqueFromColorRef(COLORREF c) {
  return 0xFF000000u + (c & 0xFF) * 65536u + ((c >> 8) & 0xFF) * 256u + ((c >> 16) & 0xFF);
}

// Names longer than 259 bytes are cut to fit the 260-byte fields.
void CopyName(char (&to)[260], const char* from) {
  to[0] = 0;
  if (from != nullptr) std::strncat(to, from, sizeof(to) - 1);
}

plat::GfxRect WholeRect(const CDD9Surface& s) {
  return plat::GfxRect{0, 0, s.GetWidth(), s.GetHeight()};
}

}  // namespace

CDD9Surface::CDD9Surface() = default;

CDD9Surface::~CDD9Surface() {
  Release();
}

bool CDD9Surface::Create(CD3D9* d3d, int32_t width, int32_t height, plat::Format format, bool system_memory) {
  // Create never replaces a held surface, so callers must Release first; Restore's create path
  // depends on that too.
  if (surface_ != nullptr || d3d == nullptr || width < 1 || height < 1) return false;
  // owned_ stays false until the surface exists, so a failed Create leaves nothing that Restore
  // would rebuild.
  owned_ = false;
  // kFmtUnknown means the back-buffer format. requested_format_ keeps the unresolved value, so
  // Restore resolves it again.
  const plat::Format actual = format != plat::kFmtUnknown ? format : d3d->GetBackBufferFormat();
  plat::Device* device = d3d->GetDevice();
  plat::Surface* created = nullptr;
  const plat::GfxResult r = device == nullptr
                                ? plat::kGfxErrInvalidCall
                                : device->CreateOffscreenPlainSurface(
                                      static_cast<uint32_t>(width), static_cast<uint32_t>(height), actual,
                                      system_memory ? plat::Pool::kSystemMem : plat::Pool::kDefault, &created, nullptr);
  d3d->SetLastResult(r);
  if (r != plat::kGfxOk) {
    if (r == plat::kGfxErrOutOfVideoMemory) {
      DebugTrace("ERROR: CDD9Surface::Create - OUT OF MEMORY\n");
    } else {
      DebugTrace("ERROR: CDD9Surface::Create - Failed (%08x)\n", static_cast<unsigned>(r));
    }
    return false;
  }
  surface_ = created;
  width_ = width;
  height_ = height;
  format_ = actual;
  d3d_ = d3d;
  owned_ = true;
  requested_width_ = width;
  requested_height_ = height;
  from_file_ = false;
  requested_format_ = format;
  system_memory_ = system_memory;
  // New surfaces start opaque black: colour 0 becomes 0xFF000000 before conversion.
  Fill(0, nullptr);
  return true;
}

bool CDD9Surface::Load(CD3D9* d3d, plat::Format format, const char* file_name, const char* archive_name,
                       bool system_memory) {
  if (d3d == nullptr || file_name == nullptr) return false;
  owned_ = false;
  Release();
  std::vector<uint8_t> buffer;
  // The whole member is read into memory first. Its header gives the size the surface is created
  // at, and then the same bytes are decoded into that surface.
  bool ok = ReadArchiveMember(file_name, archive_name, &buffer);
  if (ok) {
    plat::ImageInfo info;
    plat::GfxResult r = plat::GetImageInfoFromMemory(buffer.data(), buffer.size(), &info);
    d3d->SetLastResult(r);
    ok = r == plat::kGfxOk &&
         Create(d3d, static_cast<int32_t>(info.width), static_cast<int32_t>(info.height), format, system_memory);
    if (ok) {
      r = plat::LoadSurfaceFromFileInMemory(surface_, nullptr, buffer.data(), buffer.size(), nullptr,
                                            plat::kImageFilterDefault, 0, &info);
      d3d->SetLastResult(r);
      ok = r == plat::kGfxOk;
    }
  }
  // On any failure the surface is dropped and marked not owned, so Restore will refuse it.
  if (!ok) {
    Release();
    owned_ = false;
    from_file_ = false;
    return false;
  }
  owned_ = true;
  from_file_ = true;
  requested_format_ = format;
  system_memory_ = system_memory;
  CopyName(file_name_, file_name);
  CopyName(archive_name_, archive_name);
  return true;
}

// Only surfaces this object made can be rebuilt, and attached ones return false. The create path
// needs the old surface released beforehand, since Create refuses while one is held, whereas Load
// releases it itself.
bool CDD9Surface::Restore(CD3D9* d3d) {
  if (!owned_) return false;
  if (from_file_) {
    // Load overwrites the remembered names, so hand it copies.
    char file[260], archive[260];
    std::memcpy(file, file_name_, sizeof(file));
    std::memcpy(archive, archive_name_, sizeof(archive));
    // An empty remembered archive name is passed as null, as it was when the file was loaded
    // without one.
    return Load(d3d, requested_format_, file, archive[0] != 0 ? archive : nullptr, system_memory_);
  }
  return Create(d3d, requested_width_, requested_height_, requested_format_, system_memory_);
}

// The lock and device context are ended before the surface goes. owned_, from_file_, the names and
// the requested size survive, and Restore rebuilds from them.
void CDD9Surface::Release() {
  if (surface_ == nullptr) return;
  if (locked_) Unlock();
  if (dc_ != nullptr) ReleaseDC();
  surface_->Release();
  surface_ = nullptr;
  width_ = 0;
  height_ = 0;
  format_ = plat::kFmtUnknown;
}

// Attach takes its own reference, so the caller may release theirs right afterwards, as the
// texture code does with a level it attaches. Attached surfaces are marked not owned, so Restore
// refuses them and Detach accepts them.
bool CDD9Surface::Attach(CD3D9* d3d, plat::Surface* surface) {
  if (surface_ != nullptr || d3d == nullptr || surface == nullptr) return false;
  plat::SurfaceDesc desc;
  const plat::GfxResult r = surface->GetDesc(&desc);
  if (r != plat::kGfxOk) {
    d3d->SetLastResult(r);
    return false;
  }
  width_ = static_cast<int32_t>(desc.width);
  height_ = static_cast<int32_t>(desc.height);
  format_ = desc.format;
  owned_ = false;
  d3d_ = d3d;
  surface->AddRef();
  surface_ = surface;
  return true;
}

void CDD9Surface::Detach() {
  // Owned surfaces are left alone, so Detach never frees what Create or Load made. It drops only
  // the reference that Attach took.
  if (surface_ == nullptr || owned_) return;
  if (locked_) Unlock();
  if (dc_ != nullptr) ReleaseDC();
  surface_->Release();
  surface_ = nullptr;
  width_ = 0;
  height_ = 0;
  format_ = plat::kFmtUnknown;
}

plat::DeviceContext* CDD9Surface::GetDC() {
  // Only one device context exists at a time: a second call returns null until ReleaseDC.
  if (surface_ == nullptr || dc_ != nullptr) return nullptr;
  plat::DeviceContext* dc = nullptr;
  const plat::GfxResult r = surface_->GetDC(&dc);
  if (d3d_ != nullptr) d3d_->SetLastResult(r);
  if (r != plat::kGfxOk) return nullptr;
  dc_ = dc;
  return dc_;
}

void CDD9Surface::ReleaseDC() {
  if (dc_ == nullptr || surface_ == nullptr) return;
  surface_->ReleaseDC(dc_);
  dc_ = nullptr;
}

bool CDD9Surface::Lock(const plat::GfxRect* rect, uint32_t flags) {
  if (surface_ == nullptr) return false;
  // A surface holds only one lock at a time, which is also why CopyRect refuses to copy a surface
  // onto itself.
  if (locked_) {
    DebugTrace("CDD9Surface::Lock すでにロックされています\n");
    return false;
  }
  // The locked rectangle is kept because Fill takes its loop bounds from it. bits_ then points at
  // its top-left pixel, and pitch_ is the byte step between its rows.
  lock_rect_ = rect != nullptr ? *rect : WholeRect(*this);
  plat::LockedRect locked;
  const plat::GfxResult r = surface_->LockRect(&locked, &lock_rect_, flags);
  if (r != plat::kGfxOk) {
    DebugTrace("CDD9Surface::Lock ロックが失敗しました(%08x)\n", static_cast<unsigned>(r));
    return false;
  }
  pitch_ = locked.pitch;
  bits_ = static_cast<uint8_t*>(locked.bits);
  locked_ = true;
  return true;
}

void CDD9Surface::Unlock() {
  if (!locked_) {
    DebugTrace("CDD9Surface::Unlock ロックされていません");
    return;
  }
  surface_->UnlockRect();
  locked_ = false;
  bits_ = nullptr;
  pitch_ = 0;
}

// Default-pool surfaces cannot be locked by the CPU, so the device fills them. Other pools are
// locked and written pixel by pixel with the format's converted value. A null rect means the whole
// surface on both paths.
bool CDD9Surface::Fill(COLORREF colour, const plat::GfxRect* rect) {
  if (surface_ == nullptr || d3d_ == nullptr) return false;
  const uint32_t argb = OpaqueFromColorRef(colour);
  plat::SurfaceDesc desc;
  if (surface_->GetDesc(&desc) != plat::kGfxOk) return false;
  if (desc.pool == plat::Pool::kDefault) {
    plat::Device* device = d3d_->GetDevice();
    const plat::GfxResult r = device != nullptr ? device->ColorFill(surface_, rect, argb) : plat::kGfxErrInvalidCall;
    d3d_->SetLastResult(r);
    return r == plat::kGfxOk;
  }
  if (!Lock(rect, 0)) return false;
  const PixelConverter convert = GetPixelConverter(desc.format);
  const int bytes = GetBytesPerPixel(desc.format);
  // A format without a converter or a size ends the fill, with the lock undone.
  if (convert == nullptr || bytes < 1) {
    Unlock();
    return false;
  }
  const uint32_t value = convert(argb);
  const int32_t w = lock_rect_.Width(), h = lock_rect_.Height();
  for (int32_t row = 0; row < h; ++row) {
    // Rows advance by pitch_, which may be larger than the row's pixel bytes.
    uint8_t* p = bits_ + static_cast<ptrdiff_t>(row) * pitch_;
    for (int32_t x = 0; x < w; ++x, p += bytes) StorePixel(p, bytes, value);
  }
  Unlock();
  return true;
}

bool CDD9Surface::BltFast(int32_t x, int32_t y, CDD9Surface* source, const plat::GfxRect* source_rect) {
  if (source == nullptr || surface_ == nullptr || source->surface_ == nullptr) return false;
  const plat::GfxRect src = source_rect != nullptr ? *source_rect : WholeRect(*source);
  // There is no scaling here: the destination has the source's size and is placed at (x, y).
  const plat::GfxRect dest{x, y, x + src.Width(), y + src.Height()};
  plat::SurfaceDesc desc;
  if (surface_->GetDesc(&desc) != plat::kGfxOk) return false;
  // Outside the default pool, CopyRect does the copy on the CPU, and it also needs both surfaces
  // to be in the same format.
  if (desc.pool != plat::Pool::kDefault) return CopyRect(&dest, source, &src);
  plat::Device* device = d3d_ != nullptr ? d3d_->GetDevice() : nullptr;
  if (device == nullptr) return false;
  const plat::GfxResult r = device->StretchRect(source->surface_, &src, surface_, &dest, plat::TextureFilter::kNone);
  d3d_->SetLastResult(r);
  return r == plat::kGfxOk;
}

bool CDD9Surface::Blt(const plat::GfxRect* dest_rect, CDD9Surface* source, const plat::GfxRect* source_rect,
                      plat::TextureFilter filter) {
  if (source == nullptr || surface_ == nullptr || source->surface_ == nullptr) return false;
  plat::SurfaceDesc dest_desc, source_desc;
  if (surface_->GetDesc(&dest_desc) != plat::kGfxOk || source->surface_->GetDesc(&source_desc) != plat::kGfxOk)
    return false;
  // StretchRect is used only when both sides are in the default pool; otherwise CopyRect scales by
  // nearest neighbour. Null rects mean the whole surfaces on either path.
  if (dest_desc.pool != plat::Pool::kDefault || source_desc.pool != plat::Pool::kDefault)
    return CopyRect(dest_rect, source, source_rect);
  plat::Device* device = d3d_ != nullptr ? d3d_->GetDevice() : nullptr;
  if (device == nullptr) return false;
  const plat::GfxResult r = device->StretchRect(source->surface_, source_rect, surface_, dest_rect, filter);
  d3d_->SetLastResult(r);
  return r == plat::kGfxOk;
}

plat::Surface* CDD9Surface::AcquireRenderTarget(plat::SurfaceDesc* desc) {
  if (surface_ == nullptr || d3d_ == nullptr || d3d_->GetDevice() == nullptr) return nullptr;
  plat::Surface* target = nullptr;
  const plat::GfxResult r = d3d_->GetDevice()->GetRenderTarget(0, &target);
  d3d_->SetLastResult(r);
  if (r != plat::kGfxOk) return nullptr;
  target->GetDesc(desc);
  return target;
}

bool CDD9Surface::BltToRenderTarget(int32_t x, int32_t y, const plat::GfxRect* source_rect) {
  plat::SurfaceDesc target_desc;
  plat::Surface* target = AcquireRenderTarget(&target_desc);
  if (target == nullptr) return false;
  plat::Device* device = d3d_->GetDevice();
  plat::GfxResult r = plat::kGfxOk;
  plat::GfxRect src = source_rect != nullptr ? *source_rect : WholeRect(*this);
  plat::GfxRect dest{x, y, x + src.Width(), y + src.Height()};
  const int32_t tw = static_cast<int32_t>(target_desc.width), th = static_cast<int32_t>(target_desc.height);
  // The destination is clipped to the render target, and the source is trimmed by the same
  // amounts. With x = -10, a 100-wide source and a 64-wide target, the destination -10..90 becomes
  // 0..64 and the source becomes 10..74.
  if (dest.left < 0) {
    src.left += -dest.left;
    dest.left = 0;
  }
  if (dest.top < 0) {
    src.top += -dest.top;
    dest.top = 0;
  }
  if (dest.right > tw) {
    src.right -= dest.right - tw;
    dest.right = tw;
  }
  if (dest.bottom > th) {
    src.bottom -= dest.bottom - th;
    dest.bottom = th;
  }
  bool ok = false;
  plat::SurfaceDesc desc;
  // A source that is clipped away entirely copies nothing, and the method returns false.
  if (src.Width() > 0 && src.Height() > 0 && surface_->GetDesc(&desc) == plat::kGfxOk) {
    // UpdateSurface copies from a non-default pool at the source's size to a point, while the
    // default pool goes through StretchRect.
    if (desc.pool != plat::Pool::kDefault) {
      const plat::GfxPoint at{dest.left, dest.top};
      r = device->UpdateSurface(surface_, &src, target, &at);
    } else {
      r = device->StretchRect(surface_, &src, target, &dest, plat::TextureFilter::kNone);
    }
    d3d_->SetLastResult(r);
    ok = r == plat::kGfxOk;
  }
  // The reference from AcquireRenderTarget is dropped on every path once it has succeeded.
  target->Release();
  return ok;
}

bool CDD9Surface::StretchToRenderTarget(const plat::GfxRect* dest_rect, const plat::GfxRect* source_rect,
                                        plat::TextureFilter filter) {
  plat::SurfaceDesc target_desc;
  plat::Surface* target = AcquireRenderTarget(&target_desc);
  if (target == nullptr) return false;
  plat::Device* device = d3d_->GetDevice();
  plat::GfxResult r = plat::kGfxOk;
  const plat::GfxRect src = source_rect != nullptr ? *source_rect : WholeRect(*this);
  const plat::GfxRect dest = dest_rect != nullptr ? *dest_rect
                                                  : plat::GfxRect{0, 0, static_cast<int32_t>(target_desc.width),
                                                                  static_cast<int32_t>(target_desc.height)};
  bool ok = false;
  plat::SurfaceDesc desc;
  if (surface_->GetDesc(&desc) == plat::kGfxOk) {
    // On this path only the destination's top-left corner is used, so neither scaling nor the
    // filter applies.
    if (desc.pool != plat::Pool::kDefault) {
      const plat::GfxPoint at{dest.left, dest.top};
      r = device->UpdateSurface(surface_, &src, target, &at);
    } else {
      r = device->StretchRect(surface_, &src, target, &dest, filter);
    }
    d3d_->SetLastResult(r);
    ok = r == plat::kGfxOk;
  }
  target->Release();
  return ok;
}

bool CDD9Surface::CopyRect(const plat::GfxRect* dest_rect, CDD9Surface* source, const plat::GfxRect* source_rect) {
  if (source == nullptr) return false;
  // Source and destination would both need a lock, and a surface holds only one, so a copy within
  // one surface is refused.
  if (source == this || (surface_ != nullptr && source->surface_ == surface_)) {
    DebugTrace("CDD9Surface::CopyRect 同じサーフェス間の転送はできません\n");
    return false;
  }
  if (surface_ == nullptr || source->surface_ == nullptr) return false;
  const plat::GfxRect src = source_rect != nullptr ? *source_rect : WholeRect(*source);
  const plat::GfxRect dest = dest_rect != nullptr ? *dest_rect : WholeRect(*this);
  if (source->format_ != format_) {
    DebugTrace("CDD9Surface::CopyRect 異なるフォーマット間の転送はできません (%x)=>(%x)\n",
               static_cast<unsigned>(source->format_), static_cast<unsigned>(format_));
    return false;
  }
  const int bytes = GetBytesPerPixel(format_);
  // One-byte formats and unknown ones (size -1) are refused.
  if (bytes <= 1) {
    DebugTrace("CDD9Surface::CopyRect このフォーマットには対応していません (%x)\n", static_cast<unsigned>(format_));
    return false;
  }
  // The source is locked read-only first. If the destination cannot be locked, the source lock is
  // undone before returning.
  if (!source->Lock(&src, plat::kLockReadOnly)) return false;
  if (!Lock(&dest, 0)) {
    source->Unlock();
    return false;
  }
  const int32_t sw = src.Width(), sh = src.Height(), dw = dest.Width(), dh = dest.Height();
  // Equal sizes are copied row by row, dw * bytes per row, because the two pitches may differ.
  if (sw == dw && sh == dh) {
    for (int32_t row = 0; row < dh; ++row)
      std::memcpy(bits_ + static_cast<ptrdiff_t>(row) * pitch_,
                  source->bits_ + static_cast<ptrdiff_t>(row) * source->pitch_, static_cast<size_t>(dw) * bytes);
  } else if (sw != 0 && sh != 0 && dw != 0 && dh != 0) {
    // Otherwise the copy uses nearest neighbour, computed in 64 bits: destination row i reads
    // source row sh * i / dh, and column j reads sw * j / dw. With sh = 4 and dh = 8, the rows
    // read are 0,0,1,1,2,2,3,3. A zero-sized side copies nothing but still returns true.
    for (int32_t i = 0; i < dh; ++i) {
      const uint8_t* from_row =
          source->bits_ + static_cast<ptrdiff_t>(static_cast<int64_t>(sh) * i / dh) * source->pitch_;
      uint8_t* to = bits_ + static_cast<ptrdiff_t>(i) * pitch_;
      for (int32_t j = 0; j < dw; ++j)
        std::memcpy(to + j * bytes, from_row + static_cast<ptrdiff_t>(static_cast<int64_t>(sw) * j / dw) * bytes,
                    static_cast<size_t>(bytes));
    }
  }
  source->Unlock();
  Unlock();
  return true;
}
