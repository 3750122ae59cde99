// The entry object of the software graphics device: adapters, their modes, caps and format
// answers (from the adapter profile), and device creation.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/adapter_profile.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gfx_object.h"
#include "platform/gfx/gfx_types.h"

namespace plat {

constexpr uint32_t kGraphicsSdkVersion = 32;

class Direct3D : public GfxObject {
 public:
  // Null unless sdk_version is kGraphicsSdkVersion. The adapters are those of the profile in force.
  static Direct3D* Create(uint32_t sdk_version);

  uint32_t GetAdapterCount() const { return static_cast<uint32_t>(adapters_.size()); }
  GfxResult GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* identifier) const;
  uint32_t GetAdapterModeCount(uint32_t adapter, Format format) const;
  GfxResult EnumAdapterModes(uint32_t adapter, Format format, uint32_t mode, DisplayMode* out) const;
  GfxResult GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) const;
  GfxResult CheckDeviceType(uint32_t adapter, DeviceType type, Format display_format, Format back_buffer_format,
                            bool windowed) const;
  GfxResult CheckDeviceFormat(uint32_t adapter, DeviceType type, Format adapter_format, uint32_t usage,
                              ResourceType resource_type, Format check_format) const;
  GfxResult GetDeviceCaps(uint32_t adapter, DeviceType type, DeviceCaps* caps) const;
  MonitorHandle GetAdapterMonitor(uint32_t adapter) const;
  GfxResult CreateDevice(uint32_t adapter, DeviceType type, NativeWindowHandle focus_window, uint32_t behavior_flags,
                         PresentParameters* params, Device** device);

 protected:
  ~Direct3D() override = default;

 private:
  Direct3D() = default;
  std::vector<AdapterProfile> adapters_;
};

}  // namespace plat
