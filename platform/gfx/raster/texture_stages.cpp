// The texture-stage combiner: one stage's colour and alpha operations over a span.
#include <algorithm>
#include <cstdint>

#include "platform/gfx/raster/pixel_math.h"
#include "platform/gfx/raster/raster_internal.h"

namespace plat::raster::detail {
namespace {

// step multiplies the pixel index. With step 0, p[0] is read for every pixel, which serves
// constant diffuse and the texture factor.
struct ArgSource {
  const uint32_t* p;
  int step;  // 0 for a constant
};

// Texture is read per pixel and the factor as a constant. Any other argument, current included,
// falls back to cur.
ArgSource Resolve(uint32_t arg, ArgSource diffuse, const uint32_t* texture, const uint32_t* factor, ArgSource cur) {
  switch (arg) {
    case kArgDiffuse:
      return diffuse;
    case kArgTexture:
      return {texture, 1};
    case kArgTFactor:
      return {factor, 0};
    default:
      return cur;
  }
}

// Each operation works on the channels selected by kMask only (colour or alpha).
template <uint32_t kMask>
inline uint32_t Modulate(uint32_t x, uint32_t y) {
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    // Channels outside kMask stay zero in r, so colour and alpha results can be OR-ed together.
    if ((kMask >> sh) & 0xFF) r |= Mul255(Channel(x, sh), Channel(y, sh)) << sh;
  }
  return r;
}

template <uint32_t kMask>
inline uint32_t AddSigned(uint32_t x, uint32_t y) {
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    if (!((kMask >> sh) & 0xFF)) continue;
    // The sum is biased by -128 and clamped. For example, 200 + 100 gives 172, while 50 + 20 gives
    // -58, which becomes 0.
    int v = static_cast<int>(Channel(x, sh) + Channel(y, sh)) - 128;
    r |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << sh;
  }
  return r;
}

template <uint32_t kMask>
inline uint32_t BlendFactor(uint32_t x, uint32_t y, uint32_t f) {
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    // f weights x and 255 - f weights y, divided by 255. f = 255 gives x, and f = 0 gives y.
    if ((kMask >> sh) & 0xFF) r |= Div255(Channel(x, sh) * f + Channel(y, sh) * (255 - f)) << sh;
  }
  return r;
}

// Writes op(arg1, arg2) on the channels of kMask into out (other bits zero).
template <uint32_t kMask>
void RunOp(uint32_t op, ArgSource a1, ArgSource a2, uint32_t factor_alpha, const uint32_t* cur, uint32_t* out, int n) {
  switch (op) {
    case kOpSelectArg1:
      for (int i = 0; i < n; ++i) out[i] = a1.p[i * a1.step] & kMask;
      break;
    case kOpModulate:
      // The swap moves a constant argument into a2. If all its masked channels are 255, the
      // product equals a1, and the per-channel multiply is skipped.
      if (a1.step == 0) std::swap(a1, a2);
      if (a2.step == 0 && (a2.p[0] & kMask) == kMask) {
        // Times one: the common opaque diffuse colour.
        for (int i = 0; i < n; ++i) out[i] = a1.p[i * a1.step] & kMask;
        break;
      }
      for (int i = 0; i < n; ++i) out[i] = Modulate<kMask>(a1.p[i * a1.step], a2.p[i * a2.step]);
      break;
    case kOpAddSigned:
      for (int i = 0; i < n; ++i) out[i] = AddSigned<kMask>(a1.p[i * a1.step], a2.p[i * a2.step]);
      break;
    case kOpBlendFactorAlpha:
      for (int i = 0; i < n; ++i) out[i] = BlendFactor<kMask>(a1.p[i * a1.step], a2.p[i * a2.step], factor_alpha);
      break;
    // Any operation not handled above, not only DISABLE, copies current.
    default:  // DISABLE of the alpha op: CURRENT passes through
      for (int i = 0; i < n; ++i) out[i] = cur[i] & kMask;
      break;
  }
}

}  // namespace

// n must not exceed kChunk, the size of the local buffers. cur holds the running colour and
// receives this stage's result.
void CombineStage(const TextureStageState& st, const uint32_t* diffuse, bool constant_diffuse, const uint32_t* texture,
                  uint32_t texture_factor, bool first, uint32_t* cur, int n) {
  uint32_t color[kChunk], alpha[kChunk];
  const uint32_t factor = texture_factor;
  ArgSource d{diffuse, constant_diffuse ? 0 : 1};
  // CURRENT of the first stage is the diffuse colour.
  ArgSource c = first ? d : ArgSource{cur, 1};
  const uint32_t* cur_in = cur;
  uint32_t cur_first[kChunk];
  // cur holds nothing yet for the first stage, so a pass-through or a kept alpha must read diffuse
  // instead. cur_first holds diffuse spread over n pixels.
  if (first) {
    for (int i = 0; i < n; ++i) cur_first[i] = diffuse[constant_diffuse ? 0 : i];
    cur_in = cur_first;
  }
  // The colour op writes RGB only. Its blend factor is the texture factor's alpha byte.
  RunOp<0x00FFFFFFu>(st.color_op, Resolve(st.color_arg1, d, texture, &factor, c),
                     Resolve(st.color_arg2, d, texture, &factor, c), texture_factor >> 24, cur_in, color, n);
  // With alpha disabled, the incoming alpha is kept unchanged.
  if (st.alpha_op == kOpDisable) {
    for (int i = 0; i < n; ++i) cur[i] = color[i] | (cur_in[i] & 0xFF000000u);
    return;
  }
  RunOp<0xFF000000u>(st.alpha_op, Resolve(st.alpha_arg1, d, texture, &factor, c),
                     Resolve(st.alpha_arg2, d, texture, &factor, c), texture_factor >> 24, cur_in, alpha, n);
  // cur is written only after both operations have read their inputs, since c and cur_in may point
  // at cur itself.
  for (int i = 0; i < n; ++i) cur[i] = color[i] | alpha[i];
}

}  // namespace plat::raster::detail
