// What the software device says about its adapters: capabilities, display modes and which formats
// it accepts. Tests replace the profile to play other machines.
#pragma once

#include <vector>

#include "platform/gfx/gfx_types.h"

namespace plat {

struct AdapterProfile {
  AdapterIdentifier identifier;
  DeviceCaps caps;
  bool caps_available = true;          // false: the caps query fails (adapter skipped)
  bool display_mode_available = true;  // false: the desktop-mode query fails
  DisplayMode desktop;                 // current display mode
  std::vector<DisplayMode> modes;      // full-screen modes, all in the desktop format
  std::vector<Format> texture_formats;
  std::vector<Format> depth_formats;
  std::vector<Format> back_buffer_formats;  // display formats a device can be made for
  GfxRect monitor{0, 0, 800, 600};          // used when the real monitor cannot be asked
  bool device_creation_fails = false;
  bool windowed_devices = true;          // false: devices can only be made full screen
  uint64_t video_memory = 256ull << 20;  // default-pool bytes before out of video memory
};

// The default machine: one adapter with a fixed identifier, X8R8G8B8 desktop, A8R8G8B8,
// A4R4G4B4 and A8 textures, 800x600 modes, texture op caps 0x1848, 3 blend stages, linear
// filtering, 4096 maximum texture size.
AdapterProfile DefaultAdapterProfile();

// The adapters every Direct3D object created from now on reports.
void SetAdapterProfiles(std::vector<AdapterProfile> profiles);
void ResetAdapterProfiles();
std::vector<AdapterProfile> GetAdapterProfiles();

}  // namespace plat
