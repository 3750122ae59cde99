// Span shaders for two stage set-ups that whole-screen effects draw: a picture's shape in one
// colour (turning light wheels) and a picture seen through a grey-level mask (mask fades). They
// give exactly the pixels of the general stages, with the work those set-ups leave out skipped:
// the first reads only the texture's alpha, the second combines without the general dispatch.
#include <algorithm>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
// Compiles the marked functions for AVX2 while the rest stays at the baseline; each is reached
// only after HasAvx2 reports support.
#define MORVANE_AVX2 __attribute__((target("avx2")))
#endif

#include "platform/gfx/raster/pixel_math.h"
#include "platform/gfx/raster/raster_internal.h"

namespace plat::raster::detail {
namespace {

// True when {a, b} is {x, y} in either order.
bool IsPair(uint32_t a, uint32_t b, uint32_t x, uint32_t y) {
  return (a == x && b == y) || (a == y && b == x);
}

// An A8 texel is its byte; other formats give the top byte of the 32-bit pixel LoadPixel returns.
template <uint32_t kFormat>
inline uint32_t AlphaAt(const uint8_t* row, int x) {
  if constexpr (kFormat == kFormatA8) return row[x];
  return LoadPixel(kFormat, row, x) >> 24;
}

// The texture's alpha along a span, as the general samplers would give it in the alpha byte.
template <uint32_t kFormat, bool kClamp>
void SampleAlpha(const PixelBuffer& tex, const SamplerState& smp, bool linear, int64_t s, int64_t ds, int64_t t,
                 int64_t dt, int n, uint32_t* out) {
  const int w = tex.width, h = tex.height;
  // With kClamp the index is clamped into 0..w−1 inline; otherwise AddressTexel applies the
  // sampler's mode.
  auto u = [&](int64_t i) {
    if constexpr (kClamp) return static_cast<int>(i < 0 ? 0 : i >= w ? w - 1 : i);
    return AddressTexel(i, w, smp.address_u);
  };
  auto v = [&](int64_t i) {
    if constexpr (kClamp) return static_cast<int>(i < 0 ? 0 : i >= h ? h - 1 : i);
    return AddressTexel(i, h, smp.address_v);
  };
  if (!linear) {
    // Point sampling takes the whole texel, the coordinate shifted down by kTexelBits.
    for (int k = 0; k < n; ++k, s += ds, t += dt) {
      out[k] = AlphaAt<kFormat>(tex.bits + static_cast<int64_t>(v(t >> kTexelBits)) * tex.pitch, u(s >> kTexelBits));
    }
    return;
  }
  // Sample centres sit half a texel in, so kHalf is subtracted, and the coordinate is rounded to
  // 1/256 texel, leaving an 8-bit fraction. A coordinate of 2.75 texels becomes 2.25: x0 = 2, fx =
  // 64.
  constexpr int64_t kHalf = int64_t{1} << (kTexelBits - 1);
  constexpr int kDrop = kTexelBits - 8;
  constexpr int64_t kRound = int64_t{1} << (kDrop - 1);
  const int64_t pitch = tex.pitch;
  for (int k = 0; k < n; ++k, s += ds, t += dt) {
    const int64_t s8 = (s - kHalf + kRound) >> kDrop, t8 = (t - kHalf + kRound) >> kDrop;
    const uint32_t fx = static_cast<uint32_t>(s8 & 255), fy = static_cast<uint32_t>(t8 & 255);
    const int64_t x0 = s8 >> 8, y0 = t8 >> 8;
    uint32_t a00, a10, a01, a11;
    // Both x0 and x0 + 1 must lie inside, and likewise the rows.
    if (x0 >= 0 && x0 + 1 < w && y0 >= 0 && y0 + 1 < h) {
      // Inside the picture, as most of a large picture's pixels are: no addressing.
      const uint8_t* r0 = tex.bits + y0 * pitch;
      a00 = AlphaAt<kFormat>(r0, static_cast<int>(x0));
      a10 = AlphaAt<kFormat>(r0, static_cast<int>(x0) + 1);
      a01 = AlphaAt<kFormat>(r0 + pitch, static_cast<int>(x0));
      a11 = AlphaAt<kFormat>(r0 + pitch, static_cast<int>(x0) + 1);
    } else {
      const int i0 = u(x0), i1 = u(x0 + 1);
      const uint8_t* r0 = tex.bits + static_cast<int64_t>(v(y0)) * pitch;
      const uint8_t* r1 = tex.bits + static_cast<int64_t>(v(y0 + 1)) * pitch;
      a00 = AlphaAt<kFormat>(r0, i0);
      a10 = AlphaAt<kFormat>(r0, i1);
      a01 = AlphaAt<kFormat>(r1, i0);
      a11 = AlphaAt<kFormat>(r1, i1);
    }
    // Weights in 1/65536: the same sum the four-channel filter forms for its alpha.
    const uint32_t top = a00 * (256 - fx) + a10 * fx, bottom = a01 * (256 - fx) + a11 * fx;
    // The four weights sum to 65536 and 0x8000 rounds to nearest: a00 = 255, the rest 0, fx = fy =
    // 128 gives top = 32640, sum 4177920 + 32768, and 64 after the shift.
    out[k] = (top * (256 - fy) + bottom * fy + 0x8000) >> 16;
  }
}

#if defined(__x86_64__)
// The alphas of the texels at `index` (left) and index + 1 (right) of eight pixels, each pair
// fetched as one 64-bit element.
MORVANE_AVX2 inline void GatherPairAlphas(const int* base, __m256i index, __m256i* left, __m256i* right) {
  // Index counts 32-bit texels (scale 4); each 64-bit gather element holds texel index and index +
  // 1. The first gather serves lanes 0..3, the second 4..7.
  const long long* pairs = reinterpret_cast<const long long*>(base);
  const __m256i first = _mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(index), 4);
  const __m256i second = _mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(index, 1), 4);
  // Left texels to the low half, right texels to the high half of each.
  const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  // Within each result the even dwords (left texels) move to positions 0..3 and the odd ones to
  // 4..7; permute2x128 with 0x20 then joins the low halves, giving lanes 0..7 in order, and 0x31
  // the high halves, and the shift keeps only the alpha byte.
  const __m256i a = _mm256_permutevar8x32_epi32(first, split), b = _mm256_permutevar8x32_epi32(second, split);
  *left = _mm256_srli_epi32(_mm256_permute2x128_si256(a, b, 0x20), 24);
  *right = _mm256_srli_epi32(_mm256_permute2x128_si256(a, b, 0x31), 24);
}

// Lanes 0..7 of a span coordinate in 1/256 texel as a whole and a fractional part (see below).
MORVANE_AVX2 void SplitCoordinate(int64_t start, int64_t step, __m256i* whole, __m256i* part, __m256i* whole_step,
                                  __m256i* part_step) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // step >> 16 is the floor and step & 0xFFFF a non-negative remainder, negative steps included;
  // lane k starts at Q + k·q and R + k·r, and every lane advances by 8q and 8r per group of eight.
  const int32_t q = static_cast<int32_t>(step >> 16), r = static_cast<int32_t>(step & 0xFFFF);
  *whole = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(start >> 16)),
                            _mm256_mullo_epi32(lane, _mm256_set1_epi32(q)));
  *part = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(start & 0xFFFF)),
                           _mm256_mullo_epi32(lane, _mm256_set1_epi32(r)));
  *whole_step = _mm256_set1_epi32(8 * q);
  *part_step = _mm256_set1_epi32(8 * r);
}

// The linear filter's alpha of 0xAARRGGBB texels, eight pixels at a time wherever all four taps of
// all eight lie inside the picture; the others go through the scalar filter. Same sums, same
// rounding.
// With `shape` set each result is made a pixel at once: the alpha over `colour`.
MORVANE_AVX2 void SampleAlphaLinearAvx2(const PixelBuffer& tex, const SamplerState& smp, int64_t s, int64_t ds,
                                        int64_t t, int64_t dt, int n, uint32_t* out, bool shape, uint32_t colour) {
  // With shape set the alpha goes to the top byte and colour is ORed in, so a whole 0xAARRGGBB
  // pixel is stored; without it the raw alpha stays in the low byte.
  const int shift = shape ? 24 : 0;
  const __m256i vcolour = _mm256_set1_epi32(shape ? static_cast<int>(colour) : 0);
  // The scalar filter yields bare alphas, so in shape mode they are made into pixels afterwards.
  auto finish_scalar = [&](int from, int count) {
    if (!shape) return;
    for (int i = from; i < from + count; ++i) out[i] = colour | out[i] << 24;
  };
  constexpr int64_t kHalf = int64_t{1} << (kTexelBits - 1);
  constexpr int kDrop = kTexelBits - 8;
  constexpr int64_t kRound = int64_t{1} << (kDrop - 1);
  // Coordinates in 1/256 texel, exactly floor((start + k·step) / 2^16): with start = Q·2^16 + R and
  // step = q·2^16 + r (0 <= R, r < 2^16) that is Q + k·q + (R + k·r) >> 16, all in 32 bits for a
  // span of at most kChunk pixels.
  const int64_t s_start = s - kHalf + kRound, t_start = t - kHalf + kRound;
  __m256i s_whole, s_part, s_whole_step, s_part_step, t_whole, t_part, t_whole_step, t_part_step;
  SplitCoordinate(s_start, ds, &s_whole, &s_part, &s_whole_step, &s_part_step);
  SplitCoordinate(t_start, dt, &t_whole, &t_part, &t_whole_step, &t_part_step);
  const int* base = reinterpret_cast<const int*>(tex.bits);
  const __m256i c255 = _mm256_set1_epi32(255), c256 = _mm256_set1_epi32(256), round = _mm256_set1_epi32(0x8000);
  // Linear reads columns x0 and x0 + 1, so x0 must stay within 0..w−2 and y0 within 0..h−2; one
  // lane outside sends all eight to the scalar filter.
  const __m256i last_x = _mm256_set1_epi32(tex.width - 2), last_y = _mm256_set1_epi32(tex.height - 2);
  // The pitch in 32-bit texels; both callers take this path only when the pitch is a multiple of
  // 4.
  const __m256i zero = _mm256_setzero_si256(), row_step = _mm256_set1_epi32(tex.pitch / 4);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    // The part's carry is taken when it is read, so the part keeps growing and never needs a wrap.
    const __m256i vs = _mm256_add_epi32(s_whole, _mm256_srli_epi32(s_part, 16));
    const __m256i vt = _mm256_add_epi32(t_whole, _mm256_srli_epi32(t_part, 16));
    s_whole = _mm256_add_epi32(s_whole, s_whole_step);
    s_part = _mm256_add_epi32(s_part, s_part_step);
    t_whole = _mm256_add_epi32(t_whole, t_whole_step);
    t_part = _mm256_add_epi32(t_part, t_part_step);
    // The whole texel is the 1/256 coordinate shifted down by 8 and the fraction its low byte, as
    // in the scalar filter.
    const __m256i x0 = _mm256_srai_epi32(vs, 8), y0 = _mm256_srai_epi32(vt, 8);
    const __m256i outside =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi32(x0, last_x), _mm256_cmpgt_epi32(zero, x0)),
                        _mm256_or_si256(_mm256_cmpgt_epi32(y0, last_y), _mm256_cmpgt_epi32(zero, y0)));
    if (!_mm256_testz_si256(outside, outside)) {
      if (smp.address_u == kAddressClamp && smp.address_v == kAddressClamp) {
        // The scalar fallback restarts from s + k·ds and t + k·dt, the same coordinates these
        // lanes had.
        SampleAlpha<kFormatA8R8G8B8, true>(tex, smp, true, s + k * ds, ds, t + k * dt, dt, 8, out + k);
      } else {
        SampleAlpha<kFormatA8R8G8B8, false>(tex, smp, true, s + k * ds, ds, t + k * dt, dt, 8, out + k);
      }
      finish_scalar(k, 8);
      continue;
    }
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(y0, row_step), x0);
    __m256i a00, a10, a01, a11;
    GatherPairAlphas(base, index, &a00, &a10);
    GatherPairAlphas(base, _mm256_add_epi32(index, row_step), &a01, &a11);
    const __m256i fx = _mm256_and_si256(vs, c255), fy = _mm256_and_si256(vt, c255);
    const __m256i gx = _mm256_sub_epi32(c256, fx), gy = _mm256_sub_epi32(c256, fy);
    const __m256i top = _mm256_add_epi32(_mm256_mullo_epi32(a00, gx), _mm256_mullo_epi32(a10, fx));
    const __m256i bottom = _mm256_add_epi32(_mm256_mullo_epi32(a01, gx), _mm256_mullo_epi32(a11, fx));
    // Alpha at most 255 times weights summing to 65536, plus 0x8000, stays below 2^32, and the
    // shift is unsigned.
    const __m256i sum =
        _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(top, gy), _mm256_mullo_epi32(bottom, fy)), round);
    const __m256i alpha = _mm256_srli_epi32(sum, 16);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                        _mm256_or_si256(_mm256_sll_epi32(alpha, _mm_cvtsi32_si128(shift)), vcolour));
  }
  // Fewer than eight pixels remain; the scalar filter finishes them.
  if (k < n) {
    if (smp.address_u == kAddressClamp && smp.address_v == kAddressClamp) {
      SampleAlpha<kFormatA8R8G8B8, true>(tex, smp, true, s + k * ds, ds, t + k * dt, dt, n - k, out + k);
    } else {
      SampleAlpha<kFormatA8R8G8B8, false>(tex, smp, true, s + k * ds, ds, t + k * dt, dt, n - k, out + k);
    }
    finish_scalar(k, n - k);
  }
}

// The point filter's alpha of 0xAARRGGBB texels, as SampleAlphaLinearAvx2 does the linear one.
MORVANE_AVX2 void SampleAlphaPointAvx2(const PixelBuffer& tex, const SamplerState& smp, int64_t s, int64_t ds,
                                       int64_t t, int64_t dt, int n, uint32_t* out, bool shape, uint32_t colour) {
  const int shift = shape ? 24 : 0;
  const __m256i vcolour = _mm256_set1_epi32(shape ? static_cast<int>(colour) : 0);
  // Clamping in both directions picks the clamped scalar filter; any other mix goes through
  // AddressTexel.
  const bool clamp = smp.address_u == kAddressClamp && smp.address_v == kAddressClamp;
  auto scalar = [&](int from, int count) {
    if (clamp) {
      SampleAlpha<kFormatA8R8G8B8, true>(tex, smp, false, s + from * ds, ds, t + from * dt, dt, count, out + from);
    } else {
      SampleAlpha<kFormatA8R8G8B8, false>(tex, smp, false, s + from * ds, ds, t + from * dt, dt, count, out + from);
    }
    if (shape) {
      for (int i = from; i < from + count; ++i) out[i] = colour | out[i] << 24;
    }
  };
  // Whole texels are the 1/256-texel coordinates shifted down by 8.
  __m256i s_whole, s_part, s_whole_step, s_part_step, t_whole, t_part, t_whole_step, t_part_step;
  SplitCoordinate(s, ds, &s_whole, &s_part, &s_whole_step, &s_part_step);
  SplitCoordinate(t, dt, &t_whole, &t_part, &t_whole_step, &t_part_step);
  const int* base = reinterpret_cast<const int*>(tex.bits);
  // Point sampling reads one texel, so the whole range 0..w−1 and 0..h−1 is allowed.
  const __m256i last_x = _mm256_set1_epi32(tex.width - 1), last_y = _mm256_set1_epi32(tex.height - 1);
  const __m256i zero = _mm256_setzero_si256(), row_step = _mm256_set1_epi32(tex.pitch / 4);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256i x = _mm256_srai_epi32(_mm256_add_epi32(s_whole, _mm256_srli_epi32(s_part, 16)), 8);
    const __m256i y = _mm256_srai_epi32(_mm256_add_epi32(t_whole, _mm256_srli_epi32(t_part, 16)), 8);
    s_whole = _mm256_add_epi32(s_whole, s_whole_step);
    s_part = _mm256_add_epi32(s_part, s_part_step);
    t_whole = _mm256_add_epi32(t_whole, t_whole_step);
    t_part = _mm256_add_epi32(t_part, t_part_step);
    const __m256i outside =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi32(x, last_x), _mm256_cmpgt_epi32(zero, x)),
                        _mm256_or_si256(_mm256_cmpgt_epi32(y, last_y), _mm256_cmpgt_epi32(zero, y)));
    if (!_mm256_testz_si256(outside, outside)) {
      scalar(k, 8);
      continue;
    }
    // Each lane gathers texel y·(pitch/4) + x.
    const __m256i texel = _mm256_i32gather_epi32(base, _mm256_add_epi32(_mm256_mullo_epi32(y, row_step), x), 4);
    const __m256i alpha = _mm256_srli_epi32(texel, 24);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                        _mm256_or_si256(_mm256_sll_epi32(alpha, _mm_cvtsi32_si128(shift)), vcolour));
  }
  if (k < n) scalar(k, n - k);
}

// Picture colour with alpha = picture alpha · clamp(mask alpha + shift), eight pixels at a time.
MORVANE_AVX2 int ThroughMaskAvx2(const uint32_t* picture, const uint32_t* mask, int shift, uint32_t* out, int n) {
  const __m256i vshift = _mm256_set1_epi32(shift), zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi32(255);
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF), half = _mm256_set1_epi32(128);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i m = _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i)), 24);
    // q = clamp(mask alpha + shift, 0, 255), the value the shown table holds, since the caller
    // passes level − 128.
    const __m256i q = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(m, vshift), zero), c255);
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picture + i));
    // x / 255 rounded as Div255 does; both factors are below 256, so the product fits 16 bits.
    __m256i x = _mm256_add_epi32(_mm256_mullo_epi16(_mm256_srli_epi32(p, 24), q), half);
    // Divides by 255 with rounding as (x + (x >> 8)) >> 8 after the +128: 255·255 + 128 = 65153
    // gives 255.
    x = _mm256_srli_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(x, 8)), 8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_or_si256(_mm256_and_si256(p, colour), _mm256_slli_epi32(x, 24)));
  }
  return i;
}

bool HasAvx2() {
  // The CPU is asked once; the static's initialisation is thread-safe.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

template <uint32_t kFormat>
void SampleAlphaBy(const PixelBuffer& tex, const SamplerState& smp, bool linear, int64_t s, int64_t ds, int64_t t,
                   int64_t dt, int n, uint32_t* out) {
#if defined(__x86_64__)
  // The vector filter needs A8R8G8B8 texels, linear filtering, a pitch in whole texels, AVX2 on
  // the CPU and the AVX2 blend kernels active, so choosing other kernels also turns these sampling
  // paths off.
  if (kFormat == kFormatA8R8G8B8 && linear && (tex.pitch & 3) == 0 && HasAvx2() &&
      &ActiveBlendKernels() == Avx2BlendKernels()) {
    SampleAlphaLinearAvx2(tex, smp, s, ds, t, dt, n, out, false, 0);
    return;
  }
#endif
  if (smp.address_u == kAddressClamp && smp.address_v == kAddressClamp) {
    SampleAlpha<kFormat, true>(tex, smp, linear, s, ds, t, dt, n, out);
  } else {
    SampleAlpha<kFormat, false>(tex, smp, linear, s, ds, t, dt, n, out);
  }
}

void ShadeShape(const DrawPlan& plan, const Interpolants& in, int py, int x0, int x1) {
  const RenderState& rs = *plan.state;
  const PixelBuffer& tex = rs.textures[0];
  // ShadeSpanSpecial only gets here with a constant diffuse: its RGB is the output colour and its
  // alpha the opacity.
  const uint32_t colour = in.diffuse & 0x00FFFFFFu, opacity = in.diffuse >> 24;
  uint32_t alpha[kChunk], cur[kChunk];
  for (int x = x0; x < x1; x += kChunk) {
    const int n = std::min(kChunk, x1 - x);
    const int64_t s = in.s[0].At(x, py), t = in.t[0].At(x, py);
#if defined(__x86_64__)
    // The vector routines do no opacity multiply, so they are used only when the diffuse alpha is
    // 255.
    if (opacity == 255 && tex.format == kFormatA8R8G8B8 && (tex.pitch & 3) == 0 && HasAvx2() &&
        &ActiveBlendKernels() == Avx2BlendKernels()) {
      if (in.linear[0]) {
        SampleAlphaLinearAvx2(tex, rs.samplers[0], s, in.s[0].dx, t, in.t[0].dx, n, cur, true, colour);
      } else {
        SampleAlphaPointAvx2(tex, rs.samplers[0], s, in.s[0].dx, t, in.t[0].dx, n, cur, true, colour);
      }
      WriteSpan(plan, cur, x, py, n, 255, 0);
      continue;
    }
#endif
    if (tex.format == kFormatA8) {
      SampleAlphaBy<kFormatA8>(tex, rs.samplers[0], in.linear[0], s, in.s[0].dx, t, in.t[0].dx, n, alpha);
    } else {
      SampleAlphaBy<kFormatA8R8G8B8>(tex, rs.samplers[0], in.linear[0], s, in.s[0].dx, t, in.t[0].dx, n, alpha);
    }
    // Opacity 255 skips Mul255, which leaves the alpha as it is.
    if (opacity == 255) {
      for (int i = 0; i < n; ++i) cur[i] = colour | alpha[i] << 24;
    } else {
      for (int i = 0; i < n; ++i) cur[i] = colour | Mul255(alpha[i], opacity) << 24;
    }
    WriteSpan(plan, cur, x, py, n, 255, 0);
  }
}

// Row `py` of a point-sampled stage read straight from memory when the span steps one texel per
// pixel along a row inside the picture (an unscaled, unturned draw); null otherwise.
const uint32_t* DirectRow(const PixelBuffer& tex, bool linear, int64_t s, int64_t ds, int64_t t, int64_t dt, int n) {
  // Needs point sampling, a row that does not change along the span (dt = 0), exactly one texel
  // per pixel, 32-bit texels, and all n texels inside the row: s at texel 10 with n = 16 on a
  // 20-texel texture returns null. The pointer is into the texture's own memory and is only read.
  if (linear || dt != 0 || ds != (int64_t{1} << kTexelBits) || tex.format != kFormatA8R8G8B8) return nullptr;
  const int64_t first = s >> kTexelBits, row = t >> kTexelBits;
  if (first < 0 || first + n > tex.width || row < 0 || row >= tex.height) return nullptr;
  return reinterpret_cast<const uint32_t*>(tex.bits + row * tex.pitch) + first;
}

void ShadeThroughMask(const DrawPlan& plan, const Interpolants& in, int py, int x0, int x1) {
  const RenderState& rs = *plan.state;
  const int level = static_cast<int>(rs.texture_factor >> 24);
  // The mask's alpha shifted by the level, by the mask's alpha.
  uint8_t shown[256];
  // shown[m] = clamp(m + level − 128, 0, 255); level 200 turns mask alpha 100 into 172, level 0
  // turns it into 0.
  for (int m = 0; m < 256; ++m) shown[m] = static_cast<uint8_t>(std::clamp(m + level - 128, 0, 255));
  uint32_t mask_row[kChunk], picture_row[kChunk], cur[kChunk];
  for (int x = x0; x < x1; x += kChunk) {
    const int n = std::min(kChunk, x1 - x);
    const int64_t s0 = in.s[0].At(x, py), t0 = in.t[0].At(x, py), s1 = in.s[1].At(x, py), t1 = in.t[1].At(x, py);
    const uint32_t* mask = DirectRow(rs.textures[0], in.linear[0], s0, in.s[0].dx, t0, in.t[0].dx, n);
    if (mask == nullptr) {
      SampleRow(rs.textures[0], rs.samplers[0], in.linear[0], s0, in.s[0].dx, t0, in.t[0].dx, n, mask_row);
      mask = mask_row;
    }
    const uint32_t* picture = DirectRow(rs.textures[1], in.linear[1], s1, in.s[1].dx, t1, in.t[1].dx, n);
    if (picture == nullptr) {
      SampleRow(rs.textures[1], rs.samplers[1], in.linear[1], s1, in.s[1].dx, t1, in.t[1].dx, n, picture_row);
      picture = picture_row;
    }
    int done = 0;
#if defined(__x86_64__)
    if (HasAvx2() && &ActiveBlendKernels() == Avx2BlendKernels())
      done = ThroughMaskAvx2(picture, mask, level - 128, cur, n);
#endif
    for (int i = done; i < n; ++i) {
      const uint32_t p = picture[i], a = p >> 24, q = shown[mask[i] >> 24];
      // An opaque picture texel takes q unchanged and skips the multiply.
      cur[i] = (p & 0x00FFFFFFu) | (a == 255 ? q : Mul255(a, q)) << 24;
    }
    WriteSpan(plan, cur, x, py, n, 255, 0);
  }
}

}  // namespace

SpanPattern FindSpanPattern(const RenderState& rs, int active_stages, const bool* samples) {
  const TextureStageState& s0 = rs.stages[0];
  const uint32_t factor_alpha = rs.texture_factor >> 24;
  // The shape pattern: one sampling stage on an A8R8G8B8 or A8 texture, colour from the diffuse
  // alone, and alpha the texture alpha times the diffuse alpha.
  if (active_stages == 1 && samples[0] &&
      (rs.textures[0].format == kFormatA8R8G8B8 || rs.textures[0].format == kFormatA8)) {
    // BlendFactorAlpha counts as the diffuse when the factor's alpha is 255 with the diffuse in
    // arg1, or 0 with it in arg2.
    const bool diffuse_colour =
        (s0.color_op == kOpSelectArg1 && s0.color_arg1 == kArgDiffuse) ||
        (s0.color_op == kOpBlendFactorAlpha && ((s0.color_arg1 == kArgDiffuse && factor_alpha == 255) ||
                                                (s0.color_arg2 == kArgDiffuse && factor_alpha == 0)));
    const bool shape_alpha =
        s0.alpha_op == kOpModulate && IsPair(s0.alpha_arg1, s0.alpha_arg2, kArgTexture, kArgDiffuse);
    if (diffuse_colour && shape_alpha) return SpanPattern::kShapeInDiffuse;
  }
  const TextureStageState& s1 = rs.stages[1];
  // The mask pattern: stage 0 sets alpha to texture AddSigned texture factor (the mask), stage 1
  // takes its texture's colour and multiplies its alpha by that current alpha; stage 0's colour is
  // replaced by stage 1, so its argument is not checked.
  if (active_stages == 2 && samples[0] && samples[1] && s0.color_op == kOpSelectArg1 && s0.alpha_op == kOpAddSigned &&
      IsPair(s0.alpha_arg1, s0.alpha_arg2, kArgTFactor, kArgTexture) && s1.color_op == kOpSelectArg1 &&
      s1.color_arg1 == kArgTexture && s1.alpha_op == kOpModulate &&
      IsPair(s1.alpha_arg1, s1.alpha_arg2, kArgTexture, kArgCurrent)) {
    return SpanPattern::kPictureThroughMask;
  }
  return SpanPattern::kGeneral;
}

bool ShadeSpanSpecial(const DrawPlan& plan, const Interpolants& in, int py, int x0, int x1) {
  switch (plan.span_pattern) {
    case SpanPattern::kShapeInDiffuse:
      // A Gouraud diffuse has no single colour, so the span goes back to the general pipeline.
      if (!in.constant_diffuse) return false;
      ShadeShape(plan, in, py, x0, x1);
      return true;
    case SpanPattern::kPictureThroughMask:
      ShadeThroughMask(plan, in, py, x0, x1);
      return true;
    default:
      return false;
  }
}

}  // namespace plat::raster::detail
