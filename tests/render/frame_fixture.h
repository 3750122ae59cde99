// A started application object (headless, with its software device), surfaces 0 (background) and
// 6 (copy) at the screen's size, and helpers to fill textures and read the presented frame, for
// the frame renderer's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/app/morvane.h"
#include "tests/support/frame_harness.h"

namespace frame_test {

inline constexpr int32_t kWidth = 800;
inline constexpr int32_t kHeight = 600;

// A picture of the screen's size, 0xAARRGGBB, opaque.
using Image = std::vector<uint32_t>;

// The background picture: every pixel tells where it came from.
inline uint32_t Pattern(int32_t x, int32_t y) {
  return 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
         static_cast<uint32_t>((x >> 8) | (y >> 8) << 4);
}

class FrameRendererTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  CMorvane& App() { return harness_.App(); }
  CD3D9& D3D() { return App().Graphics().d3d; }

  // Surface 0 from the pattern (or another picture).
  void FillBackground(const std::function<uint32_t(int32_t, int32_t)>& pixel = Pattern);
  // Texture slot `slot` as a w x h picture of one colour (0xAARRGGBB).
  void SolidTexture(int32_t slot, int32_t w, int32_t h, uint32_t argb);
  // An image sprite of the whole texture at (x, y); answers its index.
  int32_t ImageSprite(int32_t bank, int32_t texture, int32_t x, int32_t y, int32_t w, int32_t h);

  // The back buffer set to one colour (0xAARRGGBB), so what a frame did not cover shows.
  void ClearBackBuffer(uint32_t argb);
  // One frame step with its render thread.
  void Step(int frames = 1) { harness_.Step(frames); }
  plat::PresentedFrame Presented() { return D3D().GetDevice()->GetPresentedFrame(); }
  // The render target as it stands (for draws outside a frame).
  Image RenderTarget();

  testing_support::FrameHarness harness_;
};

// Colours compared without alpha; channels may differ by `tolerance`. Reports the first few
// mismatches and how many there were.
void ExpectImage(const Image& actual, const Image& expected, int tolerance = 0);
// `image` with the rectangle filled by `argb`, clipped to the screen.
void FillRect(Image* image, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb);
Image PatternImage();

}  // namespace frame_test
