// Texture stages: tint, separate alpha textures, the mask seen through a level, diffuse shading,
// linear filtering, vertex layouts and refused states.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/raster/raster_fixture.h"

namespace {

using namespace raster_test;

// Stage 0 of a tinted draw without alpha texture.
RenderState TintState(const PixelBuffer& tex, uint32_t amount, int mode = -1) {
  // Only the colour changes: diffuse and texture are weighted by the factor alpha; alpha stays
  // texture alpha × diffuse alpha with the blend chosen by mode.
  RenderState rs = TextureState(tex, mode);
  rs.stages[0].color_op = kOpBlendFactorAlpha;
  rs.stages[0].color_arg1 = kArgDiffuse;
  rs.stages[0].color_arg2 = kArgTexture;
  // The tint amount goes into the factor's top byte; its colour bytes are white.
  rs.texture_factor = (amount & 0xFF) << 24 | 0xFFFFFF;
  return rs;
}

TEST(TextureStages, FullWhiteTintGivesAWhiteSilhouetteAndNoTintKeepsThePicture) {
  std::mt19937 rng(21);
  Image tex(12, 9, kFormatA8R8G8B8);
  tex.Randomize(rng);
  Image white(12, 9, kFormatA8R8G8B8), plain(12, 9, kFormatA8R8G8B8), half(12, 9, kFormatA8R8G8B8);
  // All weight on white diffuse: colour 0xFFFFFF, alpha the texture's since diffuse alpha is 0xFF
  // and nothing is blended.
  Draw(white, TintState(tex.view(), 255), Quad(0, 0, 12, 9, 0, 0, 1, 1, 0xFFFFFFFF));
  // All weight on the texture: the green diffuse colour has no effect.
  Draw(plain, TintState(tex.view(), 0), Quad(0, 0, 12, 9, 0, 0, 1, 1, 0xFF00FF00));
  Draw(half, TintState(tex.view(), 128), Quad(0, 0, 12, 9, 0, 0, 1, 1, 0xFFFF0000));
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 12; ++x) {
      uint32_t t = tex.Get(x, y);
      ASSERT_EQ(white.Get(x, y), (t & 0xFF000000) | 0xFFFFFF);
      ASSERT_EQ(plain.Get(x, y), t);
      // Weight 128 on red diffuse and 255 − 128 = 127 on the texture; green has only the texture
      // term since diffuse green is 0. Blue and alpha are not compared.
      uint32_t red = RoundDiv255(255 * 128 + ((t >> 16) & 0xFF) * 127);
      uint32_t green = RoundDiv255(((t >> 8) & 0xFF) * 127);
      ASSERT_EQ((half.Get(x, y) >> 8) & 0xFFFF, red << 8 | green);
    }
  }
}

TEST(TextureStages, SeparateAlphaTextureDrawsLikeOneTextureWithAlpha) {
  std::mt19937 rng(22);
  Image argb(10, 10, kFormatA8R8G8B8);
  argb.Randomize(rng);
  Image color(10, 10, kFormatX8R8G8B8), alpha(10, 10, kFormatA8);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      // The picture is split into an X8 colour texture and an A8 alpha texture holding the same
      // values.
      color.Set(x, y, argb.Get(x, y) & 0xFFFFFF);
      alpha.Set(x, y, argb.Get(x, y) >> 24);
    }
  for (uint32_t tint : {0u, 200u}) {
    RenderState two = TextureState(alpha.view(), 0);
    // Stage 0 multiplies diffuse alpha by the A8 texture; stage 1 takes colour from the colour
    // texture (tinted against the current colour when tint is set) and passes alpha on.
    two.stages[0] = {kOpSelectArg1, kArgDiffuse, kArgCurrent, kOpModulate, kArgDiffuse, kArgTexture};
    two.stages[1] = {kOpSelectArg1, kArgTexture, kArgCurrent, kOpSelectArg1, kArgCurrent, kArgCurrent};
    if (tint) two.stages[1] = {kOpBlendFactorAlpha, kArgCurrent, kArgTexture, kOpSelectArg1, kArgCurrent, kArgCurrent};
    two.texture_factor = tint << 24 | 0xFFFFFF;
    two.textures[1] = color.view();
    two.samplers[1] = two.samplers[0];
    RenderState one = tint ? TintState(argb.view(), tint, 0) : TextureState(argb.view(), 0);
    Image a(10, 10, kFormatX8R8G8B8, 0xFF336699), b = a;
    // Diffuse alpha 0xA0 makes both draws blend with the background, so alpha must match too.
    Draw(a, two, Quad(0, 0, 10, 10, 0, 0, 1, 1, 0xA0FFEEDD));
    Draw(b, one, Quad(0, 0, 10, 10, 0, 0, 1, 1, 0xA0FFEEDD));
    EXPECT_TRUE(a.SamePixels(b)) << "tint " << tint;
  }
}

// The picture seen through a mask: stage 0 the mask's alpha plus the level minus one half, stage
// 1 the picture's alpha times that.
Image DrawThroughMask(const Image& picture, const Image& mask, uint32_t level, const Image& background) {
  RenderState rs = TextureState(mask.view(), 0);
  // AddSigned here adds the level and mask alpha and subtracts 128, floored at 0 and capped at
  // 255.
  rs.stages[0] = {kOpSelectArg1, kArgDiffuse, kArgCurrent, kOpAddSigned, kArgTFactor, kArgTexture};
  rs.stages[1] = {kOpSelectArg1, kArgTexture, kArgCurrent, kOpModulate, kArgTexture, kArgCurrent};
  rs.stages[2] = {};
  rs.textures[1] = picture.view();
  rs.samplers[1] = rs.samplers[0];
  rs.texture_factor = level << 24 | 0xFFFFFF;
  // A 1:1 quad over the picture; the mask is sampled with the same 0..1 coordinates.
  auto q = Quad(0, 0, static_cast<float>(picture.width()), static_cast<float>(picture.height()));
  Image out = background;
  Draw(out, rs, q);
  return out;
}

TEST(TextureStages, MaskAtLevelZeroAndFullLevel) {
  std::mt19937 rng(23);
  Image picture(16, 8, kFormatA8R8G8B8), mask(16, 8, kFormatA8R8G8B8), background(16, 8, kFormatX8R8G8B8);
  picture.Randomize(rng);
  background.Randomize(rng);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) mask.Set(x, y, static_cast<uint32_t>((x * 16 + y * 2) & 0xFF) << 24 | 0x123456);
  Image plain = background;
  Draw(plain, TextureState(picture.view(), 0), Quad(0, 0, 16, 8));
  Image level0 = DrawThroughMask(picture, mask, 0, background);
  Image level255 = DrawThroughMask(picture, mask, 255, background);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      uint32_t m = mask.Get(x, y) >> 24;
      // Level 0: only mask alphas above one half let anything through.
      if (m <= 128) {
        // Level 0 with mask alpha 128 or less gives 0 alpha, so only the background remains; the
        // test expects its top byte to read 0xFF.
        ASSERT_EQ(level0.Get(x, y), background.Get(x, y) | 0xFF000000) << x << "," << y;
      }
      // Full level: mask alphas from one half on show the plain picture.
      if (m >= 128) {
        // Level 255 with mask alpha 128 or more gives 255 + m − 128, capped at 255, the same as
        // the plain draw.
        ASSERT_EQ(level255.Get(x, y), plain.Get(x, y)) << x << "," << y;
      }
    }
  }
  // In between, the covered share follows the mask: level 0 with mask 255 keeps 127/255 of alpha.
  Image full_mask(16, 8, kFormatA8R8G8B8, 0xFF000000), opaque(16, 8, kFormatA8R8G8B8, 0xFFFFFFFF);
  Image black(16, 8, kFormatX8R8G8B8, 0xFF000000);
  // 0 + 255 − 128 = 127 alpha over black gives 255·127/255 = 0x7F per channel.
  EXPECT_EQ(DrawThroughMask(opaque, full_mask, 0, black).Get(3, 3), 0xFF7F7F7Fu);
}

TEST(TextureStages, GouraudInterpolatesAndFlatTakesTheFirstVertex) {
  RenderState rs;
  // A default state with stage 0 selecting diffuse for both colour and alpha, no texture.
  rs.stages[0] = {kOpSelectArg1, kArgDiffuse, kArgCurrent, kOpSelectArg1, kArgDiffuse, kArgCurrent};
  auto q = Quad(0, 0, 256, 1);
  // Left vertices black, right vertices 0xFF00FF: blue and red ramp across, green stays 0.
  q[0].diffuse = q[2].diffuse = 0xFF000000;
  q[1].diffuse = q[3].diffuse = 0xFFFF00FF;
  Image g(256, 1, kFormatA8R8G8B8);
  Draw(g, rs, q);
  for (int x = 0; x < 256; ++x) {
    double want = (x + 0.0) * 255.0 / 256.0;  // centre of pixel x lies at x + 0.5 of 256
    ASSERT_NEAR(static_cast<double>(g.Get(x, 0) & 0xFF), want, 1.0) << x;
    ASSERT_EQ(g.Get(x, 0) & 0xFF00, 0u);
  }
  // Flat shading takes vertex 0, which is black, for the whole quad.
  rs.shade = kShadeFlat;
  Image f(256, 1, kFormatA8R8G8B8);
  Draw(f, rs, q);
  EXPECT_EQ(f.Get(10, 0), 0xFF000000u);
}

TEST(TextureStages, LinearFilteringBlendsNeighboursAndIsExactAtTexelCentres) {
  std::mt19937 rng(24);
  Image tex(8, 8, kFormatA8R8G8B8);
  tex.Randomize(rng);
  RenderState linear = TextureState(tex.view(), -1);
  linear.samplers[0].mag_filter = linear.samplers[0].min_filter = kFilterLinear;
  Image a(8, 8, kFormatA8R8G8B8);
  // A 1:1 quad puts each pixel centre on a texel centre, so linear weights fall entirely on one
  // texel.
  Draw(a, linear, Quad(0, 0, 8, 8));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(a.Get(x, y), tex.Get(x, y));
  // Black to white over two texels, stretched over 16 pixels: a ramp.
  Image ramp(2, 1, kFormatA8R8G8B8);
  ramp.Set(0, 0, 0xFF000000);
  ramp.Set(1, 0, 0xFFFFFFFF);
  linear.textures[0] = ramp.view();
  Image b(16, 1, kFormatA8R8G8B8);
  Draw(b, linear, Quad(0, 0, 16, 1));
  for (int x = 0; x < 16; ++x) {
    // u is in texels minus half a texel; TextureState clamps, so u is limited to 0..1: x = 0 gives
    // 0, x = 8 gives 0.5625 and about 143.
    double u = (x + 0.5) / 16.0 * 2 - 0.5;
    double want = std::clamp(u, 0.0, 1.0) * 255;
    EXPECT_NEAR(static_cast<double>(b.Get(x, 0) & 0xFF), want, 1.5) << x;
  }
}

TEST(TextureStages, LinearFilteringWeighsEachChannelByTheFourNeighbours) {
  // A random picture enlarged by 7/3 with wrap addressing, against the weighting rule computed one
  // channel at a time.
  std::mt19937 rng(25);
  Image tex(6, 5, kFormatA8R8G8B8);
  tex.Randomize(rng);
  RenderState rs = TextureState(tex.view(), -1);
  rs.samplers[0] = {kFilterLinear, kFilterLinear, kAddressWrap, kAddressWrap};
  Image out(14, 11, kFormatA8R8G8B8);
  // u ends at 14/6·3/7 = 1 and v at 11/5·3/7 = 33/35, so each pixel steps 3/7 texel on both axes.
  Draw(out, rs, Quad(0, 0, 14, 11, 0, 0, 14.0f / 6 * 3 / 7, 11.0f / 5 * 3 / 7));
  auto wrap = [](int i, int n) { return ((i % n) + n) % n; };
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 14; ++x) {
      // Texel coordinates of the pixel centre, minus half a texel, in 256ths.
      int s8 = static_cast<int>(std::lround(((x + 0.5) * 3 / 7 - 0.5) * 256));
      int t8 = static_cast<int>(std::lround(((y + 0.5) * 3 / 7 - 0.5) * 256));
      int i0 = s8 >> 8, j0 = t8 >> 8, fx = s8 & 255, fy = t8 & 255;
      uint32_t want = 0;
      for (int sh = 0; sh < 32; sh += 8) {
        auto c = [&](int i, int j) { return static_cast<int>((tex.Get(wrap(i, 6), wrap(j, 5)) >> sh) & 0xFF); };
        // The weights multiply to a total of 256·256 = 65536; adding 32768 before the shift by 16
        // rounds to nearest.
        int v = (c(i0, j0) * (256 - fx) + c(i0 + 1, j0) * fx) * (256 - fy) +
                (c(i0, j0 + 1) * (256 - fx) + c(i0 + 1, j0 + 1) * fx) * fy;
        want |= static_cast<uint32_t>((v + 32768) >> 16) << sh;
      }
      ASSERT_EQ(out.Get(x, y), want) << x << "," << y;
    }
  }
}

TEST(TextureStages, SmallTargetsBlendInEightBitsAndStoreTheirOwnFormat) {
  Image tex(2, 2, kFormatA8R8G8B8, 0x80FFFFFF);
  // Fill 0xF000: alpha nibble 0xF, colour 0.
  Image a4(2, 2, kFormatA4R4G4B4, 0xF000);
  Draw(a4, TextureState(tex.view(), 0), Quad(0, 0, 2, 2));
  // 255·128/255 = 128 per colour -> 0x8; alpha (128·128 + 255·127)/255 = 191 -> 0xB.
  EXPECT_EQ(a4.Get(1, 1), 0xB888u);
  Image a8(2, 2, kFormatA8, 0x10);
  Draw(a8, TextureState(tex.view(), 1), Quad(0, 0, 2, 2));
  EXPECT_EQ(a8.Get(0, 0), 0x10u + 64u);  // 128·128/255 = 64 added
}

TEST(VertexLayouts, TwoAndThreeCoordinateSetsDecode) {
  EXPECT_EQ(VertexStride(0x2C4), 40);
  EXPECT_EQ(VertexStride(0x3C4), 48);
  EXPECT_EQ(VertexStride(0x144), 28);
  EXPECT_EQ(VertexStride(0x002), 0);  // untransformed positions are not drawn here
  EXPECT_EQ(VertexStride(0x4C4), 0);
  struct Raw {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float uv[3][2];
  } raw[2] = {{1, 2, 1, 1, 0x80102030, 0x80FFFFFF, {{0.25f, 0.5f}, {0.75f, 1}, {2, 3}}},
              {5, 6, 1, 1, 0xFF000000, 0, {{1, 0}, {0, 1}, {4, 5}}}};
  Vertex v[2];
  // Three coordinate pairs give the 48-byte Raw record.
  ASSERT_TRUE(DecodeVertices(0x3C4, raw, sizeof(Raw), 2, v));
  EXPECT_EQ(v[0].diffuse, 0x80102030u);
  EXPECT_EQ(v[0].specular, 0x80FFFFFFu);
  EXPECT_EQ(v[0].uv[1][0], 0.75f);
  EXPECT_EQ(v[1].uv[2][1], 5.0f);
  EXPECT_EQ(v[1].x, 5.0f);
  Vertex w;
  // Reading 48-byte records as the two-pair layout; the third pair, absent from that layout, comes
  // out 0.
  ASSERT_TRUE(DecodeVertices(0x2C4, raw, sizeof(Raw), 1, &w));
  EXPECT_EQ(w.uv[2][0], 0.0f);
  // 40 bytes is shorter than the 48 the three-pair layout needs, so decoding is refused.
  EXPECT_FALSE(DecodeVertices(0x3C4, raw, 40, 1, &w));  // stride shorter than the layout
}

TEST(RefusedStates, UnsupportedValuesAndViewsAreInvalidCalls) {
  Image tex(2, 2, kFormatA8R8G8B8), target(4, 4, kFormatX8R8G8B8);
  auto q = Quad(0, 0, 4, 4);
  RenderState ok = TextureState(tex.view(), 0);
  EXPECT_EQ(Draw(target, ok, q), DrawResult::kOk);
  auto refuse = [&](auto change) {
    RenderState rs = ok;
    change(rs);
    return Draw(target, rs, q) == DrawResult::kInvalidCall;
  };
  EXPECT_TRUE(refuse([](RenderState& rs) { rs.stages[0].color_op = 5; }));       // MODULATE2X
  EXPECT_TRUE(refuse([](RenderState& rs) { rs.stages[0].alpha_arg2 = 0x10; }));  // complement modifier
  EXPECT_TRUE(refuse([](RenderState& rs) { rs.samplers[0].address_u = 2; }));    // mirror
  EXPECT_TRUE(refuse([](RenderState& rs) { rs.samplers[0].min_filter = 3; }));
  EXPECT_TRUE(refuse([](RenderState& rs) { rs.dest_blend = 7; }));  // DESTALPHA
  EXPECT_TRUE(refuse([](RenderState& rs) { rs.blend_op = 4; }));    // MIN
  EXPECT_TRUE(refuse([](RenderState& rs) { rs.textures[0].format = 23; }));
  // Pitch 4 is shorter than a 2-texel row of 4-byte texels (8 bytes).
  EXPECT_TRUE(refuse([](RenderState& rs) { rs.textures[0].pitch = 4; }));
  PixelBuffer bad = target.view();
  bad.format = 20;
  // An unsupported target format, then null vertices, are refused.
  EXPECT_EQ(DrawTriangleStrip(bad, ok, q.data(), 4), DrawResult::kInvalidCall);
  EXPECT_EQ(DrawTriangleStrip(target.view(), ok, nullptr, 4), DrawResult::kInvalidCall);
  // Two vertices form no triangle; this is accepted as a draw of nothing.
  EXPECT_EQ(DrawTriangleStrip(target.view(), ok, q.data(), 2), DrawResult::kOk);
  // Values after the first disabled stage do not matter.
  ok.stages[2].color_op = 77;
  EXPECT_EQ(Draw(target, ok, q), DrawResult::kOk);
}

}  // namespace
