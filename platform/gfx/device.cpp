/*
 * A software Direct3D-style device that draws into in-memory surfaces. The constructor builds the
 * back buffers from the present parameters, makes back buffer 0 the render target and registers
 * the device in a process-wide set, so LoseGraphicsDevices can change the state of every live
 * device. Most methods run under the recursive graphics mutex; drawing calls write pixels through
 * FillPixels or StretchPixels and then call NotePictureChange. Default-pool textures and plain
 * surfaces are charged against a VideoMemory budget sized from the adapter profile, while back
 * buffers are not. Present either keeps the frame in memory or sends it to a window.
 */
#include "platform/gfx/device.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/gfx/gfx_lock.h"
#include "platform/gfx/picture_changes.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/pixel_ops.h"
#include "platform/gfx/presenter.h"
#include "platform/gfx/video_memory.h"
#include "platform/gfx/window_fit.h"
#include "platform/system/headless.h"

namespace plat {
namespace {

// Side limit for offscreen plain surfaces only; textures are limited by the caps' maximum texture
// width and height instead.
constexpr uint32_t kMaxSurfaceSide = 16384;

// Never destroyed: the application object is a static that may release its device after the
// function-local statics made during the run are gone.
std::set<Device*>& LiveDevices() {
  // Holds plain pointers without owning them: each device inserts itself in its constructor and
  // removes itself in its destructor.
  static auto* devices = new std::set<Device*>;
  return *devices;
}

bool IsPow2(uint32_t v) {
  // v & (v - 1) clears the lowest set bit, so it is zero only when a single bit is set: 64 & 63 is
  // 0, while 48 & 47 is 32. Zero is excluded explicitly because 0 & anything is also 0.
  return v != 0 && (v & (v - 1)) == 0;
}

GfxRect Whole(const Surface* s) {
  // Used as the default rectangle when the caller passes none, and as the bound that caller
  // rectangles are checked against.
  return GfxRect{0, 0, static_cast<int32_t>(s->desc().width), static_cast<int32_t>(s->desc().height)};
}

uint64_t SurfaceBytes(uint32_t width, uint32_t height, Format format) {
  // Each row is rounded up to a multiple of 4 bytes before being multiplied by the height: at one
  // byte per pixel, a 3 x 10 surface counts (3 + 3) & ~3 = 4 bytes per row, so 40 bytes.
  return static_cast<uint64_t>((width * FormatBytesPerPixel(format) + 3) & ~3u) * height;
}

}  // namespace

std::recursive_mutex& GraphicsMutex() {
  // Recursive because locked methods call other locking ones: LoseGraphicsDevices holds the lock
  // while ForceState takes it again.
  static auto* mutex = new std::recursive_mutex;  // never destroyed, as the device list
  return *mutex;
}

void LoseGraphicsDevices(bool resettable) {
  GraphicsLock lock(GraphicsMutex());
  // kNotReset makes TestCooperativeLevel report a device that can be reset; kLost reports one that
  // is still lost.
  for (Device* d : LiveDevices()) d->ForceState(resettable ? DeviceState::kNotReset : DeviceState::kLost);
}

Device::Device(const AdapterProfile& profile, uint32_t adapter, DeviceType type, const PresentParameters& params,
               uint32_t behavior_flags)
    : profile_(profile),
      adapter_(adapter),
      type_(type),
      params_(params),
      behavior_flags_(behavior_flags),
      video_memory_(std::make_shared<VideoMemory>(profile.video_memory)) {
  // A windowed device keeps the desktop mode, while a full-screen one takes the back buffer's size
  // and format. CreateTexture accepts render-target textures in this format.
  display_mode_ = profile.desktop;
  if (!params.windowed) {
    display_mode_.width = params.back_buffer_width;
    display_mode_.height = params.back_buffer_height;
    display_mode_.format = params.back_buffer_format;
  }
  SurfaceDesc desc;
  desc.format = params.back_buffer_format;
  desc.usage = kUsageRenderTarget;
  desc.pool = Pool::kDefault;
  desc.width = params.back_buffer_width;
  desc.height = params.back_buffer_height;
  for (uint32_t i = 0; i < params.back_buffer_count; ++i)
    back_buffers_.push_back(new Surface(desc, nullptr, nullptr, false));
  // The render target holds its own reference in addition to back_buffers_, and the destructor
  // releases both.
  render_target_ = back_buffers_[0];
  render_target_->AddRef();
  LiveDevices().insert(this);
  NotePictureChange();
  if (!params.windowed) {
    GfxRect monitor;
    // The adapter ordinal plus one is used as the monitor handle; the window is fitted only when
    // that monitor's rectangle is known.
    if (GetMonitorRect(static_cast<MonitorHandle>(adapter + 1), &monitor))
      FitWindowToMonitor(params.device_window, monitor, true);
  }
}

Device::~Device() {
  GraphicsLock lock(GraphicsMutex());
  // The device leaves the live set under the lock before anything is released, so
  // LoseGraphicsDevices never reaches a device that is being torn down.
  LiveDevices().erase(this);
  NotePictureChange();
  if (render_target_ != nullptr) render_target_->Release();
  for (Surface* s : back_buffers_) s->Release();
  if (!params_.windowed) LeaveFullScreen(params_.device_window);
}

GfxResult Device::TestCooperativeLevel() {
  GraphicsLock lock(GraphicsMutex());
  switch (state_) {
    case DeviceState::kOk:
      return kGfxOk;
    case DeviceState::kLost:
      return kGfxErrDeviceLost;
    case DeviceState::kNotReset:
      return kGfxErrDeviceNotReset;
  }
  // Reached only for a state value outside the three enumerators.
  return kGfxErrDeviceLost;
}

void Device::ForceState(DeviceState state) {
  GraphicsLock lock(GraphicsMutex());
  state_ = state;
  NotePictureChange();
}

GfxResult Device::GetDeviceCaps(DeviceCaps* caps) const {
  GraphicsLock lock(GraphicsMutex());
  if (caps == nullptr) return kGfxErrInvalidCall;
  *caps = profile_.caps;
  caps->device_type = type_;
  caps->adapter_ordinal = adapter_;
  return kGfxOk;
}

GfxResult Device::BeginScene() {
  GraphicsLock lock(GraphicsMutex());
  // Scenes cannot nest, and EndScene without a matching BeginScene fails.
  if (in_scene_) return kGfxErrInvalidCall;
  in_scene_ = true;
  return kGfxOk;
}

GfxResult Device::EndScene() {
  GraphicsLock lock(GraphicsMutex());
  if (!in_scene_) return kGfxErrInvalidCall;
  in_scene_ = false;
  return kGfxOk;
}

GfxResult Device::Clear(uint32_t count, const GfxRect* rects, uint32_t flags, uint32_t color, float /*z*/,
                        uint32_t /*stencil*/) {
  GraphicsLock lock(GraphicsMutex());
  // Only the target flag is accepted, so depth or stencil clears are rejected. Without the flag
  // the call succeeds and draws nothing.
  if ((flags & ~kClearTarget) != 0 || (count > 0 && rects == nullptr)) return kGfxErrInvalidCall;
  if ((flags & kClearTarget) == 0) return kGfxOk;
  NotePictureChange();
  const PixelView view = render_target_->Pixels();
  const GfxRect whole = Whole(render_target_);
  if (count == 0) {
    FillPixels(view, whole, color);
    return kGfxOk;
  }
  for (uint32_t i = 0; i < count; ++i) {
    // Each rectangle is clipped to the target and skipped if nothing is left: on 800 x 600, {-10,
    // -10, 5, 5} becomes {0, 0, 5, 5}, and {900, 0, 950, 10} is dropped.
    GfxRect r{std::max(rects[i].left, 0), std::max(rects[i].top, 0), std::min(rects[i].right, whole.right),
              std::min(rects[i].bottom, whole.bottom)};
    if (r.Width() > 0 && r.Height() > 0) FillPixels(view, r, color);
  }
  return kGfxOk;
}

GfxResult Device::Present(const GfxRect* src, const GfxRect* dst, NativeWindowHandle override_window,
                          const void* /*dirty*/) {
  GraphicsLock lock(GraphicsMutex());
  // A lost or not-reset device presents nothing and leaves presented_ unchanged.
  if (state_ != DeviceState::kOk) return kGfxErrDeviceLost;
  Surface* back = back_buffers_[0];
  GfxRect source = Whole(back);
  if (src != nullptr) {
    if (!RectInside(*src, source.right, source.bottom)) return kGfxErrInvalidCall;
    source = *src;
  }
  // The count and destination are recorded on both paths, the window path included.
  ++presented_.count;
  presented_.has_destination = dst != nullptr;
  presented_.destination = dst != nullptr ? *dst : GfxRect{};
  NativeWindowHandle window = override_window != nullptr ? override_window : params_.device_window;
  if (IsHeadless() || window == nullptr) {
    // The frame stays in memory for whoever asks (tests, screenshots).
    presented_.width = source.Width();
    presented_.height = source.Height();
    presented_.pixels.resize(static_cast<size_t>(source.Width()) * source.Height());
    // Each element of pixels is one 4-byte A8R8G8B8 pixel, so the row pitch is width * 4 with no
    // padding.
    PixelView out{reinterpret_cast<uint8_t*>(presented_.pixels.data()), source.Width() * 4, source.Width(),
                  source.Height(), kFmtA8R8G8B8};
    StretchPixels(out, GfxRect{0, 0, source.Width(), source.Height()}, back->Pixels(), source, TextureFilter::kNone);
    return kGfxOk;
  }
  // Without a destination the picture keeps its shape in whatever size the window has.
  return PresentToWindow(window, back->Pixels(), source, dst, true);
}

PresentedFrame Device::GetPresentedFrame() const {
  GraphicsLock lock(GraphicsMutex());
  return presented_;
}

GfxResult Device::GetBackBuffer(uint32_t swap_chain, uint32_t index, uint32_t type, Surface** surface) {
  GraphicsLock lock(GraphicsMutex());
  if (surface == nullptr) return kGfxErrInvalidCall;
  *surface = nullptr;
  // Only swap chain 0 and back-buffer type 0 exist; the returned surface carries a new reference
  // for the caller.
  if (swap_chain != 0 || type != 0 || index >= back_buffers_.size()) return kGfxErrInvalidCall;
  *surface = back_buffers_[index];
  (*surface)->AddRef();
  return kGfxOk;
}

GfxResult Device::GetRenderTarget(uint32_t index, Surface** surface) {
  GraphicsLock lock(GraphicsMutex());
  if (surface == nullptr) return kGfxErrInvalidCall;
  *surface = nullptr;
  // There is a single render target slot, so any index other than 0 is not available.
  if (index != 0 || render_target_ == nullptr) return kGfxErrNotAvailable;
  *surface = render_target_;
  render_target_->AddRef();
  return kGfxOk;
}

GfxResult Device::SetDialogBoxMode(bool enable) {
  GraphicsLock lock(GraphicsMutex());
  // Dialogs over a full-screen device need a lockable back buffer and no multisampling.
  if (enable && (params_.multi_sample_type != 0)) return kGfxErrInvalidCall;
  dialog_box_mode_ = enable;
  return kGfxOk;
}

uint64_t Device::video_memory_used() const {
  // Read without the graphics lock; the value comes from the shared VideoMemory counter.
  return video_memory_->used();
}

GfxResult Device::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                              Surface** surface, void* shared) {
  if (surface == nullptr) return kGfxErrInvalidCall;
  *surface = nullptr;
  // Arguments are checked before the lock is taken. Shared handles and the managed pool are
  // refused.
  if (shared != nullptr || width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
      !IsColorFormat(format) || pool == Pool::kManaged)
    return kGfxErrInvalidCall;
  GraphicsLock lock(GraphicsMutex());
  std::shared_ptr<VideoMemory> memory;
  if (pool == Pool::kDefault) {
    // Only default-pool surfaces are charged and hold the budget; if the budget is full, nothing
    // is created. Other pools get no VideoMemory.
    if (!video_memory_->Allocate(SurfaceBytes(width, height, format))) return kGfxErrOutOfVideoMemory;
    memory = video_memory_;
  }
  SurfaceDesc desc;
  desc.format = format;
  desc.pool = pool;
  desc.width = width;
  desc.height = height;
  *surface = new Surface(desc, nullptr, memory, true);
  NotePictureChange();
  return kGfxOk;
}

GfxResult Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                Pool pool, Texture** texture, void* shared) {
  if (texture == nullptr) return kGfxErrInvalidCall;
  *texture = nullptr;
  const DeviceCaps& caps = profile_.caps;
  if (shared != nullptr || width == 0 || height == 0 || width > caps.max_texture_width ||
      height > caps.max_texture_height)
    return kGfxErrInvalidCall;
  // The default profile has texture_caps 0, so neither the power-of-two rule nor the square-only
  // rule applies to it.
  if ((caps.texture_caps & kTextureCapsPow2) && (!IsPow2(width) || !IsPow2(height))) return kGfxErrInvalidCall;
  if ((caps.texture_caps & kTextureCapsSquareOnly) && width != height) return kGfxErrInvalidCall;
  if ((usage & ~kUsageRenderTarget) != 0) return kGfxErrInvalidCall;
  if ((usage & kUsageRenderTarget) && pool != Pool::kDefault) return kGfxErrInvalidCall;
  // The format must be one of the profile's texture formats, or the current display format for a
  // render-target texture.
  const bool format_ok = std::find(profile_.texture_formats.begin(), profile_.texture_formats.end(), format) !=
                             profile_.texture_formats.end() ||
                         ((usage & kUsageRenderTarget) && (format == display_mode_.format));
  if (!format_ok || !IsColorFormat(format)) return kGfxErrInvalidCall;
  uint32_t max_levels = 1;
  // Counts halvings until both sides reach 1: 256 x 64 goes through 128 x 32, 64 x 16, 32 x 8, 16
  // x 4, 8 x 2, 4 x 1, 2 x 1 and 1 x 1, so 9 levels.
  for (uint32_t w = width, h = height; w > 1 || h > 1; w = std::max(w / 2, 1u), h = std::max(h / 2, 1u)) ++max_levels;
  // A request of 0 levels, or of more levels than the size allows, gets the full chain.
  if (levels == 0 || levels > max_levels) levels = max_levels;
  GraphicsLock lock(GraphicsMutex());
  uint64_t bytes = 0;
  // The charge is the sum of every level's row-padded size, taken under the lock just before the
  // budget is tested.
  for (uint32_t i = 0, w = width, h = height; i < levels; ++i, w = std::max(w / 2, 1u), h = std::max(h / 2, 1u))
    bytes += SurfaceBytes(w, h, format);
  std::shared_ptr<VideoMemory> memory;
  if (pool == Pool::kDefault) {
    if (!video_memory_->Allocate(bytes)) return kGfxErrOutOfVideoMemory;
    memory = video_memory_;
  }
  *texture = new Texture(width, height, levels, usage, format, pool, memory, bytes);
  NotePictureChange();
  return kGfxOk;
}

GfxResult Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** buffer,
                                     void* shared) {
  GraphicsLock lock(GraphicsMutex());
  if (buffer == nullptr) return kGfxErrInvalidCall;
  *buffer = nullptr;
  // Vertex buffers are capped at 64 MiB and are not charged to video memory.
  if (shared != nullptr || length == 0 || length > (64u << 20)) return kGfxErrInvalidCall;
  VertexBufferDesc desc;
  desc.size = length;
  desc.usage = usage;
  desc.fvf = fvf;
  desc.pool = pool;
  *buffer = new VertexBuffer(desc);
  return kGfxOk;
}

GfxResult Device::StretchRect(Surface* src, const GfxRect* src_rect, Surface* dst, const GfxRect* dst_rect,
                              TextureFilter filter) {
  GraphicsLock lock(GraphicsMutex());
  // Copying a surface onto itself is refused. Both surfaces must be unlocked and in the default
  // pool.
  if (src == nullptr || dst == nullptr || src == dst) return kGfxErrInvalidCall;
  if (src->desc().pool != Pool::kDefault || dst->desc().pool != Pool::kDefault) return kGfxErrInvalidCall;
  if (src->locked() || dst->locked()) return kGfxErrInvalidCall;
  GfxRect s = Whole(src), d = Whole(dst);
  if (src_rect != nullptr) {
    if (!RectInside(*src_rect, s.right, s.bottom)) return kGfxErrInvalidCall;
    s = *src_rect;
  }
  if (dst_rect != nullptr) {
    if (!RectInside(*dst_rect, d.right, d.bottom)) return kGfxErrInvalidCall;
    d = *dst_rect;
  }
  // Empty rectangles are refused here even when RectInside accepts them, so StretchPixels never
  // scales from or to zero size.
  if (s.Width() == 0 || s.Height() == 0 || d.Width() == 0 || d.Height() == 0) return kGfxErrInvalidCall;
  StretchPixels(dst->Pixels(), d, src->Pixels(), s, filter);
  NotePictureChange();
  return kGfxOk;
}

GfxResult Device::UpdateSurface(Surface* src, const GfxRect* src_rect, Surface* dst, const GfxPoint* dst_point) {
  GraphicsLock lock(GraphicsMutex());
  if (src == nullptr || dst == nullptr) return kGfxErrInvalidCall;
  // Goes only from system memory to the default pool, in one format and without scaling: the
  // destination is the source's size placed at dst_point.
  if (src->desc().pool != Pool::kSystemMem || dst->desc().pool != Pool::kDefault) return kGfxErrInvalidCall;
  if (src->desc().format != dst->desc().format || src->locked() || dst->locked()) return kGfxErrInvalidCall;
  GfxRect s = Whole(src);
  if (src_rect != nullptr) {
    if (!RectInside(*src_rect, s.right, s.bottom)) return kGfxErrInvalidCall;
    s = *src_rect;
  }
  const GfxPoint p = dst_point != nullptr ? *dst_point : GfxPoint{0, 0};
  const GfxRect d{p.x, p.y, p.x + s.Width(), p.y + s.Height()};
  if (!RectInside(d, static_cast<int32_t>(dst->desc().width), static_cast<int32_t>(dst->desc().height)))
    return kGfxErrInvalidCall;
  StretchPixels(dst->Pixels(), d, src->Pixels(), s, TextureFilter::kNone);
  NotePictureChange();
  return kGfxOk;
}

GfxResult Device::UpdateTexture(Texture* src, Texture* dst) {
  GraphicsLock lock(GraphicsMutex());
  if (src == nullptr || dst == nullptr) return kGfxErrInvalidCall;
  if (src->pool() != Pool::kSystemMem || dst->pool() != Pool::kDefault || src->format() != dst->format())
    return kGfxErrInvalidCall;
  // The source may have extra levels; only the destination's count is copied. Every level is
  // checked before any copying starts, so a mismatch leaves the destination untouched.
  if (src->GetLevelCount() < dst->GetLevelCount()) return kGfxErrInvalidCall;
  for (uint32_t i = 0; i < dst->GetLevelCount(); ++i) {
    Surface* s = src->Level(i);
    Surface* d = dst->Level(i);
    if (s->desc().width != d->desc().width || s->desc().height != d->desc().height || s->locked())
      return kGfxErrInvalidCall;
  }
  for (uint32_t i = 0; i < dst->GetLevelCount(); ++i)
    StretchPixels(dst->Level(i)->Pixels(), Whole(dst->Level(i)), src->Level(i)->Pixels(), Whole(src->Level(i)),
                  TextureFilter::kNone);
  NotePictureChange();
  return kGfxOk;
}

GfxResult Device::ColorFill(Surface* surface, const GfxRect* rect, uint32_t color) {
  GraphicsLock lock(GraphicsMutex());
  // No clipping is done: a given rectangle must lie wholly inside the surface, or the call fails.
  if (surface == nullptr || surface->desc().pool != Pool::kDefault || surface->locked()) return kGfxErrInvalidCall;
  GfxRect r = Whole(surface);
  if (rect != nullptr) {
    if (!RectInside(*rect, r.right, r.bottom)) return kGfxErrInvalidCall;
    r = *rect;
  }
  FillPixels(surface->Pixels(), r, color);
  NotePictureChange();
  return kGfxOk;
}

}  // namespace plat
