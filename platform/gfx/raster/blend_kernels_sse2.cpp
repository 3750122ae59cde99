// SSE2 versions of the blend kernels, four pixels at a time, for processors without AVX2 (every
// x86-64 processor has SSE2). Same arithmetic as the portable kernels.
#include "platform/gfx/raster/blend_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

#include "platform/gfx/raster/pipeline_state.h"

// The target attribute lets these functions use SSE2 intrinsics even when the rest of the build
// does not enable SSE2, as on 32-bit x86.
#define MORVANE_SSE2 __attribute__((target("sse2")))

namespace plat::raster {
namespace {

// Divides eight 16-bit lanes by 255, rounding to nearest, for values up to 255·255. It computes
// (x+128)·257 >> 16, which gives the same result as the scalar Div255. The largest input, 65025 +
// 128 = 65153, still fits in an unsigned 16-bit lane.
MORVANE_SSE2 inline __m128i Div255x8(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Loads four source pixels and ORs in src_or. It then scales only the alpha byte by opacity,
// rounding as Div255 does, and leaves the colour channels untouched. For example, alpha 200 with
// opacity 128 gives 25600 + 128 = 25728, and (25728 + 100) >> 8 = 100.
MORVANE_SSE2 inline __m128i Prepare4(const uint32_t* src, __m128i src_or, uint32_t opacity) {
  __m128i s = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), src_or);
  if (opacity == 255) return s;
  __m128i a = _mm_srli_epi32(s, 24);
  // The 16-bit multiply is exact here: alpha sits in the low half of each 32-bit lane with a zero
  // high half, and with opacity at most 255 the product fits 16 bits.
  a = _mm_mullo_epi16(a, _mm_set1_epi32(static_cast<int>(opacity)));
  a = _mm_add_epi32(a, _mm_set1_epi32(128));
  a = _mm_srli_epi32(_mm_add_epi32(a, _mm_srli_epi32(a, 8)), 8);
  return _mm_or_si128(_mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF)), _mm_slli_epi32(a, 24));
}

// The alpha of each of the two pixels in 16-bit lanes, replicated over its four channels.
MORVANE_SSE2 inline __m128i SpreadAlpha(__m128i px16) {
  // After widening, each 64-bit half holds one pixel as B, G, R, A lanes, so lane 3 of each half
  // is its alpha.
  __m128i lo = _mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3));
  return _mm_shufflehi_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3));
}

// Handles four pixels per pass and never reads the destination. The 0 to 3 leftover pixels go
// through the scalar copy.
MORVANE_SSE2 void CopySse2(const uint32_t* src, uint32_t* dst, int n, uint32_t opacity, uint32_t src_or,
                           uint32_t dst_or) {
  const __m128i vsrc_or = _mm_set1_epi32(static_cast<int>(src_or));
  const __m128i vdst_or = _mm_set1_epi32(static_cast<int>(dst_or));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(Prepare4(src + i, vsrc_or, opacity), vdst_or));
  }
  ScalarBlendKernels().copy(src + i, dst + i, n - i, opacity, src_or, dst_or);
}

// Computes source over destination per channel, alpha included, as (s·a + d·(255−a)) / 255 with a
// single rounding.
MORVANE_SSE2 void OverSse2(const uint32_t* src, uint32_t* dst, int n, uint32_t opacity, uint32_t src_or,
                           uint32_t dst_or) {
  const __m128i vsrc_or = _mm_set1_epi32(static_cast<int>(src_or));
  const __m128i vdst_or = _mm_set1_epi32(static_cast<int>(dst_or));
  const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i s = Prepare4(src + i, vsrc_or, opacity);
    __m128i* pd = reinterpret_cast<__m128i*>(dst + i);
    __m128i a = _mm_and_si128(s, alpha_mask);
    // The mask is 0xFFFF only when all four alphas are zero. The blend then leaves the destination
    // unchanged, so the destination is rewritten only when dst_or has bits to force.
    int transparent = _mm_movemask_epi8(_mm_cmpeq_epi32(a, zero));
    if (transparent == 0xFFFF) {
      if (dst_or != 0) _mm_storeu_si128(pd, _mm_or_si128(_mm_loadu_si128(pd), vdst_or));
      continue;
    }
    // When all four pixels are opaque, s·255 + d·0 divided by 255 is s, so the source is stored
    // directly.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha_mask)) == 0xFFFF) {
      _mm_storeu_si128(pd, _mm_or_si128(s, vdst_or));
      continue;
    }
    __m128i d = _mm_loadu_si128(pd);
    // lo holds pixels 0 and 1, hi holds pixels 2 and 3. Each sum is at most 255·a + 255·(255−a) =
    // 65025, so it fits an unsigned 16-bit lane.
    __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
    __m128i al = SpreadAlpha(sl), ah = SpreadAlpha(sh);
    __m128i lo =
        _mm_add_epi16(_mm_mullo_epi16(sl, al), _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(c255, al)));
    __m128i hi =
        _mm_add_epi16(_mm_mullo_epi16(sh, ah), _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(c255, ah)));
    _mm_storeu_si128(pd, _mm_or_si128(_mm_packus_epi16(Div255x8(lo), Div255x8(hi)), vdst_or));
  }
  ScalarBlendKernels().over(src + i, dst + i, n - i, opacity, src_or, dst_or);
}

// kOp selects add, subtract or reverse subtract at compile time. Every source channel, alpha
// included, is first multiplied by the source alpha. It is then combined with the destination
// using saturating byte arithmetic. For example, with m = 100 and d = 150, subtract gives 0 and
// reverse subtract gives 50.
template <int kOp>
MORVANE_SSE2 void AddLikeSse2(const uint32_t* src, uint32_t* dst, int n, uint32_t opacity, uint32_t src_or,
                              uint32_t dst_or) {
  const __m128i vsrc_or = _mm_set1_epi32(static_cast<int>(src_or));
  const __m128i vdst_or = _mm_set1_epi32(static_cast<int>(dst_or));
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i s = Prepare4(src + i, vsrc_or, opacity);
    __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
    __m128i m = _mm_packus_epi16(Div255x8(_mm_mullo_epi16(sl, SpreadAlpha(sl))),
                                 Div255x8(_mm_mullo_epi16(sh, SpreadAlpha(sh))));
    __m128i* pd = reinterpret_cast<__m128i*>(dst + i);
    __m128i d = _mm_loadu_si128(pd);
    __m128i r = kOp == kBlendOpAdd        ? _mm_adds_epu8(d, m)
                : kOp == kBlendOpSubtract ? _mm_subs_epu8(m, d)
                                          : _mm_subs_epu8(d, m);
    _mm_storeu_si128(pd, _mm_or_si128(r, vdst_or));
  }
  const BlendKernels& scalar = ScalarBlendKernels();
  // The leftover pixels use the scalar kernel for the same operation.
  BlendRowFn tail = kOp == kBlendOpAdd ? scalar.add : kOp == kBlendOpSubtract ? scalar.sub : scalar.revsub;
  tail(src + i, dst + i, n - i, opacity, src_or, dst_or);
}

// Widens four A4R4G4B4 pixels at a time. Each nibble moves to the low half of its byte, and x |
// x<<4 then equals x·17 because a nibble has no carry. For example, 0xA becomes 0xAA = 170.
MORVANE_SSE2 void ExpandSse2(const uint16_t* src, uint32_t* dst, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i v = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i)), _mm_setzero_si128());
    __m128i x = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(0xF)), _mm_and_si128(_mm_slli_epi32(v, 4), _mm_set1_epi32(0xF00))),
        _mm_or_si128(_mm_and_si128(_mm_slli_epi32(v, 8), _mm_set1_epi32(0xF0000)),
                     _mm_and_si128(_mm_slli_epi32(v, 12), _mm_set1_epi32(0xF000000))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(x, _mm_slli_epi32(x, 4)));
  }
  ScalarBlendKernels().expand_a4r4g4b4(src + i, dst + i, n - i);
}

// The entries are positional and must follow the field order of BlendKernels.
constexpr BlendKernels kSse2 = {ExpandSse2,
                                CopySse2,
                                OverSse2,
                                AddLikeSse2<kBlendOpAdd>,
                                AddLikeSse2<kBlendOpSubtract>,
                                AddLikeSse2<kBlendOpRevSubtract>};

}  // namespace

// Null when the processor reports no SSE2.
const BlendKernels* Sse2BlendKernels() {
  return __builtin_cpu_supports("sse2") ? &kSse2 : nullptr;
}

}  // namespace plat::raster

#else

namespace plat::raster {
// Builds for other processors have no SSE2 table.
const BlendKernels* Sse2BlendKernels() {
  return nullptr;
}
}  // namespace plat::raster

#endif
