/*
 * Presents movie frames on the game's device as a reference-counted video sink that deletes itself
 * when its count returns to zero. SetFormat makes a 32-bit surface and the target texture at the
 * video size. Each RenderSample copies the frame's rows into that surface and then the whole
 * surface into the target. Around a device reset, ReleaseSurface drops the surface and
 * ChangeDevice makes it again at the remembered size. The lock is recursive because
 * InitializeDevice calls FreeSurfaces, which locks again.
 */
#include "media/video/vmr_allocator.h"

#include <cstring>

namespace {
// The failure code every failing call returns.
constexpr int32_t kFail = static_cast<int32_t>(0x80004005);
}

CVMRAllocator::CVMRAllocator(CD3D9* device, CDD9Texture* target) : device_(device), target_(target) {}

CVMRAllocator::~CVMRAllocator() {
  FreeSurfaces();
}

int32_t CVMRAllocator::Release() {
  const int32_t left = --references_;
  // At zero the object deletes itself, so the caller must not touch it after this returns 0.
  if (left == 0) delete this;
  return left;
}

int32_t CVMRAllocator::InitializeDevice(int32_t width, int32_t height) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // FreeSurfaces resets the size to 1 by 1 first, so a failed start leaves no size that
  // ChangeDevice would remake.
  FreeSurfaces();
  if (device_ == nullptr || width <= 0 || height <= 0) return kFail;
  if (!surface_.Create(device_, width, height, plat::kFmtX8R8G8B8, false)) return kFail;
  if (!target_->CreateClamped(device_, width, height, false, false, plat::kFmtUnknown)) {
    surface_.Release();
    return kFail;
  }
  video_width_ = width;
  video_height_ = height;
  return 0;
}

int32_t CVMRAllocator::TerminateDevice() {
  FreeSurfaces();
  return 0;
}

int32_t CVMRAllocator::StartPresenting() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  return device_ != nullptr ? 0 : kFail;
}

void CVMRAllocator::FreeSurfaces() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  surface_.Release();
  video_width_ = video_height_ = 1;
}

void CVMRAllocator::ReleaseSurface() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  surface_.Release();
}

void CVMRAllocator::ChangeDevice(CD3D9* device) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  device_ = device;
  const int32_t w = video_width_, h = video_height_;
  surface_.Release();
  // A remembered size above 1 by 1 means a video was set up, so only then is the surface remade on
  // the new device.
  if (w > 1 || h > 1) surface_.Create(device_, w, h, plat::kFmtX8R8G8B8, false);
}

int32_t CVMRAllocator::PresentImage(const plat::VideoSample& sample) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // A frame of another size than the surface is refused without copying.
  if (sample.format.width != surface_.GetWidth() || sample.format.height != surface_.GetHeight()) return kFail;
  if (!surface_.Lock(nullptr, 0)) return kFail;
  // 4 bytes a pixel, as CheckFormat takes only 32-bit frames; rows are copied one by one because
  // the sample's pitch and the surface's pitch may differ.
  const size_t row = static_cast<size_t>(sample.format.width) * 4;
  for (int32_t y = 0; y < sample.format.height; ++y) {
    std::memcpy(surface_.GetBits() + static_cast<size_t>(y) * surface_.GetPitch(),
                sample.bits.data() + static_cast<size_t>(y) * sample.pitch, row);
  }
  surface_.Unlock();
  const plat::GfxRect whole{0, 0, surface_.GetWidth(), surface_.GetHeight()};
  // The whole surface goes to the target's top-left corner.
  return target_->UpdateFromSurface(&surface_, 0, 0, &whole) ? 0 : kFail;
}
