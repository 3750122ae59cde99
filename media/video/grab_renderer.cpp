#include "media/video/grab_renderer.h"

#include <cstdlib>
#include <cstring>

CGrabRenderer::CGrabRenderer(plat::WindowHandle window) : window_(window) {}

CGrabRenderer::~CGrabRenderer() {
  std::lock_guard<std::mutex> lock(frame_lock_);
  held_sample_.reset();
  FreeBitmap();
}

int32_t CGrabRenderer::CheckMediaType(const plat::VideoFrameFormat& format) const {
  return format.bits_per_pixel == 24 && format.width > 0 && format.height != 0 ? kRendererOk : kRendererFalse;
}

void CGrabRenderer::FreeBitmap() {
  if (memory_dc_ != nullptr) plat::DeleteMemoryDC(memory_dc_);
  memory_dc_ = nullptr;
  frame_bits_.clear();
  frame_pitch_ = frame_width_ = frame_height_ = 0;
}

int32_t CGrabRenderer::SetMediaType(const plat::VideoFrameFormat& format) {
  std::lock_guard<std::mutex> lock(frame_lock_);
  FreeBitmap();
  const int32_t height = std::abs(format.height);
  if (format.width <= 0 || height == 0) return kRendererOk;
  // Bitmap rows are whole 32-bit words, as the samples' rows are.
  frame_pitch_ = (format.width * 3 + 3) & ~3;
  frame_bits_.assign(static_cast<size_t>(frame_pitch_) * height, 0);
  memory_dc_ =
      plat::CreateMemoryDC(plat::PixelView{frame_bits_.data(), frame_pitch_, format.width, height, plat::kFmtR8G8B8});
  frame_width_ = format.width;
  frame_height_ = height;
  return kRendererOk;
}

void CGrabRenderer::CopySample(const plat::VideoSample& sample) {
  if (frame_bits_.empty()) return;
  // Copied row by row with each side's own row length: a width whose rows are not a multiple of
  // four bytes must not shear the picture, and a sample of another size is skipped.
  const int32_t row = frame_width_ * 3;
  if (sample.format.width != frame_width_ || std::abs(sample.format.height) != frame_height_ ||
      sample.format.bits_per_pixel != 24 || sample.pitch < row ||
      sample.bits.size() < static_cast<size_t>(sample.pitch) * frame_height_)
    return;
  for (int32_t y = 0; y < frame_height_; ++y) {
    std::memcpy(frame_bits_.data() + static_cast<size_t>(y) * frame_pitch_,
                sample.bits.data() + static_cast<size_t>(y) * sample.pitch, static_cast<size_t>(row));
  }
  copied_number_ = sample.number;
}

int32_t CGrabRenderer::DoRenderSample(const std::shared_ptr<const plat::VideoSample>& sample) {
  std::lock_guard<std::mutex> lock(frame_lock_);
  // The player's own samples are held until the render thread copies them: no copy here. The
  // window is not invalidated from this thread (the window calls belong to the main thread); the
  // render thread presents each movie frame it draws.
  held_sample_ = sample;
  return kRendererOk;
}

void CGrabRenderer::CopyHeldSample() {
  std::lock_guard<std::mutex> lock(frame_lock_);
  if (held_sample_ != nullptr) CopySample(*held_sample_);
}
