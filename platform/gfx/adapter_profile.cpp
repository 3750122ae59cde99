/*
 * Keeps the list of adapters the software device reports: a built-in default machine unless a
 * replacement list has been installed. All three accessors take one mutex, so installing a list
 * and reading it cannot interleave. Readers get their own copy of the vector, so later swaps do
 * not change profiles already handed out.
 */
#include "platform/gfx/adapter_profile.h"

#include <cstring>
#include <mutex>

namespace plat {
namespace {

std::mutex g_profile_mutex;
// Null means no list is installed; GetAdapterProfiles then builds a fresh one-element list from
// DefaultAdapterProfile on each call.
std::vector<AdapterProfile>* g_profiles = nullptr;  // null: the default

}  // namespace

AdapterProfile DefaultAdapterProfile() {
  AdapterProfile p;
  std::strcpy(p.identifier.driver, "morvane-soft");
  std::strcpy(p.identifier.description, "Morvane software renderer");
  std::strcpy(p.identifier.device_name, "\\\\.\\DISPLAY1");
  p.identifier.vendor_id = 0x1AF4;
  p.identifier.device_id = 0x0001;
  p.identifier.device_identifier = Guid{0x6D6F7276, 0x616E, 0x6567, {0x66, 0x78, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
  p.caps.device_type = DeviceType::kHal;
  p.caps.texture_op_caps = 0x1848;
  p.caps.max_texture_blend_stages = 3;
  p.caps.max_simultaneous_textures = 3;
  p.caps.max_texture_width = 4096;
  p.caps.max_texture_height = 4096;
  p.caps.texture_caps = 0;
  p.caps.texture_filter_caps = kFilterCapsMinPoint | kFilterCapsMagPoint | kFilterCapsMinLinear | kFilterCapsMagLinear;
  p.caps.stretch_rect_filter_caps = p.caps.texture_filter_caps;
  p.caps.primitive_misc_caps = kMiscCapsBlendOp;
  p.desktop = DisplayMode{800, 600, 60, kFmtX8R8G8B8};
  // Two refresh rates of one size, both in the desktop format, as the header requires of
  // full-screen modes.
  p.modes = {DisplayMode{800, 600, 60, kFmtX8R8G8B8}, DisplayMode{800, 600, 75, kFmtX8R8G8B8}};
  p.texture_formats = {kFmtA8R8G8B8, kFmtA4R4G4B4, kFmtA8};
  p.depth_formats = {};
  p.back_buffer_formats = {kFmtX8R8G8B8};
  return p;
}

void SetAdapterProfiles(std::vector<AdapterProfile> profiles) {
  std::lock_guard<std::mutex> lock(g_profile_mutex);
  // The old list is freed only after a new one is built from the moved argument, so readers see
  // either list in full.
  delete g_profiles;
  g_profiles = new std::vector<AdapterProfile>(std::move(profiles));
}

void ResetAdapterProfiles() {
  std::lock_guard<std::mutex> lock(g_profile_mutex);
  delete g_profiles;
  g_profiles = nullptr;
}

std::vector<AdapterProfile> GetAdapterProfiles() {
  std::lock_guard<std::mutex> lock(g_profile_mutex);
  if (g_profiles == nullptr) return {DefaultAdapterProfile()};
  return *g_profiles;
}

}  // namespace plat
