/*
 * Shared setup and helpers for the render tests. SetUp starts the harness, sets a stage with no
 * logo, and remakes surfaces 0 and 6 at kWidth x kHeight. The helpers fill the background, build
 * solid textures and image sprites, clear the back buffer and read the render target back. The
 * free functions compare images channel by channel within a tolerance and build expected images
 * clipped to the screen.
 */
#include "tests/render/frame_fixture.h"

#include <cstdlib>
#include <cstring>

#include "tests/support/picture_support.h"

namespace frame_test {

void FrameRendererTest::SetUp() {
  ASSERT_TRUE(harness_.Start());
  // The tests draw scenes of their own; the logo would paint its white screen over them.
  App().SetStage(GAMESTAGE_NONE10);
  ASSERT_TRUE(D3D().IsCreated());
  // The background and the copy surface at the screen's size, whatever start-up left there.
  for (int32_t n : {0, 6}) {
    // Released first so that Create always makes a new surface at the screen's size.
    App().GetSurface(n)->Release();
    ASSERT_TRUE(App().GetSurface(n)->Create(&D3D(), kWidth, kHeight, plat::kFmtUnknown, false));
  }
  // The new window's first paint presents too; it is over before a test counts the frames drawn.
  harness_.PumpMessages();
}

void FrameRendererTest::TearDown() {
  App().DestroyObjects();
}

void FrameRendererTest::FillBackground(const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  CDD9Surface* s = App().GetSurface(0);
  ASSERT_TRUE(s->Lock(nullptr, 0));
  for (int32_t y = 0; y < s->GetHeight(); ++y) {
    // Rows are stepped by the surface's pitch, not by width * 4, because a locked row may be
    // padded past its visible pixels.
    uint32_t* row = reinterpret_cast<uint32_t*>(s->GetBits() + static_cast<ptrdiff_t>(y) * s->GetPitch());
    for (int32_t x = 0; x < s->GetWidth(); ++x) row[x] = pixel(x, y);
  }
  s->Unlock();
}

void FrameRendererTest::SolidTexture(int32_t slot, int32_t w, int32_t h, uint32_t argb) {
  CDD9Texture* tex = App().GetTexture(slot);
  ASSERT_NE(tex, nullptr);
  // Asks for an alpha texture only when the device reports an alpha format.
  ASSERT_TRUE(tex->Create(&D3D(), w, h, D3D().GetAlphaTextureFormat() != plat::kFmtUnknown, false, plat::kFmtUnknown));
  const std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, argb);
  // The texture may be split into tiles, and each tile loads its own rectangle of the one pixel
  // buffer.
  for (const TextureTile& t : tex->GetTiles()) {
    PictureRegion region{w, h, pixels.data(), t.rect.left, t.rect.top, t.rect.Width(), t.rect.Height()};
    ASSERT_TRUE(_TextureLoad(&D3D(), t.colour, t.alpha, region));
  }
}

int32_t FrameRendererTest::ImageSprite(int32_t bank, int32_t texture, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t index = App().AllocSprite(bank, 0);
  // EXPECT rather than ASSERT, so a failed allocation still returns its negative index to the
  // caller.
  EXPECT_GE(index, 0);
  const SpriteRect source{0, 0, w, h};
  App().Scene().sprite_banks.SetSpriteImage(bank, index, texture, x, y, &source);
  return index;
}

void FrameRendererTest::ClearBackBuffer(uint32_t argb) {
  // The device's clear takes 0x00BBGGRR.
  const uint32_t colorref = (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16;
  ASSERT_TRUE(D3D().Clear(colorref, nullptr, 0));
}

Image FrameRendererTest::RenderTarget() {
  plat::Surface* target = nullptr;
  EXPECT_EQ(D3D().GetDevice()->GetRenderTarget(0, &target), plat::kGfxOk);
  // An empty image makes the size check in ExpectImage fail instead of crashing.
  if (target == nullptr) return {};
  Image pixels = testing_support::ReadPixels(target);
  target->Release();
  return pixels;
}

void ExpectImage(const Image& actual, const Image& expected, int tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  int mismatches = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    bool same = true;
    // Only the blue, green and red bytes are compared; alpha never counts.
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = static_cast<int>(actual[i] >> shift & 0xFF), e = static_cast<int>(expected[i] >> shift & 0xFF);
      if (std::abs(a - e) > tolerance) same = false;
    }
    if (same) continue;
    // Every mismatch is counted, but only the first five are reported.
    if (++mismatches <= 5) {
      ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << "): " << std::hex << (actual[i] & 0xFFFFFF)
                    << " expected " << (expected[i] & 0xFFFFFF);
    }
  }
  EXPECT_EQ(mismatches, 0) << "pixels that differ";
}

void FillRect(Image* image, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb) {
  // Right and bottom are exclusive, and the rectangle is clipped to the screen.
  for (int32_t y = std::max(top, 0); y < std::min(bottom, kHeight); ++y)
    for (int32_t x = std::max(left, 0); x < std::min(right, kWidth); ++x)
      (*image)[static_cast<size_t>(y) * kWidth + x] = argb;
}

// The full-screen expected image built from Pattern(x, y).
Image PatternImage() {
  Image image(static_cast<size_t>(kWidth) * kHeight);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) image[static_cast<size_t>(y) * kWidth + x] = Pattern(x, y);
  return image;
}

}  // namespace frame_test
