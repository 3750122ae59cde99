/*
 * Answers questions about adapters from the profiles read once in Create. It also checks and
 * completes present parameters before building a Device. Every query rejects an adapter index past
 * the list. Format questions compare against the profile's lists of desktop, back buffer, depth
 * and texture formats. CreateDevice writes its defaults back into the caller's parameters and
 * builds the device under the graphics lock.
 */
#include "platform/gfx/direct3d.h"

#include <algorithm>

#include "platform/gfx/gfx_lock.h"
#include "platform/gfx/pixel_format.h"

namespace plat {
namespace {

bool Contains(const std::vector<Format>& list, Format f) {
  return std::find(list.begin(), list.end(), f) != list.end();
}

bool DisplayFormatOk(const AdapterProfile& a, Format f) {
  // A display format is the desktop's format or any format listed for back buffers.
  return f == a.desktop.format || Contains(a.back_buffer_formats, f);
}

}  // namespace

Direct3D* Direct3D::Create(uint32_t sdk_version) {
  if (sdk_version != kGraphicsSdkVersion) return nullptr;
  Direct3D* d3d = new Direct3D();
  // adapters_ keeps its own vector of the profiles in force at this call.
  d3d->adapters_ = GetAdapterProfiles();
  return d3d;
}

GfxResult Direct3D::GetAdapterIdentifier(uint32_t adapter, uint32_t /*flags*/, AdapterIdentifier* identifier) const {
  if (adapter >= adapters_.size() || identifier == nullptr) return kGfxErrInvalidCall;
  *identifier = adapters_[adapter].identifier;
  return kGfxOk;
}

uint32_t Direct3D::GetAdapterModeCount(uint32_t adapter, Format format) const {
  if (adapter >= adapters_.size()) return 0;
  // Counts only the modes of the given format. A bad adapter gives 0, not an error.
  return static_cast<uint32_t>(std::count_if(adapters_[adapter].modes.begin(), adapters_[adapter].modes.end(),
                                             [format](const DisplayMode& m) { return m.format == format; }));
}

GfxResult Direct3D::EnumAdapterModes(uint32_t adapter, Format format, uint32_t mode, DisplayMode* out) const {
  if (adapter >= adapters_.size() || out == nullptr) return kGfxErrInvalidCall;
  uint32_t n = 0;
  // The mode index counts only modes of the asked format. With modes X8 800x600, R5G6B5 640x480
  // and X8 1024x768, asking for X8 index 1 gives 1024x768.
  for (const DisplayMode& m : adapters_[adapter].modes) {
    if (m.format != format) continue;
    if (n++ == mode) {
      *out = m;
      return kGfxOk;
    }
  }
  return kGfxErrInvalidCall;
}

GfxResult Direct3D::GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) const {
  if (adapter >= adapters_.size() || mode == nullptr) return kGfxErrInvalidCall;
  if (!adapters_[adapter].display_mode_available) return kGfxErrNotAvailable;
  *mode = adapters_[adapter].desktop;
  return kGfxOk;
}

GfxResult Direct3D::CheckDeviceType(uint32_t adapter, DeviceType /*type*/, Format display_format,
                                    Format back_buffer_format, bool windowed) const {
  if (adapter >= adapters_.size()) return kGfxErrInvalidCall;
  const AdapterProfile& a = adapters_[adapter];
  if (!DisplayFormatOk(a, display_format)) return kGfxErrNotAvailable;
  if (back_buffer_format != kFmtUnknown && back_buffer_format != display_format &&
      !Contains(a.back_buffer_formats, back_buffer_format))
    return kGfxErrNotAvailable;
  // An unknown back buffer format passes the format checks above, but it is accepted only for a
  // windowed device.
  if (back_buffer_format == kFmtUnknown && !windowed) return kGfxErrInvalidCall;
  if (windowed && !a.windowed_devices) return kGfxErrNotAvailable;
  return kGfxOk;
}

GfxResult Direct3D::CheckDeviceFormat(uint32_t adapter, DeviceType /*type*/, Format adapter_format, uint32_t usage,
                                      ResourceType resource_type, Format check_format) const {
  if (adapter >= adapters_.size()) return kGfxErrInvalidCall;
  const AdapterProfile& a = adapters_[adapter];
  if (!DisplayFormatOk(a, adapter_format)) return kGfxErrNotAvailable;
  // Depth-stencil usage is decided before the resource type, by the depth format list alone.
  if (usage & kUsageDepthStencil) return Contains(a.depth_formats, check_format) ? kGfxOk : kGfxErrNotAvailable;
  if (resource_type == ResourceType::kTexture) {
    // Render-target textures also accept any display format, not just the texture formats.
    if (usage & kUsageRenderTarget)
      return DisplayFormatOk(a, check_format) || Contains(a.texture_formats, check_format) ? kGfxOk
                                                                                           : kGfxErrNotAvailable;
    return Contains(a.texture_formats, check_format) ? kGfxOk : kGfxErrNotAvailable;
  }
  // Plain surfaces: any colour format the device can hold.
  return IsColorFormat(check_format) ? kGfxOk : kGfxErrNotAvailable;
}

GfxResult Direct3D::GetDeviceCaps(uint32_t adapter, DeviceType type, DeviceCaps* caps) const {
  if (adapter >= adapters_.size() || caps == nullptr) return kGfxErrInvalidCall;
  if (!adapters_[adapter].caps_available) return kGfxErrNotAvailable;
  *caps = adapters_[adapter].caps;
  caps->device_type = type;
  caps->adapter_ordinal = adapter;
  return kGfxOk;
}

MonitorHandle Direct3D::GetAdapterMonitor(uint32_t adapter) const {
  // Handles are the index plus 1, so 0 stays free to mean no monitor.
  return adapter < adapters_.size() ? static_cast<MonitorHandle>(adapter + 1) : 0;
}

GfxResult Direct3D::CreateDevice(uint32_t adapter, DeviceType type, NativeWindowHandle focus_window,
                                 uint32_t behavior_flags, PresentParameters* params, Device** device) {
  if (device == nullptr) return kGfxErrInvalidCall;
  *device = nullptr;
  if (adapter >= adapters_.size() || params == nullptr) return kGfxErrInvalidCall;
  const AdapterProfile& a = adapters_[adapter];
  if (a.device_creation_fails) return kGfxErrNotAvailable;
  // Exactly one vertex-processing bit must be set. vp & (vp - 1) clears the lowest set bit, so any
  // remainder means two or more bits: 0x20 | 0x40 = 0x60, and 0x60 & 0x5F = 0x40, so the call is
  // rejected.
  const uint32_t vp = behavior_flags & (kCreateSoftwareVertexProcessing | kCreateMixedVertexProcessing | 0x40);
  if (vp == 0 || (vp & (vp - 1)) != 0) return kGfxErrInvalidCall;
  if (params->back_buffer_width == 0 || params->back_buffer_height == 0 || params->back_buffer_width > 16384 ||
      params->back_buffer_height > 16384)
    return kGfxErrInvalidCall;
  // params is written back to the caller. The window defaults to the focus window, a windowed
  // format defaults to the desktop's, and a count of 0 becomes 1.
  if (params->device_window == nullptr) params->device_window = focus_window;
  if (params->windowed) {
    if (!a.windowed_devices) return kGfxErrNotAvailable;
    if (params->back_buffer_format == kFmtUnknown) params->back_buffer_format = a.desktop.format;
    if (!IsColorFormat(params->back_buffer_format)) return kGfxErrInvalidCall;
  } else {
    // Full screen needs a listed mode with the same width, height and format. The refresh rate is
    // not compared.
    const bool mode_exists = std::any_of(a.modes.begin(), a.modes.end(), [params](const DisplayMode& m) {
      return m.width == params->back_buffer_width && m.height == params->back_buffer_height &&
             m.format == params->back_buffer_format;
    });
    if (!mode_exists) return kGfxErrInvalidCall;
  }
  if (params->back_buffer_count == 0) params->back_buffer_count = 1;
  if (params->back_buffer_count > 3) return kGfxErrInvalidCall;
  // Only the construction runs under the graphics lock. The checks above read the profile alone.
  GraphicsLock lock(GraphicsMutex());
  *device = new Device(a, adapter, type, *params, behavior_flags);
  return kGfxOk;
}

}  // namespace plat
