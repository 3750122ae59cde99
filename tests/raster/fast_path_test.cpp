// The fast paths and the SIMD kernels against the general path and the portable kernels, on a
// table of random quads: every combination must give the same pixels.
#include <gtest/gtest.h>

#include <random>

#include "platform/gfx/raster/blend_kernels.h"
#include "tests/raster/raster_fixture.h"

namespace {

using namespace raster_test;

// One random draw: texture and target formats and sizes, the screen rectangle, texture
// coordinates, vertex colour, the mode handed to TextureState, sampler addressing and filter, and
// whether a tinting stage is added.
struct RandomQuad {
  uint32_t tex_format, target_format;
  int tex_w, tex_h;
  float x0, y0, x1, y1, u0, v0, u1, v1;
  uint32_t diffuse;
  int mode;
  uint32_t address, filter;
  bool tinted;
};

RandomQuad MakeCase(std::mt19937& rng) {
  // Picks one list entry uniformly, so an entry listed twice comes up twice as often.
  auto pick = [&](std::initializer_list<uint32_t> v) { return *(v.begin() + rng() % v.size()); };
  auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  RandomQuad c;
  c.tex_format = pick({kFormatA8R8G8B8, kFormatA8R8G8B8, kFormatX8R8G8B8, kFormatA4R4G4B4, kFormatA8});
  c.target_format = pick({kFormatX8R8G8B8, kFormatX8R8G8B8, kFormatA8R8G8B8, kFormatA4R4G4B4});
  c.tex_w = 1 + static_cast<int>(rng() % 70);
  c.tex_h = 1 + static_cast<int>(rng() % 50);
  bool one_to_one = rng() % 2 == 0;
  // x0 falls in -20 to 99 and y0 in -15 to 74, so some quads start beyond the left or top edge of
  // the 130 by 100 background.
  c.x0 = static_cast<float>(static_cast<int>(rng() % 120) - 20);
  c.y0 = static_cast<float>(static_cast<int>(rng() % 90) - 15);
  // A one-to-one quad is exactly texture-sized at an integer position; any other quad starts at a
  // fractional position and its width or height can be negative or near zero.
  if (one_to_one) {
    c.x1 = c.x0 + static_cast<float>(c.tex_w);
    c.y1 = c.y0 + static_cast<float>(c.tex_h);
  } else {
    c.x0 += real(0, 1);
    c.y0 += real(0, 1);
    c.x1 = c.x0 + real(-30, 130);
    c.y1 = c.y0 + real(-30, 90);
  }
  c.u0 = 0, c.v0 = 0, c.u1 = 1, c.v1 = 1;
  // One quad in three gets coordinates in -0.5 to 1.5, outside 0 to 1, so clamp and wrap
  // addressing both matter.
  if (rng() % 3 == 0) {
    c.u0 = real(-0.5f, 1.5f), c.u1 = real(-0.5f, 1.5f), c.v0 = real(-0.5f, 1.5f), c.v1 = real(-0.5f, 1.5f);
  }
  if (rng() % 4 == 0) std::swap(c.u0, c.u1);  // mirrored
  c.diffuse = static_cast<uint32_t>(rng());
  if (rng() % 3 == 0) c.diffuse |= 0xFF000000;
  // Mode ranges over -1 to 3.
  c.mode = static_cast<int>(rng() % 5) - 1;
  c.address = pick({kAddressClamp, kAddressWrap});
  c.filter = rng() % 6 == 0 ? kFilterLinear : kFilterPoint;
  c.tinted = rng() % 8 == 0;
  return c;
}

// Sets the global fast-path and SIMD switches, draws onto a copy of the background so every render
// starts from the same pixels, then turns fast paths back on and selects AVX2 so later draws start
// from that state.
Image Render(const RandomQuad& c, const Image& tex, const Image& background, bool fast, SimdLevel simd) {
  SetFastPathsEnabled(fast);
  SetSimdLevel(simd);
  RenderState rs = TextureState(tex.view(), c.mode);
  rs.samplers[0].address_u = rs.samplers[0].address_v = c.address;
  rs.samplers[0].mag_filter = rs.samplers[0].min_filter = c.filter;
  rs.cull = kCullNone;
  if (c.tinted) {
    rs.stages[0].color_op = kOpBlendFactorAlpha;
    rs.stages[0].color_arg1 = kArgDiffuse;
    rs.stages[0].color_arg2 = kArgTexture;
    rs.texture_factor = 0x80FFFFFF;
  }
  Image out = background;
  Draw(out, rs, Quad(c.x0, c.y0, c.x1, c.y1, c.u0, c.v0, c.u1, c.v1, c.diffuse));
  SetFastPathsEnabled(true);
  SetSimdLevel(SimdLevel::kAvx2);
  return out;
}

TEST(FastPaths, RandomQuadsGiveTheSamePixelsOnEveryPath) {
  std::mt19937 rng(2024);
  for (int i = 0; i < 400; ++i) {
    RandomQuad c = MakeCase(rng);
    Image tex(c.tex_w, c.tex_h, c.tex_format);
    tex.Randomize(rng);
    Image background(130, 100, c.target_format);
    background.Randomize(rng);
    // The reference uses the general path with portable kernels; all six combinations, that one
    // included, must match it pixel for pixel.
    Image reference = Render(c, tex, background, false, SimdLevel::kNone);
    for (bool fast : {false, true}) {
      for (SimdLevel simd : {SimdLevel::kNone, SimdLevel::kSse2, SimdLevel::kAvx2}) {
        Image got = Render(c, tex, background, fast, simd);
        ASSERT_TRUE(got.SamePixels(reference))
            << "case " << i << " fast " << fast << " simd " << static_cast<int>(simd) << " quad " << c.x0 << "," << c.y0
            << " " << c.x1 << "," << c.y1 << " mode " << c.mode << " formats " << c.tex_format << "/"
            << c.target_format;
      }
    }
  }
  SKIP_LACKING_SIMD_LEVELS();
}

}  // namespace
