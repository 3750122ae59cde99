// Values and records of the software graphics device: pixel formats, result codes, pools, caps,
// display modes. The numbers are the ones the engine's graphics classes compare against.
#pragma once

#include <cstdint>

namespace plat {

using GfxResult = int32_t;
// Results are signed. kGfxOk (0) is the only result here that is not negative: every other
// constant has its top bit set.
constexpr GfxResult kGfxOk = 0;
constexpr GfxResult kGfxFail = static_cast<GfxResult>(0x80004005);
constexpr GfxResult kGfxOutOfMemory = static_cast<GfxResult>(0x8007000E);
constexpr GfxResult kGfxInvalidArgument = static_cast<GfxResult>(0x80070057);
constexpr GfxResult kGfxErrOutOfVideoMemory = static_cast<GfxResult>(0x8876017C);
constexpr GfxResult kGfxErrWasStillDrawing = static_cast<GfxResult>(0x8876021C);
constexpr GfxResult kGfxErrDeviceLost = static_cast<GfxResult>(0x88760868);
constexpr GfxResult kGfxErrDeviceNotReset = static_cast<GfxResult>(0x88760869);
constexpr GfxResult kGfxErrNotAvailable = static_cast<GfxResult>(0x8876086A);
constexpr GfxResult kGfxErrInvalidCall = static_cast<GfxResult>(0x8876086C);
constexpr GfxResult kGfxErrInvalidData = static_cast<GfxResult>(0x88760B59);  // picture data not understood

// Pixel formats by their numbers.
enum Format : uint32_t {
  // A back buffer format of 0 means none was given. CreateDevice replaces it with the desktop
  // format for windowed devices.
  kFmtUnknown = 0,
  kFmtR8G8B8 = 20,
  kFmtA8R8G8B8 = 21,
  kFmtX8R8G8B8 = 22,
  kFmtR5G6B5 = 23,
  kFmtX1R5G5B5 = 24,
  kFmtA1R5G5B5 = 25,
  kFmtA4R4G4B4 = 26,
  kFmtR3G3B2 = 27,
  kFmtA8 = 28,
  kFmtA8R3G3B2 = 29,
  kFmtX4R4G4B4 = 30,
  kFmtA8B8G8R8 = 32,
  kFmtX8B8G8R8 = 33,
  kFmtA8P8 = 40,
  kFmtP8 = 41,
  kFmtL8 = 50,
  kFmtA8L8 = 51,
  kFmtA4L4 = 52,
  // For the depth formats, FormatBytesPerPixel gives 0, so WritePixel stores nothing and ReadPixel
  // returns 0.
  kFmtD16Lockable = 70,
  kFmtD32 = 71,
  kFmtD15S1 = 73,
  kFmtD24S8 = 75,
  kFmtD24X8 = 77,
  kFmtD24X4S4 = 79,
  kFmtD16 = 80,
  kFmtD32FLockable = 82,
  kFmtD24FS8 = 83,
};

// Pool names where a resource lives. UpdateSurface and UpdateTexture copy from system-memory
// resources to default-pool ones.
enum class Pool : uint32_t { kDefault = 0, kManaged = 1, kSystemMem = 2, kScratch = 3 };

enum class DeviceType : uint32_t { kHal = 1, kRef = 2, kSw = 3 };

enum class ResourceType : uint32_t { kSurface = 1, kVolume = 2, kTexture = 3, kVertexBuffer = 6 };

constexpr uint32_t kUsageRenderTarget = 0x1;
constexpr uint32_t kUsageDepthStencil = 0x2;

constexpr uint32_t kLockReadOnly = 0x10;
constexpr uint32_t kLockNoSysLock = 0x800;

constexpr uint32_t kClearTarget = 0x1;

// CreateDevice needs exactly one of these two bits or 0x40 in its behaviour flags.
// kCreateMultithreaded is outside that check.
constexpr uint32_t kCreateSoftwareVertexProcessing = 0x20;
constexpr uint32_t kCreateMixedVertexProcessing = 0x80;
constexpr uint32_t kCreateMultithreaded = 0x4;

constexpr uint32_t kPresentFlagVideo = 0x10;

// BitBlt copies with kNone, at the same size on both sides.
enum class TextureFilter : uint32_t { kNone = 0, kPoint = 1, kLinear = 2 };

// Capability bits the engine reads.
constexpr uint32_t kTexOpCapsModulate = 0x8;
constexpr uint32_t kTexOpCapsAdd = 0x40;
constexpr uint32_t kTexOpCapsBlendDiffuseAlpha = 0x800;
constexpr uint32_t kTexOpCapsBlendTextureAlpha = 0x1000;
constexpr uint32_t kTextureCapsPow2 = 0x2;
constexpr uint32_t kTextureCapsSquareOnly = 0x20;
constexpr uint32_t kFilterCapsMinLinear = 0x200;
constexpr uint32_t kFilterCapsMagLinear = 0x2000000;
constexpr uint32_t kFilterCapsMinPoint = 0x100;
constexpr uint32_t kFilterCapsMagPoint = 0x1000000;
constexpr uint32_t kMiscCapsBlendOp = 0x800;

// Right and bottom are exclusive: BitBlt builds {x, y, x + w, y + h}, whose Width() is w. Width
// and Height go negative when the edges are swapped.
struct GfxRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const GfxRect&) const = default;
};

struct GfxPoint {
  int32_t x = 0, y = 0;
  bool operator==(const GfxPoint&) const = default;
};

// Equality compares the refresh rate too, which CreateDevice's mode match does not.
struct DisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t refresh_rate = 0;
  Format format = kFmtUnknown;
  bool operator==(const DisplayMode&) const = default;
};

// The subset of the device capabilities the engine reads.
struct DeviceCaps {
  // Direct3D::GetDeviceCaps overwrites these two with the asked type and adapter, whatever the
  // profile holds.
  DeviceType device_type = DeviceType::kHal;
  uint32_t adapter_ordinal = 0;
  uint32_t primitive_misc_caps = 0;
  uint32_t texture_caps = 0;
  uint32_t texture_filter_caps = 0;
  uint32_t stretch_rect_filter_caps = 0;
  uint32_t texture_op_caps = 0;
  uint32_t max_texture_width = 0;
  uint32_t max_texture_height = 0;
  uint32_t max_texture_blend_stages = 0;
  uint32_t max_simultaneous_textures = 0;
};

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};
  bool operator==(const Guid&) const = default;
};

struct AdapterIdentifier {
  // Fixed-size character arrays, copied whole when an identifier is assigned.
  char driver[512] = {};
  char description[512] = {};
  char device_name[32] = {};
  uint32_t vendor_id = 0;
  uint32_t device_id = 0;
  Guid device_identifier;
};

struct SurfaceDesc {
  Format format = kFmtUnknown;
  ResourceType type = ResourceType::kSurface;
  uint32_t usage = 0;
  Pool pool = Pool::kDefault;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct LockedRect {
  int32_t pitch = 0;
  void* bits = nullptr;
};

// A monitor: index of the display plus one; 0 is none.
using MonitorHandle = uintptr_t;

// Plain pixel memory of one surface or texture level, for the rasteriser and for tests.
struct PixelView {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  int32_t width = 0;
  int32_t height = 0;
  // Sets how each pixel's bytes are read and written. ViewOf passes it on to the rasteriser as a
  // number.
  Format format = kFmtUnknown;
};

}  // namespace plat
