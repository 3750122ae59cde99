// The texture-stage combiner: one stage's colour and alpha operations over a span.
#include <algorithm>
#include <cstdint>

#include "platform/gfx/raster/pixel_math.h"
#include "platform/gfx/raster/raster_internal.h"

namespace plat::raster::detail {
namespace {

struct ArgSource {
  const uint32_t* p;
  int step;  // 0 for a constant
};

ArgSource Resolve(uint32_t arg, const uint32_t* diffuse, const uint32_t* texture, const uint32_t* factor,
                  const uint32_t* cur) {
  switch (arg) {
    case kArgDiffuse:
      return {diffuse, 1};
    case kArgTexture:
      return {texture, 1};
    case kArgTFactor:
      return {factor, 0};
    default:
      return {cur, 1};
  }
}

inline uint32_t Modulate(uint32_t x, uint32_t y) {
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) r |= Mul255(Channel(x, sh), Channel(y, sh)) << sh;
  return r;
}

inline uint32_t AddSigned(uint32_t x, uint32_t y) {
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    int v = static_cast<int>(Channel(x, sh) + Channel(y, sh)) - 128;
    r |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << sh;
  }
  return r;
}

inline uint32_t BlendFactor(uint32_t x, uint32_t y, uint32_t f) {
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) r |= Div255(Channel(x, sh) * f + Channel(y, sh) * (255 - f)) << sh;
  return r;
}

// Writes op(arg1, arg2) masked by `mask` into out (other bits zero).
void RunOp(uint32_t op, ArgSource a1, ArgSource a2, uint32_t factor_alpha, uint32_t mask, const uint32_t* cur,
           uint32_t* out, int n) {
  switch (op) {
    case kOpSelectArg1:
      for (int i = 0; i < n; ++i) out[i] = a1.p[i * a1.step] & mask;
      break;
    case kOpModulate:
      for (int i = 0; i < n; ++i) out[i] = Modulate(a1.p[i * a1.step], a2.p[i * a2.step]) & mask;
      break;
    case kOpAddSigned:
      for (int i = 0; i < n; ++i) out[i] = AddSigned(a1.p[i * a1.step], a2.p[i * a2.step]) & mask;
      break;
    case kOpBlendFactorAlpha:
      for (int i = 0; i < n; ++i) out[i] = BlendFactor(a1.p[i * a1.step], a2.p[i * a2.step], factor_alpha) & mask;
      break;
    default:  // DISABLE of the alpha op: CURRENT passes through
      for (int i = 0; i < n; ++i) out[i] = cur[i] & mask;
      break;
  }
}

}  // namespace

void CombineStage(const TextureStageState& st, const uint32_t* diffuse, const uint32_t* texture,
                  uint32_t texture_factor, uint32_t* cur, int n) {
  uint32_t color[kChunk], alpha[kChunk];
  const uint32_t factor = texture_factor;
  RunOp(st.color_op, Resolve(st.color_arg1, diffuse, texture, &factor, cur),
        Resolve(st.color_arg2, diffuse, texture, &factor, cur), texture_factor >> 24, 0x00FFFFFFu, cur, color, n);
  RunOp(st.alpha_op, Resolve(st.alpha_arg1, diffuse, texture, &factor, cur),
        Resolve(st.alpha_arg2, diffuse, texture, &factor, cur), texture_factor >> 24, 0xFF000000u, cur, alpha, n);
  for (int i = 0; i < n; ++i) cur[i] = color[i] | alpha[i];
}

}  // namespace plat::raster::detail
