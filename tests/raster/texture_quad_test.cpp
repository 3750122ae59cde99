// Texture quads: 1:1 copies and blends, mirroring, scaling, addressing, clipping, coverage and
// culling, all pixel-exact.
#include <gtest/gtest.h>

#include <random>

#include "platform/gfx/raster/pixel_math.h"
#include "tests/raster/raster_fixture.h"

namespace {

using namespace raster_test;

TEST(TextureQuad, OneToOneCopyShowsEveryTexelOnceInEachFormat) {
  struct Case {
    uint32_t tex_format, target_format;
  };
  // Alpha-only and 4-bit textures are read; one pair writes a 16-bit target.
  const Case cases[] = {{kFormatA8R8G8B8, kFormatX8R8G8B8}, {kFormatX8R8G8B8, kFormatX8R8G8B8},
                        {kFormatA4R4G4B4, kFormatX8R8G8B8}, {kFormatA8, kFormatX8R8G8B8},
                        {kFormatA8R8G8B8, kFormatA8R8G8B8}, {kFormatA8R8G8B8, kFormatA4R4G4B4}};
  std::mt19937 rng(1);
  for (const Case& c : cases) {
    Image tex(37, 23, c.tex_format);
    tex.Randomize(rng);
    // Set stores only two bytes into an A4R4G4B4 target, so its untouched pixels read 0x5678;
    // hence the mask on the expected value.
    Image target(100, 60, c.target_format, 0x12345678);
    // Blending is off (-1), and the 37 × 23 quad matches the texture's size, so each pixel should
    // hold exactly one texel.
    ASSERT_EQ(Draw(target, TextureState(tex.view(), -1), Quad(10, 20, 47, 43)), DrawResult::kOk);
    for (int y = 0; y < target.height(); ++y) {
      for (int x = 0; x < target.width(); ++x) {
        bool inside = x >= 10 && x < 47 && y >= 20 && y < 43;
        uint32_t want = 0x12345678;
        if (c.target_format == kFormatA4R4G4B4) want &= 0xFFFF;
        if (inside) {
          uint8_t raw[4];
          uint32_t texel = tex.Get(x - 10, y - 20);
          std::memcpy(raw, &texel, 4);
          uint8_t out[4] = {};
          // The texel's bytes are loaded in the texture format and stored in the target format,
          // giving the converted value the draw must produce; out starts zeroed so narrower stores
          // leave high bytes at 0.
          StorePixel(c.target_format, out, 0, LoadPixel(c.tex_format, raw, 0));
          std::memcpy(&want, out, 4);
          want &= c.target_format == kFormatA4R4G4B4 ? 0xFFFFu : 0xFFFFFFFFu;
        }
        ASSERT_EQ(target.Get(x, y), want) << c.tex_format << "->" << c.target_format << " at " << x << "," << y;
      }
    }
  }
}

TEST(TextureQuad, BlendModesFollowTheRoundingRuleAndSaturate) {
  std::mt19937 rng(2);
  Image tex(16, 16, kFormatA8R8G8B8);
  tex.Randomize(rng);
  for (int mode = 0; mode <= 3; ++mode) {
    for (uint32_t opacity : {255u, 128u, 0u}) {
      Image target(16, 16, kFormatA8R8G8B8);
      target.Randomize(rng);
      Image before = target;
      // Only the diffuse alpha matters: TextureState takes colour from the texture alone.
      Draw(target, TextureState(tex.view(), mode), Quad(0, 0, 16, 16, 0, 0, 1, 1, opacity << 24 | 0x123456));
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          uint32_t s = tex.Get(x, y), d = before.Get(x, y);
          // Texture alpha scaled by diffuse opacity with rounding: 200 with opacity 128 gives
          // (25600 + 127) / 255 = 100.
          uint32_t a = RoundDiv255((s >> 24) * opacity);
          uint32_t want = 0;
          for (int sh = 0; sh < 32; sh += 8) {
            // The alpha byte uses the scaled alpha as its source value, so the destination alpha
            // is blended like a colour.
            int sc = sh == 24 ? static_cast<int>(a) : static_cast<int>((s >> sh) & 0xFF);
            int dc = static_cast<int>((d >> sh) & 0xFF);
            int v;
            if (mode == 0)
              v = static_cast<int>(RoundDiv255(sc * a + dc * (255 - a)));
            else {
              // The other modes first weight the source by alpha, then add with a cap at 255,
              // subtract source minus destination, or destination minus source, each floored at 0.
              int m = static_cast<int>(RoundDiv255(sc * a));
              v = mode == 1 ? std::min(255, dc + m) : mode == 2 ? std::max(0, m - dc) : std::max(0, dc - m);
            }
            want |= static_cast<uint32_t>(v) << sh;
          }
          ASSERT_EQ(target.Get(x, y), want) << "mode " << mode << " opacity " << opacity;
        }
      }
    }
  }
}

TEST(TextureQuad, AdditiveSaturatesAndSubtractiveStopsAtZero) {
  // Adding: 0x80 + 0xC0 = 0x140 caps at 0xFF in every channel.
  Image tex(4, 4, kFormatA8R8G8B8, 0xFFC0C0C0);
  Image add(4, 4, kFormatX8R8G8B8, 0xFF808080);
  Draw(add, TextureState(tex.view(), 1), Quad(0, 0, 4, 4));
  EXPECT_EQ(add.Get(2, 2), 0xFFFFFFFFu);
  Image rev(4, 4, kFormatX8R8G8B8, 0xFF204080);
  Draw(rev, TextureState(tex.view(), 3), Quad(0, 0, 4, 4));
  // Reverse subtraction: 0x20 − 0xC0, 0x40 − 0xC0 and 0x80 − 0xC0 all floor at 0; the test expects
  // 0xFF in the X8 target's top byte.
  EXPECT_EQ(rev.Get(1, 3), 0xFF000000u);
  Image sub(4, 4, kFormatX8R8G8B8, 0xFF204080);
  Draw(sub, TextureState(tex.view(), 2), Quad(0, 0, 4, 4));
  // Subtraction: 0xC0 minus 0x20, 0x40, 0x80 gives 0xA0, 0x80, 0x40.
  EXPECT_EQ(sub.Get(0, 0), 0xFFA08040u);
}

TEST(TextureQuad, SwappedCoordinatesMirrorAndDoubledSizeRepeatsTexels) {
  std::mt19937 rng(3);
  Image tex(9, 7, kFormatA8R8G8B8);
  tex.Randomize(rng);
  Image mirrored(9, 7, kFormatA8R8G8B8);
  // Coordinates run 1 to 0 on both axes, so pixel x samples texel 8 − x and row y samples 6 − y.
  Draw(mirrored, TextureState(tex.view(), -1), Quad(0, 0, 9, 7, 1, 1, 0, 0));
  Image doubled(18, 14, kFormatA8R8G8B8);
  // Twice the texture's size with coordinates 0..1: each texel covers a 2 × 2 block.
  Draw(doubled, TextureState(tex.view(), -1), Quad(0, 0, 18, 14));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(mirrored.Get(x, y), tex.Get(8 - x, 6 - y));
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 18; ++x) ASSERT_EQ(doubled.Get(x, y), tex.Get(x / 2, y / 2));
}

TEST(TextureQuad, WrapRepeatsAndClampStretchesTheEdges) {
  Image tex(4, 1, kFormatA8R8G8B8);
  // The low byte of each texel is its column, so the check reads which texel was sampled.
  for (int x = 0; x < 4; ++x) tex.Set(x, 0, 0xFF000000u + static_cast<uint32_t>(x));
  RenderState wrap = TextureState(tex.view(), -1);
  wrap.samplers[0].address_u = kAddressWrap;
  Image a(8, 1, kFormatA8R8G8B8);
  // u runs −1 to 1 over 8 pixels: pixel x samples texel x − 4 on a 4-texel scale, which wrap folds
  // to x mod 4.
  Draw(a, wrap, Quad(0, 0, 8, 1, -1, 0, 1, 1));
  Image b(8, 1, kFormatA8R8G8B8);
  // u runs −0.5 to 1.5: pixel x samples texel x − 2, clamped to 0..3, giving 0, 0, 0, 1, 2, 3, 3,
  // 3.
  Draw(b, TextureState(tex.view(), -1), Quad(0, 0, 8, 1, -0.5f, 0, 1.5f, 1));
  const uint32_t wrapped[8] = {0, 1, 2, 3, 0, 1, 2, 3}, clamped[8] = {0, 0, 0, 1, 2, 3, 3, 3};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(a.Get(x, 0) & 0xFF, wrapped[x]) << x;
    EXPECT_EQ(b.Get(x, 0) & 0xFF, clamped[x]) << x;
  }
}

TEST(TextureQuad, ClipsToTheTargetForAnySize) {
  std::mt19937 rng(4);
  Image tex(50, 40, kFormatA8R8G8B8);
  tex.Randomize(rng);
  // Partly outside on every side: the visible part matches the texture offset by the position.
  Image target(30, 20, kFormatA8R8G8B8, 0x01020304);
  // 50 × 40 quad, the texture's size, starting at (−7, −9): target (x, y) shows texel (x + 7, y +
  // 9).
  Draw(target, TextureState(tex.view(), -1), Quad(-7, -9, 43, 31));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(target.Get(x, y), tex.Get(x + 7, y + 9));
  // Far beyond any sensible size, with and without the fast path.
  for (bool fast : {true, false}) {
    SetFastPathsEnabled(fast);
    Image one(1, 1, kFormatA8R8G8B8, 0xFFABCDEF);
    Image big(64, 48, kFormatX8R8G8B8);
    // A one-texel texture makes every covered pixel the same value whatever the sampling, so only
    // clipping is tested.
    Draw(big, TextureState(one.view(), -1), Quad(-3e9f, -2e9f, 4e9f, 5e9f));
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(big.Get(x, y), 0xFFABCDEFu);
    // Wholly outside draws nothing.
    Image off(8, 8, kFormatX8R8G8B8, 0xFF000000);
    // The first quad lies wholly right of the 8-wide target; the second runs from −40 to −1e9,
    // entirely left of it.
    Draw(off, TextureState(one.view(), -1), Quad(20, 2, 40, 6));
    Draw(off, TextureState(one.view(), -1), Quad(-40, -40, -1e9f, -20));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(off.Get(x, y), 0xFF000000u);
  }
  SetFastPathsEnabled(true);
}

// Counts how often each pixel is drawn: additive blending of a 1/255 grey.
Image CoverageOf(const std::vector<std::vector<Vertex>>& strips, uint32_t cull = kCullNone, bool fast = true) {
  // A texel of 1 in every channel with alpha 0xFF adds exactly 1 per draw, so the low byte counts
  // draws up to 255.
  Image one(1, 1, kFormatA8R8G8B8, 0xFF010101);
  Image target(40, 30, kFormatA8R8G8B8, 0);
  RenderState rs = TextureState(one.view(), 1);
  rs.cull = cull;
  SetFastPathsEnabled(fast);
  for (const auto& s : strips) Draw(target, rs, s);
  SetFastPathsEnabled(true);
  return target;
}

TEST(Coverage, SharedEdgesAtFractionalPositionsAreDrawnExactlyOnce) {
  // A 4 × 3 grid of quads with cuts between pixel centres and exactly on them.
  const float xs[] = {2.25f, 9.5f, 17.0f, 25.73f, 33.5f}, ys[] = {1.5f, 8.0f, 14.37f, 27.5f};
  std::vector<std::vector<Vertex>> quads;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) quads.push_back(Quad(xs[i] + 0.5f, ys[j] + 0.5f, xs[i + 1] + 0.5f, ys[j + 1] + 0.5f));
  for (bool fast : {true, false}) {
    Image c = CoverageOf(quads, kCullNone, fast);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        // Pixel centres are integers; a centre on the left or top edge belongs to that quad.
        bool inside = x >= 2.25f && x < 33.5f && y >= 1.5f && y < 27.5f;
        // At x = 17 the centre lies on a shared edge, and only the quad to its right may draw it.
        ASSERT_EQ(c.Get(x, y) & 0xFF, inside ? 1u : 0u) << x << "," << y << (fast ? " fast" : " general");
      }
    }
  }
}

TEST(Coverage, LongStripOfSlantedTrianglesLeavesNoGapOrOverlap) {
  // A strip zig-zagging between two slanted rails: every pixel between them is drawn once.
  std::vector<Vertex> strip;
  // 13 points on each rail make 26 vertices and 24 triangles; the lower rail is offset 2.2 to the
  // right, so every edge is slanted.
  for (int i = 0; i <= 12; ++i) {
    for (int rail = 0; rail < 2; ++rail) {
      Vertex v;
      v.x = 1.3f + i * 3.1f + rail * 2.2f;
      v.y = rail == 0 ? 2.6f : 26.9f;
      strip.push_back(v);
    }
  }
  Image c = CoverageOf({strip});
  int drawn = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      uint32_t n = c.Get(x, y) & 0xFF;
      ASSERT_LE(n, 1u) << x << "," << y;
      drawn += static_cast<int>(n);
    }
  // Centres at y = 3 to 26 give 24 rows inside the rails, each about 37 pixels wide before
  // clipping, so more than 24·30 drawn pixels excludes large holes.
  EXPECT_GT(drawn, 24 * 30);
}

TEST(Coverage, CounterClockwiseQuadsAreCulledOnlyWhenAsked) {
  auto q = Quad(5, 5, 15, 15);
  std::swap(q[0], q[1]);  // top-right, top-left, bottom-right, bottom-left: counter-clockwise
  std::swap(q[2], q[3]);
  for (bool fast : {true, false}) {
    // A whole value of 0 means nothing was written at all; a drawn pixel counts 1 in its low byte.
    EXPECT_EQ(CoverageOf({q}, kCullCCW, fast).Get(10, 10), 0u);
    EXPECT_EQ(CoverageOf({q}, kCullNone, fast).Get(10, 10) & 0xFF, 1u);
    // The unswapped Quad's winding is kept by CCW culling and removed by CW culling.
    EXPECT_EQ(CoverageOf({Quad(5, 5, 15, 15)}, kCullCCW, fast).Get(10, 10) & 0xFF, 1u);
    EXPECT_EQ(CoverageOf({Quad(5, 5, 15, 15)}, kCullCW, fast).Get(10, 10), 0u);
  }
}

TEST(TextureQuad, ATextureChangedBetweenTwoDrawsShowsEachContent) {
  Image tex(2, 2, kFormatA8R8G8B8, 0xFF0000FF);
  Image target(4, 2, kFormatX8R8G8B8);
  Draw(target, TextureState(tex.view(), -1), Quad(0, 0, 2, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) tex.Set(x, y, 0xFF00FF00);
  // Same view and address, only the texel contents changed: each draw must show the contents
  // present when it ran.
  Draw(target, TextureState(tex.view(), -1), Quad(2, 0, 4, 2));
  EXPECT_EQ(target.Get(1, 1), 0xFF0000FFu);
  EXPECT_EQ(target.Get(2, 1), 0xFF00FF00u);
}

TEST(TextureQuad, QuarterTurnWithPointSamplingMovesEveryTexel) {
  std::mt19937 rng(5);
  Image tex(4, 6, kFormatA8R8G8B8);
  tex.Randomize(rng);
  // Destination (10, 10)-(14, 16) turned by 64/256 of a turn about its centre (12, 13), the way
  // the texture draw computes its corners.
  const float a = 64 * 6.2831853f / 256;
  const float sn = std::sin(-a), cs = std::cos(-a);
  auto q = Quad(10, 10, 14, 16);
  const float px[4] = {10, 14, 10, 14}, py[4] = {10, 10, 16, 16};
  for (int i = 0; i < 4; ++i) {
    // Corner (10, 10) gives dx = −2, dy = −3 and lands at (9, 15), corner (14, 16) at (15, 11),
    // before the half-pixel shift.
    q[i].x = (px[i] - 12) * cs - (py[i] - 13) * sn + 12 - 0.5f;
    q[i].y = (px[i] - 12) * sn + (py[i] - 13) * cs + 13 - 0.5f;
  }
  for (bool fast : {true, false}) {
    SetFastPathsEnabled(fast);
    Image target(24, 24, kFormatA8R8G8B8, 0x11111111);
    Draw(target, TextureState(tex.view(), -1), q);
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        // The 4 × 6 texture turned becomes a 6 × 4 box [9, 15) × [11, 15); pixel (9, 14) shows
        // texel (0, 0).
        bool inside = x >= 9 && x < 15 && y >= 11 && y < 15;
        ASSERT_EQ(target.Get(x, y), inside ? tex.Get(14 - y, x - 9) : 0x11111111u) << x << "," << y;
      }
    }
  }
  SetFastPathsEnabled(true);
}

}  // namespace
