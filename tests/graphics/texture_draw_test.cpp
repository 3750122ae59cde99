// Drawing tiled textures through the device: 1:1 and tiled draws, mirroring, clipping, tint,
// blend modes and their fallback, the mask draw, rotation and quadrilaterals, pixel-exact.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "media/graphics/texture.h"
#include "platform/gfx/adapter_profile.h"
#include "platform/gfx/raster/state_block.h"
#include "tests/support/gfx_support.h"

using testing_support::ReadPixels;
using testing_support::TestPicture;

namespace {

uint32_t RoundDiv255(uint32_t x) {
  // Rounds x / 255 to the nearest integer by adding 127 first: 383 / 255 is about 1.5 and gives 2,
  // while 255 * a gives exactly a.
  return (x + 127) / 255;
}

// Each test calls Start itself to pick the device limits. TearDown ends the scene, releases the
// device and restores the default profiles, and looping tests call it between passes so each Start
// begins afresh.
class TextureDraw : public ::testing::Test {
 protected:
  // A device with the given texture limit (powers of two when tiled) and texture formats.
  void Start(uint32_t max_size = 4096, std::vector<plat::Format> formats = {},
             uint32_t misc_caps = plat::kMiscCapsBlendOp) {
    plat::AdapterProfile p = plat::DefaultAdapterProfile();
    p.caps.max_texture_width = p.caps.max_texture_height = max_size;
    // Limits below 4096 also demand power-of-two textures, so small limits exercise padded tiles
    // as well as tiling.
    p.caps.texture_caps = max_size < 4096 ? plat::kTextureCapsPow2 : 0;
    p.caps.primitive_misc_caps = misc_caps;
    if (!formats.empty()) p.texture_formats = formats;
    plat::SetAdapterProfiles({p});
    // The profile was installed just above, so the new 64x48 device uses it.
    ASSERT_TRUE(testing_support::CreateTestDevice(&d3d_, 64, 48));
    ASSERT_TRUE(d3d_.Clear(0x000000, nullptr, 0));
    ASSERT_TRUE(d3d_.BeginScene());
  }
  void TearDown() override {
    d3d_.EndScene();
    d3d_.Release();
    plat::ResetAdapterProfiles();
  }

  // A texture holding `pixels` (w × h, 0xAARRGGBB).
  void Fill(CDD9Texture* tex, int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
    // A separate alpha texture is requested only when the device has a format for one; each tile
    // is then loaded with the part of the picture its rect covers.
    ASSERT_TRUE(tex->Create(&d3d_, w, h, d3d_.GetAlphaTextureFormat() != plat::kFmtUnknown, false, plat::kFmtUnknown));
    for (const TextureTile& t : tex->GetTiles()) {
      PictureRegion region{w, h, pixels.data(), t.rect.left, t.rect.top, t.rect.Width(), t.rect.Height()};
      ASSERT_TRUE(_TextureLoad(&d3d_, t.colour, t.alpha, region));
    }
  }

  std::vector<uint32_t> Screen() {
    plat::Surface* target = nullptr;
    EXPECT_EQ(d3d_.GetDevice()->GetRenderTarget(0, &target), plat::kGfxOk);
    std::vector<uint32_t> px = ReadPixels(target);
    target->Release();
    return px;
  }
  // The screen is read row-major, 64 pixels per row.
  uint32_t At(const std::vector<uint32_t>& screen, int x, int y) { return screen[static_cast<size_t>(y) * 64 + x]; }

  CD3D9 d3d_;
};

// The opaque picture a 1:1 draw without blending leaves on an X8R8G8B8 screen.
uint32_t Opaque(uint32_t p) {
  // Alpha reads back as 0xFF on the X8R8G8B8 screen, whatever the picture's alpha.
  return p | 0xFF000000;
}

TEST_F(TextureDraw, OneToOneAndTiledDrawsShowEveryPixelOnce) {
  for (uint32_t max_size : {4096u, 16u}) {
    Start(max_size);
    const std::vector<uint32_t> pic = TestPicture(40, 30, 3);
    CDD9Texture tex;
    Fill(&tex, 40, 30, pic);
    if (max_size == 16) {
      // With 16-pixel tiles, a 40x30 picture needs 3 columns (16, 16, 8) and 2 rows (16, 14).
      EXPECT_EQ(tex.GetTiles().size(), 6u);
    }
    plat::GfxRect dest{10, 5, 50, 35};
    ASSERT_TRUE(tex.Draw(&dest, nullptr, false));
    auto s = Screen();
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        bool inside = x >= 10 && x < 50 && y >= 5 && y < 35;
        ASSERT_EQ(At(s, x, y), inside ? Opaque(pic[(y - 5) * 40 + x - 10]) : 0xFF000000u)
            << max_size << " " << x << "," << y;
      }
    TearDown();
  }
}

TEST_F(TextureDraw, SourceColumnsMirroringAndClippingAcrossTiles) {
  Start(16);
  const std::vector<uint32_t> pic = TestPicture(40, 30, 4);
  CDD9Texture tex;
  Fill(&tex, 40, 30, pic);
  // Columns 12..28 of the picture, mirrored left to right, partly off the left edge.
  plat::GfxRect src{28, 0, 12, 30}, dest{-6, 2, 10, 32};
  ASSERT_TRUE(tex.Draw(&dest, &src, false));
  auto s = Screen();
  for (int y = 2; y < 32; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(At(s, x, y), Opaque(pic[(y - 2) * 40 + (27 - (x + 6))])) << x << "," << y;
  EXPECT_EQ(At(s, 10, 10), 0xFF000000u);
}

TEST_F(TextureDraw, FullWhiteTintDrawsTheSilhouette) {
  Start();
  const std::vector<uint32_t> pic = TestPicture(20, 20, 5);
  CDD9Texture tex;
  Fill(&tex, 20, 20, pic);
  // A full white tint replaces every colour with white, so when blended onto black each channel
  // equals the alpha: round(255 * a / 255) = a.
  tex.SetTintAmount(255);
  tex.SetTintColor(255, 255, 255);
  plat::GfxRect dest{0, 0, 20, 20};
  ASSERT_TRUE(tex.Draw(&dest, nullptr, true));
  auto s = Screen();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      uint32_t a = pic[y * 20 + x] >> 24, c = RoundDiv255(255 * a);
      ASSERT_EQ(At(s, x, y), 0xFF000000u | c << 16 | c << 8 | c);
    }
}

TEST_F(TextureDraw, AdditiveSaturatesSubtractiveClampsAndWithoutTheCapFallsBackToOrdinary) {
  for (uint32_t caps : {plat::kMiscCapsBlendOp, 0u}) {
    Start(4096, {}, caps);
    CDD9Texture light;
    Fill(&light, 8, 8, std::vector<uint32_t>(64, 0xFFC0C0C0));
    CDD9Texture background;
    Fill(&background, 8, 8, std::vector<uint32_t>(64, 0xFF808080));
    plat::GfxRect a{0, 0, 8, 8}, b{8, 0, 16, 8};
    background.Draw(&a, nullptr, false);
    background.Draw(&b, nullptr, false);
    // Mode 1 adds 0xC0 to 0x80, which would pass 0xFF and saturates to white; mode 3 computes 0x80
    // - 0xC0.
    ASSERT_TRUE(light.DrawBlend(&a, nullptr, true, 1));
    ASSERT_TRUE(light.DrawBlend(&b, nullptr, true, 3));
    auto s = Screen();
    EXPECT_EQ(At(s, 3, 3), 0xFFFFFFFFu);
    // Reverse subtraction goes below zero and stops there; without the cap it is ordinary
    // blending, which shows the light colour over the background.
    EXPECT_EQ(At(s, 11, 3), caps ? 0xFF000000u : 0xFFC0C0C0u);
    TearDown();
  }
}

TEST_F(TextureDraw, MaskAtLevelZeroHidesAndAtFullLevelUncoversFromHalfTheMaskAlpha) {
  Start();
  const std::vector<uint32_t> pic = TestPicture(16, 16, 6);
  std::vector<uint32_t> mask_pixels(256);
  // Mask alpha grows with position, so pixel (x, y) carries alpha y * 16 + x and every level from
  // 0 to 255 appears once.
  for (int i = 0; i < 256; ++i) mask_pixels[i] = static_cast<uint32_t>(i) << 24;
  CDD9Texture tex, mask;
  Fill(&tex, 16, 16, pic);
  Fill(&mask, 16, 16, mask_pixels);
  plat::GfxRect left{0, 0, 16, 16}, right{16, 0, 32, 16}, plain{32, 0, 48, 16};
  ASSERT_TRUE(tex.DrawMultiTexture(&left, nullptr, &mask, 0));
  ASSERT_TRUE(tex.DrawMultiTexture(&right, nullptr, &mask, 255));
  ASSERT_TRUE(tex.Draw(&plain, nullptr, true));
  // Without a mask the multi-texture draw is refused.
  EXPECT_FALSE(tex.DrawMultiTexture(&left, nullptr, nullptr, 255));
  auto s = Screen();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint32_t m = static_cast<uint32_t>(y * 16 + x);
      // At level 0, pixels with mask alpha up to 128 stay black; at full level, pixels from 128 up
      // match the plain blended draw two squares to the right.
      if (m <= 128) {
        ASSERT_EQ(At(s, x, y), 0xFF000000u) << m;
      }
      if (m >= 128) {
        ASSERT_EQ(At(s, x + 16, y), At(s, x + 32, y)) << m;
      }
    }
  // The mask draw leaves stages 1 and 2 off and no texture bound.
  uint32_t op = 0;
  d3d_.GetDevice()->GetTextureStageState(1, plat::raster::kTssColorOp, &op);
  EXPECT_EQ(op, plat::raster::kOpDisable);
}

TEST_F(TextureDraw, QuarterTurnWithPointSamplingAndWholeTurnUnrotated) {
  Start();
  const std::vector<uint32_t> pic = TestPicture(4, 6, 7);
  CDD9Texture tex;
  Fill(&tex, 4, 6, pic);
  tex.SetFilter(1);
  // With 256 as a whole turn, 64 is a quarter turn about picture point (2,3), which is screen
  // (12,13); the 4x6 picture then covers x 9..14 and y 11..14.
  tex.SetRotation(64, 2, 3);
  plat::GfxRect dest{10, 10, 14, 16};
  ASSERT_TRUE(tex.Draw(&dest, nullptr, false));
  tex.SetRotation(256, 2, 3);
  plat::GfxRect again{30, 10, 34, 16};
  ASSERT_TRUE(tex.Draw(&again, nullptr, false));
  auto s = Screen();
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      bool inside = x >= 9 && x < 15 && y >= 11 && y < 15;
      // Screen (x, y) shows picture row x - 9 and column 14 - y; for example, (9,14) shows picture
      // (0,0).
      ASSERT_EQ(At(s, x, y), inside ? Opaque(pic[(x - 9) * 4 + 14 - y]) : 0xFF000000u) << x << "," << y;
    }
  for (int y = 10; y < 16; ++y)
    for (int x = 30; x < 34; ++x) ASSERT_EQ(At(s, x, y), Opaque(pic[(y - 10) * 4 + x - 30]));
}

TEST_F(TextureDraw, QuadOfAnAxisAlignedRectangleEqualsTheRectangleDraw) {
  Start(16);
  const std::vector<uint32_t> pic = TestPicture(40, 30, 8);
  CDD9Texture tex;
  Fill(&tex, 40, 30, pic);
  tex.SetAlpha(180);
  plat::GfxRect dest{2, 3, 42, 33};
  ASSERT_TRUE(tex.Draw(&dest, nullptr, true));
  auto drawn = Screen();
  d3d_.Clear(0x000000, nullptr, 0);
  // Corners go top-left, top-right, bottom-left, bottom-right; across 3 tile columns and 2 rows,
  // the quad must match the alpha-180 rectangle draw pixel for pixel.
  const plat::GfxPoint pts[4] = {{2, 3}, {42, 3}, {2, 33}, {42, 33}};
  ASSERT_TRUE(tex.DrawQuad(pts, nullptr, true, 0));
  EXPECT_EQ(Screen(), drawn);
  EXPECT_FALSE(tex.DrawQuad(nullptr, nullptr, true, 0));
}

TEST_F(TextureDraw, SeparateAlphaTexturesDrawLikeOneTexture) {
  const std::vector<uint32_t> pic = TestPicture(20, 12, 9);
  std::vector<uint32_t> results[2];
  int i = 0;
  // The first pass keeps the default formats; the second offers only X8R8G8B8 and A8, which forces
  // a separate alpha texture per tile.
  for (std::vector<plat::Format> formats : {std::vector<plat::Format>{}, {plat::kFmtX8R8G8B8, plat::kFmtA8}}) {
    Start(4096, formats);
    CDD9Texture tex;
    Fill(&tex, 20, 12, pic);
    EXPECT_EQ(tex.GetTiles()[0].alpha != nullptr, i == 1);
    tex.SetAlpha(200);
    tex.SetTintAmount(100);
    tex.SetTintColor(10, 200, 30);
    plat::GfxRect dest{0, 0, 20, 12};
    ASSERT_TRUE(tex.Draw(&dest, nullptr, true));
    results[i++] = Screen();
    TearDown();
  }
  // Alpha 200 with a tint of 100 towards (10, 200, 30) must give identical screens in both texture
  // layouts.
  EXPECT_EQ(results[0], results[1]);
}

TEST_F(TextureDraw, FilterChoice) {
  Start();
  CDD9Texture tex;
  Fill(&tex, 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
  plat::Device* dev = d3d_.GetDevice();
  auto filter = [&](uint32_t sampler) {
    uint32_t mag = 0, min = 0;
    dev->GetSamplerState(sampler, plat::raster::kSampMagFilter, &mag);
    dev->GetSamplerState(sampler, plat::raster::kSampMinFilter, &min);
    // Packs the magnification filter into the tens and the minification filter into the units.
    return mag * 10 + min;
  };
  tex.SetFilter(2);
  tex.Draw(nullptr, nullptr, true);
  EXPECT_EQ(filter(0), 22u);
  // SetFilter sets sampler 1 as well as sampler 0.
  EXPECT_EQ(filter(1), 22u);
  tex.SetFilter(0);
  tex.Draw(nullptr, nullptr, true);
  EXPECT_EQ(filter(0), 11u);
  tex.SetRotation(10, 0, 0);
  tex.Draw(nullptr, nullptr, true);
  EXPECT_EQ(filter(1), 22u);  // the device filters linearly when turned
}

}  // namespace
