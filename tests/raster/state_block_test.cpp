// Draw state by device numbers and memory-vertex draws through it.
#include "platform/gfx/raster/state_block.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/raster/raster_fixture.h"

namespace {

using namespace raster_test;

// 4 position floats, 2 colours and 2 coordinate pairs make 40 bytes, the stride passed to
// DrawPrimitiveUP below.
struct RawVertex {  // two coordinate sets, as the texture draws hand them over
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float uv[2][2];
};

std::vector<RawVertex> RawQuad(float x0, float y0, float x1, float y1, uint32_t diffuse) {
  std::vector<RawVertex> q;
  const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1}, us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    // Same half-pixel shift as Quad; specular keeps the diffuse alpha with white colour, and both
    // coordinate sets are identical.
    q.push_back({xs[i] - 0.5f, ys[i] - 0.5f, 1, 1, diffuse, diffuse | 0xFFFFFF, {{us[i], vs[i]}, {us[i], vs[i]}}});
  }
  return q;
}

TEST(StateBlock, StatesSetByNumberDrawLikeTheRecord) {
  std::mt19937 rng(31);
  Image tex(20, 10, kFormatA8R8G8B8);
  tex.Randomize(rng);
  Image background(30, 20, kFormatX8R8G8B8);
  background.Randomize(rng);

  // The states set by number reproduce TextureState(tex, 0): clamped addressing, texture colour,
  // texture alpha × diffuse alpha, source-alpha over inverse-source-alpha added; z off, CCW
  // culling and a texture factor are added on top.
  StateBlock block;
  block.SetRenderState(kRsZEnable, 0);
  block.SetRenderState(kRsCullMode, kCullCCW);
  block.SetRenderState(kRsTextureFactor, 0x00FFFFFF);
  block.SetRenderState(kRsAlphaBlendEnable, 1);
  block.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  block.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  block.SetRenderState(kRsBlendOp, kBlendOpAdd);
  block.SetSamplerState(0, kSampAddressU, kAddressClamp);
  block.SetSamplerState(0, kSampAddressV, kAddressClamp);
  block.SetTextureStageState(0, kTssColorOp, kOpSelectArg1);
  block.SetTextureStageState(0, kTssColorArg1, kArgTexture);
  block.SetTextureStageState(0, kTssAlphaOp, kOpModulate);
  block.SetTextureStageState(0, kTssAlphaArg1, kArgTexture);
  block.SetTextureStageState(0, kTssAlphaArg2, kArgDiffuse);
  block.SetTextureStageState(1, kTssColorOp, kOpDisable);
  block.SetTextureStageState(1, kTssAlphaOp, kOpDisable);
  // Only stage 0 gets a texture; the remaining elements are value-initialised.
  PixelBuffer textures[kStageCount] = {tex.view()};

  Image a = background, b = background;
  auto raw = RawQuad(4, 5, 24, 15, 0xC8FFFFFF);
  // Two triangles from a 4-vertex strip, layout 0x2C4 with the 40-byte stride of RawVertex.
  ASSERT_EQ(DrawPrimitiveUP(a.view(), block, textures, kPrimitiveTriangleStrip, 2, 0x2C4, raw.data(), 40),
            DrawResult::kOk);
  // The record-based draw of the same quad; CCW culling in the block does not remove it, since the
  // Coverage test shows Quad's winding survives kCullCCW.
  Draw(b, TextureState(tex.view(), 0), Quad(4, 5, 24, 15, 0, 0, 1, 1, 0xC8FFFFFF));
  EXPECT_TRUE(a.SamePixels(b));
  // Getters return what was set, and the never-set magnification filter reads as point.
  EXPECT_EQ(block.GetRenderState(kRsTextureFactor), 0x00FFFFFFu);
  EXPECT_EQ(block.GetSamplerState(0, kSampMagFilter), kFilterPoint);
}

TEST(StateBlock, DefaultsModulateTheTextureWithTheDiffuseColour) {
  Image tex(2, 2, kFormatA8R8G8B8, 0xFF80FF40);
  Image target(2, 2, kFormatA8R8G8B8);
  StateBlock block;
  PixelBuffer textures[kStageCount] = {tex.view()};
  // Per channel with texture 0xFF80FF40: red 0x80·0xFF/255 = 0x80, green 0xFF·0x80/255 = 0x80,
  // blue 0x40·0 = 0.
  auto raw = RawQuad(0, 0, 2, 2, 0x40FF8000);
  ASSERT_EQ(DrawPrimitiveUP(target.view(), block, textures, kPrimitiveTriangleStrip, 2, 0x2C4, raw.data(), 40),
            DrawResult::kOk);
  // Colour: texture × diffuse per channel; alpha: the texture's; blending off.
  EXPECT_EQ(target.Get(1, 1), 0xFF808000u);
  // With the first stage off the diffuse colour is drawn as it is.
  block.SetTextureStageState(0, kTssColorOp, kOpDisable);
  // The result is not checked; the pixel then equals diffuse including its 0x40 alpha, so with
  // stage 0 off alpha also comes from diffuse and nothing is blended.
  DrawPrimitiveUP(target.view(), block, textures, kPrimitiveTriangleStrip, 2, 0x2C4, raw.data(), 40);
  EXPECT_EQ(target.Get(0, 0), 0x40FF8000u);
}

TEST(StateBlock, StatesThePipelineDoesNotDrawAreRefused) {
  Image target(4, 4, kFormatX8R8G8B8);
  auto raw = RawQuad(0, 0, 4, 4, 0xFFFFFFFF);
  // No texture array is passed; the default block still draws with it.
  auto draw = [&](const StateBlock& b, uint32_t type = kPrimitiveTriangleStrip, uint32_t fvf = 0x2C4) {
    return DrawPrimitiveUP(target.view(), b, nullptr, type, 2, fvf, raw.data(), 40);
  };
  StateBlock ok;
  EXPECT_EQ(draw(ok), DrawResult::kOk);
  EXPECT_EQ(draw(ok, 4), DrawResult::kInvalidCall);         // triangle list
  EXPECT_EQ(draw(ok, 5, 0x102), DrawResult::kInvalidCall);  // untransformed vertices
  // Each of these states, switched on alone in an otherwise default block, is refused.
  for (uint32_t state : {kRsAlphaTestEnable, kRsFogEnable, kRsSpecularEnable}) {
    StateBlock b;
    b.SetRenderState(state, 1);
    EXPECT_EQ(draw(b), DrawResult::kInvalidCall) << state;
  }
  StateBlock four;
  // Four enabled stages are refused.
  for (uint32_t s = 0; s < 4; ++s) four.SetTextureStageState(s, kTssColorOp, kOpSelectArg1);
  EXPECT_EQ(draw(four), DrawResult::kInvalidCall);
  StateBlock other_set;
  // Stage 0 reading coordinate set 1 instead of its own is refused.
  other_set.SetTextureStageState(0, kTssTexCoordIndex, 1);
  EXPECT_EQ(draw(other_set), DrawResult::kInvalidCall);
  // Indices one past each range are rejected with false.
  EXPECT_FALSE(ok.SetRenderState(kRenderStateCount, 1));
  EXPECT_FALSE(ok.SetTextureStageState(kMaxStages, kTssColorOp, 1));
  EXPECT_FALSE(ok.SetSamplerState(0, kSamplerStateCount, 1));
}

}  // namespace
