// The device's draw state as the engine sets it: render states, texture-stage states and sampler
// states by their device numbers, kept as set and turned into the rasteriser's record at draw time.
#pragma once

#include <cstdint>

#include "platform/gfx/raster/pipeline_state.h"
#include "platform/gfx/raster/rasterizer.h"

namespace plat::raster {

// Render-state numbers the pipeline reads or checks.
enum RenderStateId : uint32_t {
  kRsZEnable = 7,
  kRsFillMode = 8,
  kRsShadeMode = 9,
  kRsAlphaTestEnable = 15,
  kRsSrcBlend = 19,
  kRsDestBlend = 20,
  kRsCullMode = 22,
  kRsAlphaBlendEnable = 27,
  kRsFogEnable = 28,
  kRsSpecularEnable = 29,
  kRsTextureFactor = 60,
  kRsLighting = 137,
  kRsColorVertex = 141,
  kRsDiffuseMaterialSource = 145,
  kRsBlendOp = 171,
};
constexpr uint32_t kRenderStateCount = 256;

enum TextureStageStateId : uint32_t {
  kTssColorOp = 1,
  kTssColorArg1 = 2,
  kTssColorArg2 = 3,
  kTssAlphaOp = 4,
  kTssAlphaArg1 = 5,
  kTssAlphaArg2 = 6,
  kTssTexCoordIndex = 11,
};
constexpr uint32_t kTextureStageStateCount = 33;

enum SamplerStateId : uint32_t {
  kSampAddressU = 1,
  kSampAddressV = 2,
  kSampAddressW = 3,
  kSampMagFilter = 5,
  kSampMinFilter = 6,
  kSampMipFilter = 7,
};
constexpr uint32_t kSamplerStateCount = 14;

constexpr uint32_t kMaxStages = 8;  // stages and samplers the device accepts states for

enum PrimitiveType : uint32_t {
  kPrimitiveTriangleStrip = 5,
};

class StateBlock {
 public:
  StateBlock();  // the device's defaults after creation

  // False for a number outside the device's range; any value is stored, as the device does.
  bool SetRenderState(uint32_t state, uint32_t value);
  bool SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
  bool SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
  uint32_t GetRenderState(uint32_t state) const;
  uint32_t GetTextureStageState(uint32_t stage, uint32_t type) const;
  uint32_t GetSamplerState(uint32_t sampler, uint32_t type) const;

  // The rasteriser's record for a draw with these textures (views of stages 0..2, bits null for
  // none). False when a state asks for something the pipeline does not do (alpha test, fog,
  // specular, wireframe, a fourth stage, another coordinate set than the stage's own).
  bool Build(const PixelBuffer* textures, RenderState* out) const;

 private:
  uint32_t render_[kRenderStateCount];
  uint32_t stage_[kMaxStages][kTextureStageStateCount];
  uint32_t sampler_[kMaxStages][kSamplerStateCount];
};

// Draws primitives of vertex format `fvf` from memory (`stride` bytes per vertex) with the state
// block: only triangle strips of pre-transformed vertices.
DrawResult DrawPrimitiveUP(const PixelBuffer& target, const StateBlock& block, const PixelBuffer* textures,
                           uint32_t primitive_type, uint32_t primitive_count, uint32_t fvf, const void* vertices,
                           int stride);

}  // namespace plat::raster
