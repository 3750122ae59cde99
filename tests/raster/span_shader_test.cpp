// The span shaders of two whole-screen effects' stage set-ups (a picture's shape in one colour, a
// picture through a grey-level mask) against the general stages, on random turned and scaled
// quads: every path and kernel must give the same pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/gfx/raster/blend_kernels.h"
#include "tests/raster/raster_fixture.h"

namespace {

using namespace raster_test;

// A w x h quad turned by `angle` about (cx, cy), its texture coordinates spanning [u0, u1] x [v0, v1].
std::vector<Vertex> TurnedQuad(float cx, float cy, float w, float h, float angle, float u0, float v0, float u1,
                               float v1, uint32_t diffuse) {
  // Quad supplies z, rhw, diffuse, specular and every stage's coordinates in strip order
  // (top-left, top-right, bottom-left, bottom-right); its positions are then overwritten below.
  std::vector<Vertex> q = Quad(0, 0, 1, 1, u0, v0, u1, v1, diffuse);
  const float xs[4] = {-w / 2, w / 2, -w / 2, w / 2}, ys[4] = {-h / 2, -h / 2, h / 2, h / 2};
  for (int i = 0; i < 4; ++i) {
    // Each half-extent corner is rotated by the angle, moved to the centre and shifted by the same
    // half pixel Quad applies; at angle 0 with w = 10, corner 0 lands at x = cx − 5 − 0.5.
    q[i].x = cx + xs[i] * std::cos(angle) - ys[i] * std::sin(angle) - 0.5f;
    q[i].y = cy + xs[i] * std::sin(angle) + ys[i] * std::cos(angle) - 0.5f;
  }
  return q;
}

// Fast paths and SIMD level are global switches, so they are set just before the draw and put back
// to fast paths on and AVX2 afterwards; later cases and tests start from that setting.
Image RenderWith(const RenderState& rs, const std::vector<Vertex>& quad, const Image& background, bool fast,
                 SimdLevel simd) {
  SetFastPathsEnabled(fast);
  SetSimdLevel(simd);
  // The copy points its view at its own bytes (Image's copy constructor re-points bits), so the
  // draw leaves the shared background untouched for the next path.
  Image out = background;
  // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
  // returning void.
  EXPECT_EQ(Draw(out, rs, quad), DrawResult::kOk);
  SetFastPathsEnabled(true);
  SetSimdLevel(SimdLevel::kAvx2);
  return out;
}

void ExpectSameOnEveryPath(const RenderState& rs, const std::vector<Vertex>& quad, const Image& background, int i) {
  // The reference is the general stage pipeline with no SIMD kernels; each SIMD level with fast
  // paths on must then give identical pixels (padding bytes are not compared).
  const Image reference = RenderWith(rs, quad, background, false, SimdLevel::kNone);
  for (SimdLevel simd : {SimdLevel::kNone, SimdLevel::kSse2, SimdLevel::kAvx2}) {
    // A failing ASSERT returns from this helper only: the failure is recorded and the calling test
    // goes on to the next case.
    ASSERT_TRUE(RenderWith(rs, quad, background, true, simd).SamePixels(reference))
        << "case " << i << " simd " << static_cast<int>(simd);
  }
}

TEST(SpanShaders, AShapeInOneColourMatchesTheGeneralStages) {
  std::mt19937 rng(77);
  auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  for (int i = 0; i < 150; ++i) {
    // One texture in three is alpha-only, so the shape comes from alpha with no texture colour.
    const uint32_t format = rng() % 3 == 0 ? kFormatA8 : kFormatA8R8G8B8;
    Image tex(1 + static_cast<int>(rng() % 60), 1 + static_cast<int>(rng() % 60), format);
    tex.Randomize(rng);
    Image background(120, 90, kFormatX8R8G8B8);
    background.Randomize(rng);
    // The mode comes from rng() % 4, so it is 0 to 3 and blending is on in every case; -1 never
    // occurs.
    RenderState rs = TextureState(tex.view(), static_cast<int>(rng() % 4));
    // The colour is the diffuse one: selected, or blended in with the factor's whole weight.
    switch (rng() % 3) {
      // Diffuse is selected as the colour outright.
      case 0:
        rs.stages[0].color_op = kOpSelectArg1;
        rs.stages[0].color_arg1 = kArgDiffuse;
        break;
      // With factor alpha 0xFF the blend puts its whole weight on the first argument, which is
      // diffuse.
      case 1:
        rs.stages[0] = {kOpBlendFactorAlpha, kArgDiffuse, kArgTexture, kOpModulate, kArgDiffuse, kArgTexture};
        rs.texture_factor = 0xFFFFFFFF;
        break;
      // With factor alpha 0 the whole weight falls on the second argument, which is again diffuse.
      default:
        rs.stages[0] = {kOpBlendFactorAlpha, kArgTexture, kArgDiffuse, kOpModulate, kArgTexture, kArgDiffuse};
        rs.texture_factor = 0x00FFFFFF;
        break;
    }
    rs.samplers[0].address_u = rs.samplers[0].address_v = rng() % 2 ? kAddressClamp : kAddressWrap;
    // Linear filtering in two cases of three, point sampling in the rest.
    rs.samplers[0].mag_filter = rs.samplers[0].min_filter = rng() % 3 ? kFilterLinear : kFilterPoint;
    // Culling is off, so each case draws whichever way its corners wind.
    rs.cull = kCullNone;
    uint32_t diffuse = static_cast<uint32_t>(rng());
    // Half the cases use a fully opaque diffuse; the rest keep a random diffuse alpha.
    if (rng() % 2) diffuse |= 0xFF000000;
    // Centres within the 120 × 90 background and sizes up to 160 make many quads cross the
    // target's edges; coordinates running from below 0 to above 1 make the clamp and wrap choice
    // matter.
    const auto quad = TurnedQuad(real(20, 100), real(15, 75), real(5, 160), real(5, 160), real(-4, 4),
                                 real(-0.5f, 0.3f), real(-0.5f, 0.3f), real(0.7f, 1.5f), real(0.7f, 1.5f), diffuse);
    ExpectSameOnEveryPath(rs, quad, background, i);
  }
  // Placed after the loop: every case has already been compared, and the skip only marks the
  // result.
  SKIP_LACKING_SIMD_LEVELS();
}

TEST(SpanShaders, APictureThroughAMaskMatchesTheGeneralStages) {
  std::mt19937 rng(78);
  auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  for (int i = 0; i < 150; ++i) {
    const int w = 1 + static_cast<int>(rng() % 100), h = 1 + static_cast<int>(rng() % 80);
    // One picture in four has no alpha channel.
    Image picture(w, h, rng() % 4 == 0 ? kFormatX8R8G8B8 : kFormatA8R8G8B8);
    picture.Randomize(rng);
    // Each mask axis is either the picture's size or an independent 1 to 64, so the mask is often
    // scaled against the picture.
    Image mask(rng() % 2 ? w : 1 + static_cast<int>(rng() % 64), rng() % 2 ? h : 1 + static_cast<int>(rng() % 64),
               kFormatA8R8G8B8);
    mask.Randomize(rng);
    Image background(110, 90, kFormatX8R8G8B8);
    background.Randomize(rng);
    RenderState rs = TextureState(mask.view(), 0);
    // Stage 0 takes diffuse colour and adds factor alpha to mask alpha with the signed offset;
    // stage 1 takes the picture's colour and multiplies its alpha by that result.
    rs.stages[0] = {kOpSelectArg1, kArgDiffuse, kArgCurrent, kOpAddSigned, kArgTFactor, kArgTexture};
    rs.stages[1] = {kOpSelectArg1, kArgTexture, kArgCurrent, kOpModulate, kArgTexture, kArgCurrent};
    rs.stages[2] = {};
    rs.textures[1] = picture.view();
    rs.samplers[1] = rs.samplers[0];
    // The level is a random 0 to 255 in the factor's top byte, with white colour.
    rs.texture_factor = (rng() & 0xFF) << 24 | 0xFFFFFF;
    rs.cull = kCullNone;
    // Mostly the unscaled, unturned draw of a mask fade; some scaled or turned ones.
    const bool plain = rng() % 3 != 0;
    // The two corners take separate offsets of 0 to 19, so the width is w plus a difference in
    // −19..19; only equal offsets give a 1:1 draw. Turned quads always map the whole mask 0..1.
    const auto quad =
        plain ? Quad(static_cast<float>(rng() % 20), static_cast<float>(rng() % 20), static_cast<float>(rng() % 20 + w),
                     static_cast<float>(rng() % 20 + h))
              : TurnedQuad(real(20, 90), real(15, 75), real(5, 120), real(5, 120), real(-1, 1), 0, 0, 1, 1, 0xFFFFFFFF);
    ExpectSameOnEveryPath(rs, quad, background, i);
  }
  SKIP_LACKING_SIMD_LEVELS();
}

}  // namespace
