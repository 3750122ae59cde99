// CGrabRenderer: the frame-grabbing video renderer. It accepts uncompressed frames in the screen's
// pixel format, keeps the last one delivered (the held sample) and copies it into its own frame
// bitmap, selected into a memory device context, when the render thread asks; it shows nothing
// itself.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gfx/device_context.h"
#include "platform/video/movie_player.h"
#include "platform/window/window.h"

constexpr int32_t kRendererOk = 0;
constexpr int32_t kRendererFalse = 1;

class CGrabRenderer : public plat::VideoSink {
 public:
  // Frames of `bits_per_pixel` bits (24: B, G, R; 32: B, G, R, X), the format of the surface the
  // render thread copies them into, so that copy converts nothing.
  CGrabRenderer(plat::WindowHandle window, int32_t bits_per_pixel);
  ~CGrabRenderer() override;

  int32_t CheckMediaType(const plat::VideoFrameFormat& format) const;
  int32_t SetMediaType(const plat::VideoFrameFormat& format);
  int32_t DoRenderSample(const std::shared_ptr<const plat::VideoSample>& sample);

  // Render thread: the held sample into the frame bitmap, then the memory DC to blit from. True
  // when the bitmap took a frame it did not hold yet.
  bool CopyHeldSample();
  // Render thread: the held sample straight into `target` (a picture in the renderer's format),
  // the whole sample scaled unfiltered onto the whole target, skipping the frame bitmap. False,
  // drawing nothing, when no sample is held yet or the target has another format; true, drawing
  // nothing, for a sample whose size is not the format's.
  bool DrawHeldSample(const plat::PixelView& target);
  // Whether a sample has come that has not been copied or drawn yet. Any thread.
  bool HasNewSample();
  plat::DeviceContext* GetMemoryDC() const { return memory_dc_; }
  // The window the renderer was made for.
  plat::WindowHandle GetWindow() const { return window_; }
  int32_t GetFrameWidth() const { return frame_width_; }
  int32_t GetFrameHeight() const { return frame_height_; }
  // The frame bitmap (rows of GetFramePitch bytes, top first, GetFrameBitsPerPixel bits a pixel);
  // null before a format is set.
  const uint8_t* GetFrameBits() const { return frame_bits_.empty() ? nullptr : frame_bits_.data(); }
  int32_t GetFramePitch() const { return frame_pitch_; }
  int32_t GetFrameBitsPerPixel() const { return bits_per_pixel_; }
  // The number of the frame last copied, -1 before the first.
  int64_t GetCopiedFrameNumber() const { return copied_number_; }

  // The player's side.
  bool CheckFormat(const plat::VideoFrameFormat& format) override { return CheckMediaType(format) == kRendererOk; }
  void SetFormat(const plat::VideoFrameFormat& format) override { SetMediaType(format); }
  void RenderSample(const std::shared_ptr<const plat::VideoSample>& sample) override { DoRenderSample(sample); }

 private:
  void FreeBitmap();
  bool CopySample(const plat::VideoSample& sample);

  plat::WindowHandle window_;
  const int32_t bits_per_pixel_;
  std::vector<uint8_t> frame_bits_;
  int32_t frame_pitch_ = 0;
  plat::DeviceContext* memory_dc_ = nullptr;
  int32_t frame_width_ = 0;
  int32_t frame_height_ = 0;
  std::shared_ptr<const plat::VideoSample> held_sample_;
  int64_t copied_number_ = -1;
  std::mutex frame_lock_;
};
