// AVX2 versions of the blend kernels, eight pixels at a time, with the portable arithmetic
// (each lane computes exactly what the scalar kernel computes). Chosen at run time.
#include "platform/gfx/raster/blend_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "platform/gfx/raster/pipeline_state.h"
#include "platform/gfx/raster/pixel_math.h"

// Builds single functions for AVX2 while the file stays portable; kAvx2 is reachable only through
// Avx2BlendKernels, which returns it only where the processor has AVX2.
#define MORVANE_AVX2 __attribute__((target("avx2")))

namespace plat::raster {
namespace {

// Sixteen 16-bit lanes at once. Each must hold at most 255·255 so that adding 128 stays below
// 65536, the same bound and rounding as Div255Pair, so the lanes give the portable results.
MORVANE_AVX2 inline __m256i Div255x16(__m256i x) {
  // (t + (t >> 8)) >> 8 with t = x + 128 equals the high half of t·257.
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Lanes below n set (n = 1..8), for the masked loads and stores of a row's last pixels.
MORVANE_AVX2 inline __m256i TailMask(int n) {
  // Lane k is all ones when n > k; for example, n = 3 sets lanes 0, 1 and 2.
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

MORVANE_AVX2 inline __m256i Load8(const uint32_t* p, int n) {
  if (n >= 8) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  // A masked load does not touch the memory of cleared lanes and reads them as zero, so a row's
  // last pixels load without reading past its end.
  return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), TailMask(n));
}
MORVANE_AVX2 inline void Store8(uint32_t* p, __m256i v, int n) {
  if (n >= 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  } else {
    // Cleared lanes leave their memory unwritten.
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), TailMask(n), v);
  }
}

// Source pixels with src_or applied and alpha multiplied by opacity.
MORVANE_AVX2 inline __m256i Prepare8(const uint32_t* src, int n, __m256i src_or, uint32_t opacity) {
  __m256i s = _mm256_or_si256(Load8(src, n), src_or);
  if (opacity == 255) return s;
  // Alpha sits in each lane's low byte and opacity in the low half of its lane, so the 16-bit
  // multiply gives a·opacity, at most 65025. The rounding follows Div255x16: alpha 255 at opacity
  // 128 gives 32640 + 128 = 32768, plus 128, shifted gives 128.
  __m256i a = _mm256_srli_epi32(s, 24);
  a = _mm256_mullo_epi16(a, _mm256_set1_epi32(static_cast<int>(opacity)));
  a = _mm256_add_epi32(a, _mm256_set1_epi32(128));
  a = _mm256_srli_epi32(_mm256_add_epi32(a, _mm256_srli_epi32(a, 8)), 8);
  return _mm256_or_si256(_mm256_and_si256(s, _mm256_set1_epi32(0x00FFFFFF)), _mm256_slli_epi32(a, 24));
}

MORVANE_AVX2 inline __m256i AlphaLo(__m256i s) {
  // Within each 128-bit half, copies alpha bytes 3 and 7 (that half's pixels 0 and 1) into the
  // four 16-bit slots unpacklo_epi8 gives each pixel; −1 clears the high byte. AlphaHi does the
  // same with bytes 11 and 15 for unpackhi_epi8.
  const __m256i m = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3, -1, 3, -1,
                                     7, -1, 7, -1, 7, -1, 7, -1);
  return _mm256_shuffle_epi8(s, m);
}
MORVANE_AVX2 inline __m256i AlphaHi(__m256i s) {
  const __m256i m = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11, -1, 11,
                                     -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
  return _mm256_shuffle_epi8(s, m);
}

// Each channel times its pixel's alpha, /255 rounded.
MORVANE_AVX2 inline __m256i MulByAlpha(__m256i s) {
  const __m256i zero = _mm256_setzero_si256();
  // Unpack, multiply and pack all work per 128-bit half, so pixels keep their order. packus never
  // saturates, since each quotient is at most 255.
  __m256i lo = Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), AlphaLo(s)));
  __m256i hi = Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), AlphaHi(s)));
  return _mm256_packus_epi16(lo, hi);
}

// Eight prepared source pixels over eight target pixels, for a group with mixed alpha.
MORVANE_AVX2 inline __m256i OverFull8(__m256i s, const uint32_t* pd, __m256i vdst_or) {
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i zero = _mm256_setzero_si256();
  // Loads eight whole target pixels, so only groups lying wholly inside the row may use it.
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pd));
  const __m256i al = AlphaLo(s), ah = AlphaHi(s);
  // Source alpha·a plus target alpha·(255 − a) blends alpha like the colours; each sum is at most
  // 255·255 and fits 16 bits.
  const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), al),
                                      _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(c255, al)));
  const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), ah),
                                      _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(c255, ah)));
  return _mm256_or_si256(_mm256_packus_epi16(Div255x16(lo), Div255x16(hi)), vdst_or);
}

MORVANE_AVX2 void CopyAvx2(const uint32_t* src, uint32_t* dst, int n, uint32_t opacity, uint32_t src_or,
                           uint32_t dst_or) {
  const __m256i vsrc_or = _mm256_set1_epi32(static_cast<int>(src_or));
  const __m256i vdst_or = _mm256_set1_epi32(static_cast<int>(dst_or));
  int i = 0;
  if (opacity == 255) {
    // A plain copy with the two ORs: whole groups need no masks.
    const __m256i both_or = _mm256_or_si256(vsrc_or, vdst_or);
    for (; i + 16 <= n; i += 16) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(a, both_or));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), _mm256_or_si256(b, both_or));
    }
  }
  // Takes the remainder, and every pixel below full opacity. The last group is masked, so pixels
  // past n are neither read nor written.
  for (; i < n; i += 8) {
    int m = n - i;
    Store8(dst + i, _mm256_or_si256(Prepare8(src + i, m, vsrc_or, opacity), vdst_or), m);
  }
}

MORVANE_AVX2 void OverAvx2(const uint32_t* src, uint32_t* dst, int n, uint32_t opacity, uint32_t src_or,
                           uint32_t dst_or) {
  const __m256i vsrc_or = _mm256_set1_epi32(static_cast<int>(src_or));
  const __m256i vdst_or = _mm256_set1_epi32(static_cast<int>(dst_or));
  const __m256i alpha_mask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i zero = _mm256_setzero_si256();
  // Opaque pixels under an opacity all take that opacity as their alpha: their blend needs no
  // per-pixel alpha (a cross-fade of a whole picture).
  const __m256i opacity16 = _mm256_set1_epi16(static_cast<int16_t>(opacity));
  const __m256i rest16 = _mm256_set1_epi16(static_cast<int16_t>(255 - opacity));
  const __m256i opacity_lanes = _mm256_set1_epi32(static_cast<int>(opacity << 24));
  int i = 0;
  // Only at full opacity; a remainder under sixteen falls to the loop below.
  if (opacity == 255) {
    // Whole groups of sixteen: pictures are mostly wholly clear or wholly opaque over long runs,
    // which need neither masks nor arithmetic.
    for (; i + 16 <= n; i += 16) {
      const __m256i s0 = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), vsrc_or);
      const __m256i s1 = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8)), vsrc_or);
      const __m256i a0 = _mm256_and_si256(s0, alpha_mask), a1 = _mm256_and_si256(s1, alpha_mask);
      const __m256i any = _mm256_or_si256(a0, a1);
      uint32_t* pd = dst + i;
      // All sixteen alphas are zero: the target stays, with dst_or applied only when it is
      // nonzero.
      if (_mm256_testz_si256(any, any)) {
        if (dst_or != 0) {
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(pd),
                              _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pd)), vdst_or));
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(pd + 8),
                              _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pd + 8)), vdst_or));
        }
        continue;
      }
      // The AND equals the mask in a lane only when both its pixels are opaque; movemask −1 means
      // all 32 bytes matched.
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(a0, a1), alpha_mask)) == -1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pd), _mm256_or_si256(s0, vdst_or));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pd + 8), _mm256_or_si256(s1, vdst_or));
        continue;
      }
      // Mixed groups blend both halves in full; clear lanes come out as the target and opaque ones
      // as the source.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(pd), OverFull8(s0, pd, vdst_or));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(pd + 8), OverFull8(s1, pd + 8, vdst_or));
    }
  }
  for (; i < n; i += 8) {
    const int m = n - i;
    if (opacity != 255 && m >= 8) {
      const __m256i raw = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), vsrc_or);
      // Only when all eight pixels are opaque after src_or; any other group takes the general path
      // below.
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(raw, alpha_mask), alpha_mask)) == -1) {
        // The source's alpha channel becomes the opacity, as the general preparation makes it.
        const __m256i s = _mm256_or_si256(_mm256_andnot_si256(alpha_mask, raw), opacity_lanes);
        uint32_t* pd = dst + i;
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pd));
        // All pixels mix with the same weights, opacity and 255 − opacity, so no alpha shuffles
        // are needed. Alpha ends as (opacity·opacity + target alpha·(255 − opacity)) / 255, as in
        // the general blend.
        const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), opacity16),
                                            _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), rest16));
        const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), opacity16),
                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), rest16));
        __m256i r = _mm256_packus_epi16(Div255x16(lo), Div255x16(hi));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pd), _mm256_or_si256(r, vdst_or));
        continue;
      }
    }
    // Lanes past the end read as transparent and are not stored.
    __m256i s = Prepare8(src + i, m, vsrc_or, opacity);
    uint32_t* pd = dst + i;
    __m256i a = _mm256_and_si256(s, alpha_mask);
    // No alpha in any lane, real or past the end: the target keeps its pixels.
    if (_mm256_testz_si256(a, a)) {
      if (dst_or != 0) Store8(pd, _mm256_or_si256(Load8(pd, m), vdst_or), m);
      continue;
    }
    // A short group never counts as opaque, because its zeroed tail lanes fail the test.
    if (m >= 8 && _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, alpha_mask)) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(pd), _mm256_or_si256(s, vdst_or));
      continue;
    }
    __m256i d = Load8(pd, m);
    __m256i al = AlphaLo(s), ah = AlphaHi(s);
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), al),
                                  _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(c255, al)));
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), ah),
                                  _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(c255, ah)));
    __m256i r = _mm256_packus_epi16(Div255x16(lo), Div255x16(hi));
    Store8(pd, _mm256_or_si256(r, vdst_or), m);
  }
}

template <int kOp>
MORVANE_AVX2 void AddLikeAvx2(const uint32_t* src, uint32_t* dst, int n, uint32_t opacity, uint32_t src_or,
                              uint32_t dst_or) {
  const __m256i vsrc_or = _mm256_set1_epi32(static_cast<int>(src_or));
  const __m256i vdst_or = _mm256_set1_epi32(static_cast<int>(dst_or));
  for (int i = 0; i < n; i += 8) {
    const int count = n - i;
    // Scales every channel, alpha included, by the prepared alpha, as the portable kernel does.
    __m256i m = MulByAlpha(Prepare8(src + i, count, vsrc_or, opacity));
    __m256i d = Load8(dst + i, count);
    // Unsigned saturating byte arithmetic gives the portable min(255, c + m), max(0, m − c) and
    // max(0, c − m).
    __m256i r = kOp == kBlendOpAdd        ? _mm256_adds_epu8(d, m)
                : kOp == kBlendOpSubtract ? _mm256_subs_epu8(m, d)
                                          : _mm256_subs_epu8(d, m);
    Store8(dst + i, _mm256_or_si256(r, vdst_or), count);
  }
}

MORVANE_AVX2 void ExpandAvx2(const uint16_t* src, uint32_t* dst, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // Zero-extends eight 16-bit pixels to one per 32-bit lane.
    __m256i v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    // Each nibble to the low half of its byte, then x·17 = x | x << 4.
    __m256i x =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(v, _mm256_set1_epi32(0xF)),
                                        _mm256_and_si256(_mm256_slli_epi32(v, 4), _mm256_set1_epi32(0xF00))),
                        _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi32(v, 8), _mm256_set1_epi32(0xF0000)),
                                        _mm256_and_si256(_mm256_slli_epi32(v, 12), _mm256_set1_epi32(0xF000000))));
    // For example, 0xF80A spreads to 0x0F08000A and becomes 0xFF8800AA.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(x, _mm256_slli_epi32(x, 4)));
  }
  // The last up to seven pixels use the portable conversion.
  for (; i < n; ++i) dst[i] = ExpandA4R4G4B4(src[i]);
}

constexpr BlendKernels kAvx2 = {ExpandAvx2,
                                CopyAvx2,
                                OverAvx2,
                                AddLikeAvx2<kBlendOpAdd>,
                                AddLikeAvx2<kBlendOpSubtract>,
                                AddLikeAvx2<kBlendOpRevSubtract>};

}  // namespace

const BlendKernels* Avx2BlendKernels() {
  // Asked at run time; ActiveBlendKernels keeps the answer in a static, so it asks once.
  return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
}

}  // namespace plat::raster

#else

namespace plat::raster {
// Other processors have no AVX2 kernels, so the choice falls back to SSE2 or the portable set.
const BlendKernels* Avx2BlendKernels() {
  return nullptr;
}
}  // namespace plat::raster

#endif
