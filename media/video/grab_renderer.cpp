#include "media/video/grab_renderer.h"

#include <cstdlib>
#include <cstring>

#include "platform/gfx/pixel_ops.h"

CGrabRenderer::CGrabRenderer(plat::WindowHandle window, int32_t bits_per_pixel)
    : window_(window), bits_per_pixel_(bits_per_pixel == 24 ? 24 : 32) {}

CGrabRenderer::~CGrabRenderer() {
  std::lock_guard<std::mutex> lock(frame_lock_);
  held_sample_.reset();
  FreeBitmap();
}

int32_t CGrabRenderer::CheckMediaType(const plat::VideoFrameFormat& format) const {
  return format.bits_per_pixel == bits_per_pixel_ && format.width > 0 && format.height != 0 ? kRendererOk
                                                                                            : kRendererFalse;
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
  frame_pitch_ = (format.width * bits_per_pixel_ / 8 + 3) & ~3;
  frame_bits_.assign(static_cast<size_t>(frame_pitch_) * height, 0);
  memory_dc_ = plat::CreateMemoryDC(plat::PixelView{frame_bits_.data(), frame_pitch_, format.width, height,
                                                    bits_per_pixel_ == 24 ? plat::kFmtR8G8B8 : plat::kFmtX8R8G8B8});
  copied_number_ = -1;
  frame_width_ = format.width;
  frame_height_ = height;
  return kRendererOk;
}

bool CGrabRenderer::CopySample(const plat::VideoSample& sample) {
  if (frame_bits_.empty()) return false;
  // Copied row by row with each side's own row length: a width whose rows are not a multiple of
  // four bytes must not shear the picture, and a sample of another size is skipped.
  const int32_t row = frame_width_ * bits_per_pixel_ / 8;
  if (sample.format.width != frame_width_ || std::abs(sample.format.height) != frame_height_ ||
      sample.format.bits_per_pixel != bits_per_pixel_ || sample.pitch < row ||
      sample.bits.size() < static_cast<size_t>(sample.pitch) * frame_height_)
    return false;
  if (sample.pitch == frame_pitch_) {
    std::memcpy(frame_bits_.data(), sample.bits.data(), static_cast<size_t>(frame_pitch_) * frame_height_);
  } else {
    for (int32_t y = 0; y < frame_height_; ++y) {
      std::memcpy(frame_bits_.data() + static_cast<size_t>(y) * frame_pitch_,
                  sample.bits.data() + static_cast<size_t>(y) * sample.pitch, static_cast<size_t>(row));
    }
  }
  copied_number_ = sample.number;
  return true;
}

int32_t CGrabRenderer::DoRenderSample(const std::shared_ptr<const plat::VideoSample>& sample) {
  std::lock_guard<std::mutex> lock(frame_lock_);
  // The player's own samples are held until the render thread copies them: no copy here. The
  // window is not invalidated from this thread (the window calls belong to the main thread); the
  // render thread presents each movie frame it draws.
  held_sample_ = sample;
  return kRendererOk;
}

bool CGrabRenderer::CopyHeldSample() {
  std::lock_guard<std::mutex> lock(frame_lock_);
  // The render thread draws more often than a movie has frames: a frame the bitmap holds already
  // is not copied again.
  if (held_sample_ == nullptr || held_sample_->number == copied_number_) return false;
  return CopySample(*held_sample_);
}

bool CGrabRenderer::DrawHeldSample(const plat::PixelView& target) {
  std::lock_guard<std::mutex> lock(frame_lock_);
  const plat::Format format = bits_per_pixel_ == 24 ? plat::kFmtR8G8B8 : plat::kFmtX8R8G8B8;
  if (held_sample_ == nullptr || target.format != format || target.width <= 0 || target.height <= 0) return false;
  const plat::VideoSample& sample = *held_sample_;
  copied_number_ = sample.number;
  const int32_t row = frame_width_ * bits_per_pixel_ / 8;
  if (sample.format.width != frame_width_ || std::abs(sample.format.height) != frame_height_ ||
      sample.format.bits_per_pixel != bits_per_pixel_ || sample.pitch < row ||
      sample.bits.size() < static_cast<size_t>(sample.pitch) * frame_height_)
    return true;
  // The player's sample is not written to: the view only reads through its pointer.
  const plat::PixelView source{const_cast<uint8_t*>(sample.bits.data()), sample.pitch, frame_width_, frame_height_,
                               format};
  plat::StretchPixels(target, plat::GfxRect{0, 0, target.width, target.height}, source,
                      plat::GfxRect{0, 0, frame_width_, frame_height_}, plat::TextureFilter::kNone);
  return true;
}

bool CGrabRenderer::HasNewSample() {
  std::lock_guard<std::mutex> lock(frame_lock_);
  return held_sample_ != nullptr && held_sample_->number != copied_number_;
}
