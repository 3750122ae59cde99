// The software graphics device: back buffer, resource creation, transfers between surfaces,
// scenes and present, lost and not-reset states.
//
// Drawing (render states, texture stages, samplers, bound textures, FVF and stream source,
// DrawPrimitive and DrawPrimitiveUP) is the rasteriser's: its entry points belong in the
// "Drawing" section below and are defined in platform/gfx/device_draw.cpp, over the pixel memory
// that Surface::Pixels() and Texture::Level() give, under GraphicsMutex().
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/adapter_profile.h"
#include "platform/gfx/device_draw_state.h"
#include "platform/gfx/gfx_object.h"
#include "platform/gfx/gfx_types.h"
#include "platform/gfx/surface.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/vertex_buffer.h"
#include "platform/window/native_handle.h"

namespace plat {

class VideoMemory;

enum class SwapEffect : uint32_t { kDiscard = 1, kFlip = 2, kCopy = 3 };

struct PresentParameters {
  uint32_t back_buffer_width = 0;
  uint32_t back_buffer_height = 0;
  Format back_buffer_format = kFmtUnknown;
  uint32_t back_buffer_count = 1;
  uint32_t multi_sample_type = 0;
  uint32_t multi_sample_quality = 0;
  SwapEffect swap_effect = SwapEffect::kCopy;
  NativeWindowHandle device_window = nullptr;
  bool windowed = true;
  bool enable_auto_depth_stencil = false;
  Format auto_depth_stencil_format = kFmtUnknown;
  uint32_t flags = 0;
  uint32_t full_screen_refresh_rate = 0;
  uint32_t presentation_interval = 0;
};

// The last frame presented, kept in memory (headless, and for tests).
struct PresentedFrame {
  int32_t width = 0;  // of the presented source rectangle
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom
  bool has_destination = false;
  GfxRect destination;  // client rectangle asked for
  uint64_t count = 0;   // presents so far
};

enum class DeviceState { kOk, kLost, kNotReset };

class Device : public GfxObject {
 public:
  Device(const AdapterProfile& profile, uint32_t adapter, DeviceType type, const PresentParameters& params,
         uint32_t behavior_flags);

  GfxResult TestCooperativeLevel();
  GfxResult GetDeviceCaps(DeviceCaps* caps) const;
  const PresentParameters& present_parameters() const { return params_; }
  uint32_t behavior_flags() const { return behavior_flags_; }

  GfxResult BeginScene();
  GfxResult EndScene();
  // Clears rects (or the whole target when count is 0) of the render target to color (0xAARRGGBB).
  GfxResult Clear(uint32_t count, const GfxRect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil);
  // Presents src (null: whole back buffer) into dst of the window (null: its whole client area).
  GfxResult Present(const GfxRect* src, const GfxRect* dst, NativeWindowHandle override_window, const void* dirty);
  GfxResult GetBackBuffer(uint32_t swap_chain, uint32_t index, uint32_t type, Surface** surface);
  GfxResult GetRenderTarget(uint32_t index, Surface** surface);
  GfxResult SetDialogBoxMode(bool enable);

  GfxResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool, Surface** surface,
                                        void* shared);
  GfxResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                          Texture** texture, void* shared);
  GfxResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** buffer,
                               void* shared);

  // Default-pool surfaces to default-pool surfaces, with format conversion and stretching.
  GfxResult StretchRect(Surface* src, const GfxRect* src_rect, Surface* dst, const GfxRect* dst_rect,
                        TextureFilter filter);
  // System-memory surface to default-pool surface of the same format, unscaled.
  GfxResult UpdateSurface(Surface* src, const GfxRect* src_rect, Surface* dst, const GfxPoint* dst_point);
  // System-memory texture to default-pool texture of the same format and size.
  GfxResult UpdateTexture(Texture* src, Texture* dst);
  GfxResult ColorFill(Surface* surface, const GfxRect* rect, uint32_t color);

  // --- Drawing (declared and defined by the rasteriser module, device_draw.cpp) ---
  // States by their device numbers; an unknown number is an invalid call.
  GfxResult SetRenderState(uint32_t state, uint32_t value);
  GfxResult GetRenderState(uint32_t state, uint32_t* value) const;
  GfxResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
  GfxResult GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const;
  GfxResult SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
  GfxResult GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const;
  // Binds a texture (null unbinds) to a stage; the device holds a reference while it is bound.
  GfxResult SetTexture(uint32_t stage, Texture* texture);
  GfxResult SetFVF(uint32_t fvf);
  GfxResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride);
  // Pre-transformed triangle strips, drawn at once into the render target (inside a scene).
  GfxResult DrawPrimitive(uint32_t primitive_type, uint32_t start_vertex, uint32_t primitive_count);
  GfxResult DrawPrimitiveUP(uint32_t primitive_type, uint32_t primitive_count, const void* vertices, uint32_t stride);

  // --- For tests and the headless back end ---
  void ForceState(DeviceState state);
  PresentedFrame GetPresentedFrame() const;
  uint64_t video_memory_used() const;

 protected:
  ~Device() override;

 private:
  AdapterProfile profile_;
  uint32_t adapter_;
  DeviceType type_;
  PresentParameters params_;
  uint32_t behavior_flags_;
  DisplayMode display_mode_;
  std::shared_ptr<VideoMemory> video_memory_;
  std::vector<Surface*> back_buffers_;
  Surface* render_target_ = nullptr;
  DeviceState state_ = DeviceState::kOk;
  bool in_scene_ = false;
  bool dialog_box_mode_ = false;
  PresentedFrame presented_;
  DeviceDrawState draw_;
};

// Test hook: every device that exists now becomes lost (resettable: it reports not-reset at once,
// as after the user came back to the game; otherwise lost).
void LoseGraphicsDevices(bool resettable);

}  // namespace plat
