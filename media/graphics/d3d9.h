// CD3D9: the engine's one graphics object and its one device. Enumerates the adapters and the
// formats that work on them, creates the device for the game window, keeps the letterbox through
// which a monitor-sized window shows the fixed-size picture, and maps coordinates through it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/direct3d.h"
#include "platform/gfx/gfx_types.h"
#include "platform/window/native_handle.h"

class CDD9Surface;

// Colours cross the graphics interfaces as 0x00BBGGRR.
using COLORREF = uint32_t;

struct AdapterInfo {
  plat::AdapterIdentifier identifier;
  plat::DeviceCaps caps;
  uint8_t usable_windowed = 0;
  uint8_t usable_full_screen = 0;
  plat::DisplayMode windowed_mode;
  plat::DisplayMode full_screen_mode;
  plat::Format texture_format_windowed = plat::kFmtUnknown;
  plat::Format texture_format_full_screen = plat::kFmtUnknown;
  plat::Format alpha_texture_format_windowed = plat::kFmtUnknown;
  plat::Format alpha_texture_format_full_screen = plat::kFmtUnknown;
  plat::Format depth_format_windowed = plat::kFmtUnknown;
  plat::Format depth_format_full_screen = plat::kFmtUnknown;
  plat::MonitorHandle monitor = 0;
};

// Window option bit 0: a borderless window over the whole monitor with the picture letterboxed.
constexpr uint32_t kWindowOptionMonitorSized = 0x1;

class CD3D9 {
 public:
  CD3D9();
  virtual ~CD3D9();
  CD3D9(const CD3D9&) = delete;
  CD3D9& operator=(const CD3D9&) = delete;

  void SetWindow(plat::NativeWindowHandle window);
  int SetDisplayMode(int32_t width, int32_t height, plat::Format format);
  void SetWindowOptions(uint32_t options) { window_options_ = options; }
  uint32_t GetWindowOptions() const { return window_options_; }
  void SetHardwareDevice(bool hardware) { reference_rasteriser_ = !hardware; }
  void SetSingleTexture(bool on) { single_texture_ = on; }
  void SetSingleLayer(bool on) { single_layer_ = on; }
  void SetManagedPool(bool on) { managed_pool_ = on; }
  bool GetSingleTexture() const { return single_texture_; }
  bool GetManagedPool() const { return managed_pool_; }

  int EnumAdapters();
  int GetAdapterCount() const { return static_cast<int>(adapters_.size()); }
  bool GetAdapterInfo(int index, AdapterInfo* info) const;
  // The record of the current adapter, null when no device exists.
  const AdapterInfo* GetCurrentAdapterInfo() const;

  bool CreateDevice(int adapter, bool windowed, int back_buffer_count);
  bool Release();

  bool IsWindowed() const { return windowed_; }
  bool IsCreated() const { return created_; }
  // Index of the adapter the device runs on; -1 without a device.
  int GetAdapter() const { return adapter_; }
  plat::Device* GetDevice() const { return device_; }
  plat::GfxResult GetLastResult() const { return last_result_; }
  void SetLastResult(plat::GfxResult result) { last_result_ = result; }
  plat::Format GetBackBufferFormat() const { return back_buffer_format_; }
  int32_t GetBackBufferWidth() const { return back_buffer_width_; }
  int32_t GetBackBufferHeight() const { return back_buffer_height_; }
  plat::Format GetTextureFormat() const;
  plat::Format GetAlphaTextureFormat() const;
  int32_t GetMaxTextureWidth() const { return max_texture_width_; }
  int32_t GetMaxTextureHeight() const { return max_texture_height_; }
  plat::GfxRect GetMonitorRect() const { return monitor_rect_; }
  plat::GfxRect GetLetterboxRect() const { return letterbox_rect_; }
  bool IsLetterboxed() const { return windowed_ && (window_options_ & kWindowOptionMonitorSized) != 0; }

  bool BeginScene();
  bool EndScene();
  bool Present();
  bool Clear(COLORREF colour, const plat::GfxRect* rects, int count);
  bool GetBackBuffer(CDD9Surface* surface, int index);
  bool SetDialogBoxMode(bool enable);
  bool CheckD3DXVersion() const { return true; }
  int TestCooperativeLevel();

  plat::GfxPoint GetGameCursorPos() const;
  // Game and client coordinates meet through the picture's rectangle in the client area, where
  // present puts it (main thread: it reads the window's size).
  plat::GfxPoint GameToClient(int32_t x, int32_t y) const;
  plat::GfxPoint ClientToGame(int32_t x, int32_t y) const;
  plat::GfxRect GetPictureRect() const;

 private:
  // Texture choice for one mode: true when any list gave a format; colour_list tells whether it
  // was the colour list (with or without a separate alpha texture).
  bool ChooseTextureFormats(uint32_t adapter, plat::DeviceType type, plat::Format adapter_format,
                            const plat::DeviceCaps& caps, plat::Format* texture, plat::Format* alpha,
                            bool* colour_list) const;
  plat::Format FindDepthFormat(uint32_t adapter, plat::DeviceType type, plat::Format adapter_format) const;
  void FitWindow();

  plat::NativeWindowHandle window_ = nullptr;
  int32_t back_buffer_width_ = 640;
  int32_t back_buffer_height_ = 480;
  plat::Format back_buffer_format_ = plat::kFmtX8R8G8B8;
  bool created_ = false;
  plat::Direct3D* d3d_ = nullptr;
  plat::Device* device_ = nullptr;
  int adapter_ = -1;
  bool windowed_ = false;
  uint32_t window_options_ = 0;
  bool reference_rasteriser_ = false;
  bool single_texture_ = false;
  bool single_layer_ = false;
  bool managed_pool_ = false;
  std::vector<AdapterInfo> adapters_;
  int32_t max_texture_width_ = 0;
  int32_t max_texture_height_ = 0;
  plat::MonitorHandle monitor_ = 0;
  plat::GfxRect monitor_rect_;
  plat::GfxRect letterbox_rect_;
  // Set by the main thread, the render thread and a movie's thread (the renderless allocator).
  std::atomic<plat::GfxResult> last_result_{plat::kGfxOk};
};
