// Draw state kept by device numbers, and the memory-vertex draw over it.
#include "platform/gfx/raster/state_block.h"

#include <cstddef>
#include <vector>

namespace plat::raster {

// Every state starts at zero before the listed defaults are written. Stage 0 modulates texture by
// current colour and takes texture alpha; every later stage starts disabled. Stage s reads
// coordinate set s, which is what Build requires.
StateBlock::StateBlock() {
  for (uint32_t& v : render_) v = 0;
  render_[kRsFillMode] = 3;  // solid
  render_[kRsShadeMode] = kShadeGouraud;
  render_[kRsSrcBlend] = kBlendOne;
  render_[kRsDestBlend] = kBlendZero;
  render_[kRsCullMode] = kCullCCW;
  render_[kRsTextureFactor] = 0xFFFFFFFF;
  render_[kRsLighting] = 1;
  render_[kRsColorVertex] = 1;
  render_[kRsDiffuseMaterialSource] = 1;
  render_[kRsBlendOp] = kBlendOpAdd;
  for (uint32_t s = 0; s < kMaxStages; ++s) {
    for (uint32_t& v : stage_[s]) v = 0;
    stage_[s][kTssColorOp] = s == 0 ? kOpModulate : kOpDisable;
    stage_[s][kTssColorArg1] = kArgTexture;
    stage_[s][kTssColorArg2] = kArgCurrent;
    stage_[s][kTssAlphaOp] = s == 0 ? kOpSelectArg1 : kOpDisable;
    stage_[s][kTssAlphaArg1] = kArgTexture;
    stage_[s][kTssAlphaArg2] = kArgCurrent;
    stage_[s][kTssTexCoordIndex] = s;
    for (uint32_t& v : sampler_[s]) v = 0;
    sampler_[s][kSampAddressU] = sampler_[s][kSampAddressV] = sampler_[s][kSampAddressW] = kAddressWrap;
    sampler_[s][kSampMagFilter] = sampler_[s][kSampMinFilter] = kFilterPoint;
  }
}

// Only the number is range-checked. An unsupported value is stored anyway and is refused later by
// Build.
bool StateBlock::SetRenderState(uint32_t state, uint32_t value) {
  if (state >= kRenderStateCount) return false;
  render_[state] = value;
  return true;
}

bool StateBlock::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  if (stage >= kMaxStages || type >= kTextureStageStateCount) return false;
  stage_[stage][type] = value;
  return true;
}

bool StateBlock::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  if (sampler >= kMaxStages || type >= kSamplerStateCount) return false;
  sampler_[sampler][type] = value;
  return true;
}

// Out-of-range numbers read as 0, the same as a state left at zero.
uint32_t StateBlock::GetRenderState(uint32_t state) const {
  return state < kRenderStateCount ? render_[state] : 0;
}

uint32_t StateBlock::GetTextureStageState(uint32_t stage, uint32_t type) const {
  return stage < kMaxStages && type < kTextureStageStateCount ? stage_[stage][type] : 0;
}

uint32_t StateBlock::GetSamplerState(uint32_t sampler, uint32_t type) const {
  return sampler < kMaxStages && type < kSamplerStateCount ? sampler_[sampler][type] : 0;
}

// Alpha test, fog, specular or any fill mode other than 3 refuses the whole draw rather than being
// ignored.
bool StateBlock::Build(const PixelBuffer* textures, RenderState* out) const {
  if (render_[kRsAlphaTestEnable] != 0 || render_[kRsFogEnable] != 0 || render_[kRsSpecularEnable] != 0 ||
      render_[kRsFillMode] != 3) {
    return false;
  }
  RenderState rs;
  rs.alpha_blend = render_[kRsAlphaBlendEnable] != 0;
  rs.src_blend = render_[kRsSrcBlend];
  rs.dest_blend = render_[kRsDestBlend];
  rs.blend_op = render_[kRsBlendOp];
  rs.cull = render_[kRsCullMode];
  rs.shade = render_[kRsShadeMode];
  rs.texture_factor = render_[kRsTextureFactor];
  // Every stage is reset, so stages after the first disabled one stay disabled in the record
  // whatever their stored states are.
  for (TextureStageState& st : rs.stages) st = TextureStageState();  // disabled
  for (uint32_t s = 0; s < kMaxStages; ++s) {
    // The first disabled colour operation ends the chain. States of later stages are never read.
    if (stage_[s][kTssColorOp] == kOpDisable) break;
    // An enabled stage at index kStageCount or beyond fails. So does a stage whose coordinate
    // index is not its own number.
    if (s >= static_cast<uint32_t>(kStageCount) || stage_[s][kTssTexCoordIndex] != s) return false;
    rs.stages[s] = {stage_[s][kTssColorOp], stage_[s][kTssColorArg1], stage_[s][kTssColorArg2],
                    stage_[s][kTssAlphaOp], stage_[s][kTssAlphaArg1], stage_[s][kTssAlphaArg2]};
    rs.samplers[s] = {sampler_[s][kSampMagFilter], sampler_[s][kSampMinFilter], sampler_[s][kSampAddressU],
                      sampler_[s][kSampAddressV]};
    // Textures are indexed by stage number. With null, each stage keeps the texture of a
    // default-constructed RenderState.
    if (textures != nullptr) rs.textures[s] = textures[s];
  }
  *out = rs;
  return true;
}

DrawResult DrawPrimitiveUP(const PixelBuffer& target, const StateBlock& block, const PixelBuffer* textures,
                           uint32_t primitive_type, uint32_t primitive_count, uint32_t fvf, const void* vertices,
                           int stride) {
  // The cap of 1 << 20 primitives keeps primitive_count + 2 within int.
  if (primitive_type != kPrimitiveTriangleStrip || vertices == nullptr || primitive_count == 0 ||
      primitive_count > (1u << 20)) {
    return DrawResult::kInvalidCall;
  }
  RenderState rs;
  if (!block.Build(textures, &rs)) return DrawResult::kInvalidCall;
  // A strip of N triangles needs N + 2 vertices. For example, 2 triangles use 4 vertices: 0-1-2
  // and 1-2-3.
  const int count = static_cast<int>(primitive_count) + 2;
  // One buffer per thread is reused across draws and grows but never shrinks. Its data pointer may
  // move on resize, so it is used only within this call.
  thread_local std::vector<Vertex> decoded;
  decoded.resize(static_cast<size_t>(count));
  if (!DecodeVertices(fvf, vertices, stride, count, decoded.data())) return DrawResult::kInvalidCall;
  return DrawTriangleStrip(target, rs, decoded.data(), count);
}

}  // namespace plat::raster
