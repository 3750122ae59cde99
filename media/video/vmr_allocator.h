// CVMRAllocator: the renderless allocator-presenter. It takes 32-bit frames from the player into a
// surface of its own on the game's device and copies each presented frame into the player's
// texture, which the game's renderer draws like any picture.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "media/graphics/d3d9.h"
#include "media/graphics/surface.h"
#include "media/graphics/texture.h"
#include "platform/video/movie_player.h"

class CVMRAllocator : public plat::VideoSink {
 public:
  CVMRAllocator(CD3D9* device, CDD9Texture* target);
  ~CVMRAllocator() override;

  int32_t AddRef() { return ++references_; }
  int32_t Release();

  // Surfaces and the target texture at the video size; 0 or a failure code.
  int32_t InitializeDevice(int32_t width, int32_t height);
  int32_t TerminateDevice();
  int32_t StartPresenting();
  int32_t StopPresenting() { return 0; }
  int32_t PresentImage(const plat::VideoSample& sample);
  void FreeSurfaces();
  // Around a device reset: the surface goes with the old device and is made again on the new one.
  void ReleaseSurface();
  void ChangeDevice(CD3D9* device);

  int32_t GetVideoWidth() const { return video_width_; }
  int32_t GetVideoHeight() const { return video_height_; }

  bool CheckFormat(const plat::VideoFrameFormat& format) override { return format.bits_per_pixel == 32; }
  void SetFormat(const plat::VideoFrameFormat& format) override { InitializeDevice(format.width, format.height); }
  void RenderSample(const std::shared_ptr<const plat::VideoSample>& sample) override { PresentImage(*sample); }

 private:
  CD3D9* device_;
  CDD9Texture* target_;
  CDD9Surface surface_;
  std::atomic<int32_t> references_{0};
  int32_t video_width_ = 1;
  int32_t video_height_ = 1;
  std::recursive_mutex lock_;
};
