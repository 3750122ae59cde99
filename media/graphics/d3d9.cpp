/*
 * Wraps the platform graphics interface for a single device. The expected order is SetWindow and
 * SetDisplayMode, then EnumAdapters, then CreateDevice with an index into the recorded adapters.
 * EnumAdapters probes each adapter with a temporary interface object and records which texture,
 * alpha and depth formats work windowed and, at the back-buffer size, full screen. SetWindow,
 * SetDisplayMode and EnumAdapters are refused once a device exists. After creation the object
 * keeps the monitor and letterbox rectangles, and its coordinate helpers map between game and
 * client coordinates through the picture rectangle fitted into the window's client area.
 */
#include "media/graphics/d3d9.h"

#include "base/debug_trace.h"
#include "media/graphics/surface.h"
#include "platform/gfx/window_fit.h"

namespace {

using plat::Format;

// Colour texture formats in order of preference. The first one the device accepts decides the
// outcome, as worked through in ChooseTextureFormats.
constexpr Format kColourList[] = {plat::kFmtA8R8G8B8, plat::kFmtA8B8G8R8, plat::kFmtX8R8G8B8, plat::kFmtX8B8G8R8,
                                  plat::kFmtA1R5G5B5, plat::kFmtR5G6B5,   plat::kFmtX1R5G5B5, plat::kFmtR8G8B8};
// Separate alpha textures, used with a colour format that lacks eight-bit alpha. This needs at
// least two texture blend stages.
constexpr Format kAlphaList[] = {plat::kFmtA8, plat::kFmtA8R3G3B2, plat::kFmtA8L8, plat::kFmtA8P8, plat::kFmtA4R4G4B4};
// Fallback formats that carry their own alpha. They are used in single-layer mode, or when the
// colour list gave nothing usable.
constexpr Format kColourWithAlphaList[] = {plat::kFmtA8R8G8B8, plat::kFmtA8B8G8R8, plat::kFmtA4R4G4B4,
                                           plat::kFmtA1R5G5B5, plat::kFmtA8R3G3B2};
// Depth-stencil formats in order of preference. The first one the adapter accepts is recorded.
constexpr Format kDepthList[] = {plat::kFmtD16,     plat::kFmtD16Lockable,  plat::kFmtD15S1,
                                 plat::kFmtD32,     plat::kFmtD32FLockable, plat::kFmtD24X8,
                                 plat::kFmtD24X4S4, plat::kFmtD24S8,        plat::kFmtD24FS8};
// Entries of the colour list before this index carry eight bits of alpha.
constexpr int kColourEntriesWithAlpha = 2;
// An adapter is skipped unless its texture op caps include all four of these operations.
constexpr uint32_t kRequiredTextureOps = plat::kTexOpCapsModulate | plat::kTexOpCapsAdd |
                                         plat::kTexOpCapsBlendDiffuseAlpha | plat::kTexOpCapsBlendTextureAlpha;

// Turns 0x00BBGGRR into 0xAARRGGBB with full alpha. For example, 0x00332211 gives R 0x11, G 0x22
// and B 0x33, so the result is 0xFF112233.
uint32_t OpaqueFromColorRef(COLORREF c) {
  return 0xFF000000u + (c & 0xFF) * 65536u + ((c >> 8) & 0xFF) * 256u + ((c >> 16) & 0xFF);
}

}  // namespace

CD3D9::CD3D9() = default;

// The adapter list is kept by Release, so it is cleared here.
CD3D9::~CD3D9() {
  if (created_) Release();
  adapters_.clear();
}

// Ignored once a device exists, since the device was created for the earlier window.
void CD3D9::SetWindow(plat::NativeWindowHandle window) {
  if (device_ == nullptr) window_ = window;
}

// Returns -1 once a device exists. The width and height are what EnumAdapters matches full-screen
// modes against, and what CreateDevice sizes the back buffer to.
int CD3D9::SetDisplayMode(int32_t width, int32_t height, plat::Format format) {
  if (device_ != nullptr) return -1;
  back_buffer_width_ = width;
  back_buffer_height_ = height;
  back_buffer_format_ = format;
  return 0;
}

// Unless single_layer_ is set, the first colour format that passes decides. If it is one of the
// first two, it is taken alone. Otherwise the first alpha format that passes is paired with it,
// but only when there are at least two blend stages. In every other case the search falls to
// kColourWithAlphaList. For example, if only X8R8G8B8 and A8 pass on a one-stage device, the
// result comes from the fallback list with colour_list set to false.
bool CD3D9::ChooseTextureFormats(uint32_t adapter, plat::DeviceType type, plat::Format adapter_format,
                                 const plat::DeviceCaps& caps, plat::Format* texture, plat::Format* alpha,
                                 bool* colour_list) const {
  auto passes = [&](Format f) {
    return d3d_->CheckDeviceFormat(adapter, type, adapter_format, 0, plat::ResourceType::kTexture, f) == plat::kGfxOk;
  };
  if (!single_layer_) {
    int index = 0;
    for (Format c : kColourList) {
      if (passes(c)) {
        if (index < kColourEntriesWithAlpha) {
          *texture = c;
          *alpha = plat::kFmtUnknown;
          *colour_list = true;
          return true;
        }
        for (Format a : kAlphaList) {
          if (!passes(a)) continue;
          if (caps.max_texture_blend_stages >= 2) {
            *texture = c;
            *alpha = a;
            *colour_list = true;
            return true;
          }
          break;
        }
        break;
      }
      ++index;
    }
  }
  for (Format c : kColourWithAlphaList) {
    if (passes(c)) {
      *texture = c;
      *alpha = plat::kFmtUnknown;
      *colour_list = false;
      return true;
    }
  }
  return false;
}

// Returns the first depth-stencil format accepted, or kFmtUnknown when none is.
plat::Format CD3D9::FindDepthFormat(uint32_t adapter, plat::DeviceType type, plat::Format adapter_format) const {
  for (Format d : kDepthList) {
    if (d3d_->CheckDeviceFormat(adapter, type, adapter_format, plat::kUsageDepthStencil, plat::ResourceType::kSurface,
                                d) == plat::kGfxOk)
      return d;
  }
  return plat::kFmtUnknown;
}

// Returns the number of adapters recorded. It returns -1 when a device exists or the interface
// object cannot be made.
int CD3D9::EnumAdapters() {
  if (device_ != nullptr) return -1;
  adapters_.clear();
  d3d_ = plat::Direct3D::Create(plat::kGraphicsSdkVersion);
  if (d3d_ == nullptr) return -1;
  // The device type follows reference_rasteriser_, but the caps below are always read from the HAL
  // device.
  const plat::DeviceType type = reference_rasteriser_ ? plat::DeviceType::kRef : plat::DeviceType::kHal;
  for (uint32_t index = 0; index < d3d_->GetAdapterCount(); ++index) {
    AdapterInfo info;
    plat::DeviceCaps caps;
    // An adapter whose caps or display mode cannot be read is left out of adapters_. A
    // display-mode failure is kept in last_result_.
    if (d3d_->GetDeviceCaps(index, plat::DeviceType::kHal, &caps) != plat::kGfxOk) continue;
    plat::DisplayMode display;
    const plat::GfxResult r = d3d_->GetAdapterDisplayMode(index, &display);
    if (r != plat::kGfxOk) {
      last_result_ = r;
      continue;
    }
    // The requested back-buffer format is used when one is set. The desktop format is used only
    // when that request is kFmtUnknown.
    const Format adapter_format = back_buffer_format_ != plat::kFmtUnknown ? back_buffer_format_ : display.format;
    if ((caps.texture_op_caps & kRequiredTextureOps) != kRequiredTextureOps) continue;

    bool colour_list = false;
    // Windowed use is checked against the desktop format, while textures are chosen against
    // adapter_format.
    if (d3d_->CheckDeviceType(index, type, display.format, plat::kFmtUnknown, true) == plat::kGfxOk) {
      Format texture = plat::kFmtUnknown, alpha = plat::kFmtUnknown;
      if (ChooseTextureFormats(index, type, adapter_format, caps, &texture, &alpha, &colour_list)) {
        info.usable_windowed = 1;
        info.windowed_mode.format = adapter_format;
        info.texture_format_windowed = texture;
        info.alpha_texture_format_windowed = alpha;
      }
    }
    // The depth format is recorded even when the windowed mode turned out unusable.
    info.depth_format_windowed = FindDepthFormat(index, type, adapter_format);

    // Only modes of exactly the back-buffer width and height can make the adapter usable full
    // screen.
    const uint32_t modes = d3d_->GetAdapterModeCount(index, adapter_format);
    for (uint32_t m = 0; m < modes; ++m) {
      plat::DisplayMode mode;
      if (d3d_->EnumAdapterModes(index, adapter_format, m, &mode) != plat::kGfxOk) continue;
      if (static_cast<int32_t>(mode.width) != back_buffer_width_ ||
          static_cast<int32_t>(mode.height) != back_buffer_height_)
        continue;
      Format texture = plat::kFmtUnknown, alpha = plat::kFmtUnknown;
      if (!ChooseTextureFormats(index, type, adapter_format, caps, &texture, &alpha, &colour_list)) continue;
      info.usable_full_screen = 1;
      // When several modes match, a later one overwrites an earlier one, unless the loop stopped
      // at a colour-list choice.
      info.full_screen_mode =
          plat::DisplayMode{static_cast<uint32_t>(back_buffer_width_), static_cast<uint32_t>(back_buffer_height_),
                            mode.refresh_rate, adapter_format};
      info.texture_format_full_screen = texture;
      info.alpha_texture_format_full_screen = alpha;
      // A format with its own alpha channel settles it; otherwise a later mode may still offer one.
      if (colour_list) break;
    }
    info.depth_format_full_screen = FindDepthFormat(index, type, adapter_format);

    info.monitor = d3d_->GetAdapterMonitor(index);
    info.caps = caps;
    d3d_->GetAdapterIdentifier(index, 0, &info.identifier);
    adapters_.push_back(info);
  }
  // The interface object is temporary here; CreateDevice makes its own.
  d3d_->Release();
  d3d_ = nullptr;
  return static_cast<int>(adapters_.size());
}

bool CD3D9::GetAdapterInfo(int index, AdapterInfo* info) const {
  if (info == nullptr || index < 0 || index >= static_cast<int>(adapters_.size())) return false;
  *info = adapters_[static_cast<size_t>(index)];
  return true;
}

const AdapterInfo* CD3D9::GetCurrentAdapterInfo() const {
  if (adapter_ < 0 || adapter_ >= static_cast<int>(adapters_.size())) return nullptr;
  return &adapters_[static_cast<size_t>(adapter_)];
}

plat::Format CD3D9::GetTextureFormat() const {
  const AdapterInfo* a = GetCurrentAdapterInfo();
  if (a == nullptr) return plat::kFmtUnknown;
  return windowed_ ? a->texture_format_windowed : a->texture_format_full_screen;
}

plat::Format CD3D9::GetAlphaTextureFormat() const {
  const AdapterInfo* a = GetCurrentAdapterInfo();
  if (a == nullptr) return plat::kFmtUnknown;
  return windowed_ ? a->alpha_texture_format_windowed : a->alpha_texture_format_full_screen;
}

// Fails if a device already exists, if the index is out of range, or if the adapter was not
// recorded as usable in the requested mode.
bool CD3D9::CreateDevice(int adapter, bool windowed, int back_buffer_count) {
  if (device_ != nullptr || adapter < 0 || adapter >= static_cast<int>(adapters_.size())) return false;
  const AdapterInfo& info = adapters_[static_cast<size_t>(adapter)];
  if (windowed ? info.usable_windowed == 0 : info.usable_full_screen == 0) return false;
  d3d_ = plat::Direct3D::Create(plat::kGraphicsSdkVersion);
  if (d3d_ == nullptr) return false;

  plat::PresentParameters params;
  params.back_buffer_width = static_cast<uint32_t>(back_buffer_width_);
  params.back_buffer_height = static_cast<uint32_t>(back_buffer_height_);
  // Windowed, kFmtUnknown leaves the back buffer in the desktop's format.
  params.back_buffer_format = windowed ? plat::kFmtUnknown : info.full_screen_mode.format;
  params.back_buffer_count = static_cast<uint32_t>(back_buffer_count);
  params.swap_effect = plat::SwapEffect::kCopy;
  params.device_window = window_;
  params.windowed = windowed;
  params.enable_auto_depth_stencil = false;
  params.flags = plat::kPresentFlagVideo;
  params.full_screen_refresh_rate = 0;
  params.presentation_interval = 0;
  const plat::DeviceType type = reference_rasteriser_ ? plat::DeviceType::kRef : plat::DeviceType::kHal;
  // The first attempt gets a copy, so the retry starts from the parameters exactly as built here,
  // whatever the first attempt did with its own.
  plat::PresentParameters first = params;
  // Tries software vertex processing with the multithreaded flag first. The retry uses mixed
  // vertex processing without that flag.
  plat::GfxResult r =
      d3d_->CreateDevice(static_cast<uint32_t>(adapter), type, window_,
                         plat::kCreateSoftwareVertexProcessing | plat::kCreateMultithreaded, &first, &device_);
  if (r != plat::kGfxOk) {
    r = d3d_->CreateDevice(static_cast<uint32_t>(adapter), type, window_, plat::kCreateMixedVertexProcessing, &params,
                           &device_);
  }
  last_result_ = r;
  // On failure both objects are dropped and adapter_ returns to -1, so CreateDevice can be tried
  // again.
  if (r != plat::kGfxOk) {
    if (device_ != nullptr) device_->Release();
    device_ = nullptr;
    d3d_->Release();
    d3d_ = nullptr;
    adapter_ = -1;
    return false;
  }

  const plat::MonitorHandle monitor = d3d_->GetAdapterMonitor(static_cast<uint32_t>(adapter));
  if (monitor != 0) {
    monitor_ = monitor;
    plat::GetMonitorRect(monitor, &monitor_rect_);
  }
  if (back_buffer_width_ > 0 && back_buffer_height_ > 0)
    letterbox_rect_ =
        plat::FitPicture(back_buffer_width_, back_buffer_height_, monitor_rect_.Width(), monitor_rect_.Height());
  // Set before FitWindow, which reads windowed_.
  windowed_ = windowed;
  FitWindow();

  plat::DeviceCaps caps;
  device_->GetDeviceCaps(&caps);
  max_texture_width_ = static_cast<int32_t>(caps.max_texture_width);
  max_texture_height_ = static_cast<int32_t>(caps.max_texture_height);
  plat::DisplayMode mode;
  // From here on, back_buffer_format_ is the adapter's current display format, and a later
  // EnumAdapters tests against it.
  if (d3d_->GetAdapterDisplayMode(static_cast<uint32_t>(adapter), &mode) == plat::kGfxOk)
    back_buffer_format_ = mode.format;
  created_ = true;
  adapter_ = adapter;
  // Colour 0 becomes 0xFF000000, so the new back buffer starts opaque black.
  Clear(0, nullptr, 0);
  return true;
}

// Without a monitor this does nothing. When full screen or with the monitor-sized option, the
// window covers the monitor. Otherwise it is centred at the back-buffer size.
void CD3D9::FitWindow() {
  if (monitor_ == 0) return;
  if (!windowed_ || (window_options_ & kWindowOptionMonitorSized) != 0) {
    plat::FitWindowToMonitor(window_, monitor_rect_, !windowed_);
  } else {
    plat::FitWindowCentred(window_, back_buffer_width_, back_buffer_height_, monitor_rect_);
  }
}

// Always returns true. The adapter list is kept, so CreateDevice can follow without enumerating
// again, and a second call only resets the fields.
bool CD3D9::Release() {
  if (device_ != nullptr) {
    device_->Release();
    device_ = nullptr;
  }
  if (d3d_ != nullptr) {
    d3d_->Release();
    d3d_ = nullptr;
  }
  created_ = false;
  adapter_ = -1;
  monitor_ = 0;
  monitor_rect_ = plat::GfxRect{};
  return true;
}

bool CD3D9::BeginScene() {
  if (device_ == nullptr) return false;
  const plat::GfxResult r = device_->BeginScene();
  last_result_ = r;
  return r == plat::kGfxOk;
}

bool CD3D9::EndScene() {
  if (device_ == nullptr) return false;
  const plat::GfxResult r = device_->EndScene();
  last_result_ = r;
  return r == plat::kGfxOk;
}

// The window places the picture: centred in the client area it really has, in the picture's
// shape. A destination worked out here would be the monitor's letterbox, wrong for a window the
// window manager did not give the monitor's size.
bool CD3D9::Present() {
  if (device_ == nullptr) return false;
  const plat::GfxResult r = device_->Present(nullptr, nullptr, nullptr, nullptr);
  last_result_ = r;
  return r == plat::kGfxOk;
}

bool CD3D9::Clear(COLORREF colour, const plat::GfxRect* rects, int count) {
  if (device_ == nullptr) return false;
  // Null rects or a negative count become 0, which clears the whole target.
  if (rects == nullptr || count < 0) count = 0;
  const plat::GfxResult r =
      device_->Clear(static_cast<uint32_t>(count), rects, plat::kClearTarget, OpaqueFromColorRef(colour), 0.0f, 0);
  last_result_ = r;
  return r == plat::kGfxOk;
}

bool CD3D9::GetBackBuffer(CDD9Surface* surface, int index) {
  if (device_ == nullptr || surface == nullptr || index < 0) return false;
  plat::Surface* back = nullptr;
  const plat::GfxResult r = device_->GetBackBuffer(0, static_cast<uint32_t>(index), 0, &back);
  last_result_ = r;
  if (r != plat::kGfxOk) {
    DebugTrace("ERR: CD3D9::GetBackBuffer 取得に失敗しました (%08x)\n", static_cast<unsigned>(r));
    return false;
  }
  const bool attached = surface->Attach(this, back);
  // The reference from GetBackBuffer is released whether or not Attach succeeded.
  back->Release();
  if (!attached) {
    DebugTrace("ERR: CD3D9::GetBackBuffer アタッチできませんでした\n");
    return false;
  }
  return true;
}

bool CD3D9::SetDialogBoxMode(bool enable) {
  if (device_ == nullptr) return false;
  const plat::GfxResult r = device_->SetDialogBoxMode(enable);
  last_result_ = r;
  return r == plat::kGfxOk;
}

// Returns 0 when the device is usable, 1 when it is lost but can be reset, and -1 otherwise,
// including when there is no device.
int CD3D9::TestCooperativeLevel() {
  if (d3d_ == nullptr || device_ == nullptr) return -1;
  const plat::GfxResult r = device_->TestCooperativeLevel();
  last_result_ = r;
  if (r == plat::kGfxOk) return 0;
  if (r == plat::kGfxErrDeviceNotReset) return 1;
  return -1;
}

// The client size is read on every call, so coordinate mapping follows window resizes.
plat::GfxRect CD3D9::GetPictureRect() const {
  int32_t cw = 0, ch = 0;
  if (!plat::GetClientSize(window_, &cw, &ch)) {
    // No window to ask (headless): the size it was asked to take.
    const bool over_monitor = !windowed_ || IsLetterboxed();
    cw = over_monitor ? monitor_rect_.Width() : back_buffer_width_;
    ch = over_monitor ? monitor_rect_.Height() : back_buffer_height_;
  }
  return plat::FitPicture(back_buffer_width_, back_buffer_height_, cw, ch);
}

plat::GfxPoint CD3D9::GameToClient(int32_t x, int32_t y) const {
  return plat::PictureToClient(GetPictureRect(), back_buffer_width_, back_buffer_height_, plat::GfxPoint{x, y});
}

plat::GfxPoint CD3D9::ClientToGame(int32_t x, int32_t y) const {
  return plat::ClientToPicture(GetPictureRect(), back_buffer_width_, back_buffer_height_, plat::GfxPoint{x, y});
}

plat::GfxPoint CD3D9::GetGameCursorPos() const {
  const plat::GfxPoint screen = plat::GetCursorScreenPos();
  // Without a window, the screen position is returned unmapped.
  if (window_ == nullptr) return screen;
  const plat::GfxPoint client = plat::ScreenToClient(window_, screen);
  return ClientToGame(client.x, client.y);
}
