// Portable blend kernels, the generic factor blend and the choice between portable and AVX2.
#include "platform/gfx/raster/blend_kernels.h"

#include <algorithm>
#include <atomic>

#include "platform/gfx/raster/pipeline_state.h"
#include "platform/gfx/raster/pixel_math.h"

namespace plat::raster {
namespace {

// The highest kernel set allowed. It starts at the top level, so nothing is limited until
// SetSimdLevel lowers it; being atomic, a change on one thread reaches calls on another.
std::atomic<int> g_simd_level{static_cast<int>(SimdLevel::kAvx2)};

// src_or is applied before the opacity, so an OR that sets alpha is still scaled. At 255 the
// multiply is skipped, as Prepare8 skips it.
inline uint32_t Prepare(uint32_t s, uint32_t opacity, uint32_t src_or) {
  s |= src_or;
  if (opacity == 255) return s;
  return (s & 0x00FFFFFFu) | (Mul255(s >> 24, opacity) << 24);
}

void CopyScalar(const uint32_t* src, uint32_t* dst, int n, uint32_t opacity, uint32_t src_or, uint32_t dst_or) {
  for (int i = 0; i < n; ++i) dst[i] = Prepare(src[i], opacity, src_or) | dst_or;
}

// x / 255 rounded, for the two 16-bit lanes of x (red and blue, or alpha and green).
inline uint32_t Div255Pair(uint32_t x) {
  // A lane holds at most 255·255 + 128 = 65153, so nothing carries between lanes. For example,
  // 65025 becomes 65153, plus 254 is 65407, shifted gives 255.
  x += 0x00800080u;
  return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

void OverScalar(const uint32_t* src, uint32_t* dst, int n, uint32_t opacity, uint32_t src_or, uint32_t dst_or) {
  for (int i = 0; i < n; ++i) {
    uint32_t s = Prepare(src[i], opacity, src_or);
    uint32_t a = s >> 24;
    uint32_t d = dst[i];
    if (a == 0) {
      dst[i] = d | dst_or;
      continue;
    }
    if (a == 255) {
      dst[i] = s | dst_or;
      continue;
    }
    // Alpha blends like the colours: (a·a + target alpha·(255 − a)) / 255. For example, 200 at a =
    // 128 over 0 gives 25600 / 255, rounded to 100.
    uint32_t rb = Div255Pair((s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * (255 - a));
    uint32_t ag = Div255Pair(((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * (255 - a));
    dst[i] = (rb | (ag << 8)) | dst_or;
  }
}

template <int kOp>
void AddLikeScalar(const uint32_t* src, uint32_t* dst, int n, uint32_t opacity, uint32_t src_or, uint32_t dst_or) {
  for (int i = 0; i < n; ++i) {
    uint32_t s = Prepare(src[i], opacity, src_or);
    uint32_t a = s >> 24;
    uint32_t d = dst[i];
    uint32_t r = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      // Every channel, alpha included, is scaled by the source alpha, then saturated. For example,
      // with a target of 200 and a scaled 100, add gives 255, subtract gives 0 and reverse
      // subtract gives 100.
      int m = static_cast<int>(Mul255(Channel(s, sh), a));
      int c = static_cast<int>(Channel(d, sh));
      int v = kOp == kBlendOpAdd        ? std::min(255, c + m)
              : kOp == kBlendOpSubtract ? std::max(0, m - c)
                                        : std::max(0, c - m);
      r |= static_cast<uint32_t>(v) << sh;
    }
    dst[i] = r | dst_or;
  }
}

void ExpandScalar(const uint16_t* src, uint32_t* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = ExpandA4R4G4B4(src[i]);
}

// Order must follow the fields of BlendKernels.
constexpr BlendKernels kScalar = {ExpandScalar,
                                  CopyScalar,
                                  OverScalar,
                                  AddLikeScalar<kBlendOpAdd>,
                                  AddLikeScalar<kBlendOpSubtract>,
                                  AddLikeScalar<kBlendOpRevSubtract>};

// Any other factor, ZERO included, weighs its side by 0.
inline int Factor(uint32_t factor, int alpha) {
  switch (factor) {
    case kBlendOne:
      return 255;
    case kBlendSrcAlpha:
      return alpha;
    case kBlendInvSrcAlpha:
      return 255 - alpha;
    default:
      return 0;
  }
}

}  // namespace

const BlendKernels& ScalarBlendKernels() {
  return kScalar;
}

const BlendKernels& ActiveBlendKernels() {
  // Probed once, on the first call. The level is read on every call, so SetSimdLevel affects later
  // calls.
  static const BlendKernels* avx2 = Avx2BlendKernels();
  static const BlendKernels* sse2 = Sse2BlendKernels();
  int level = g_simd_level.load(std::memory_order_relaxed);
  if (avx2 != nullptr && level >= static_cast<int>(SimdLevel::kAvx2)) return *avx2;
  if (sse2 != nullptr && level >= static_cast<int>(SimdLevel::kSse2)) return *sse2;
  return kScalar;
}

void SetSimdLevel(SimdLevel level) {
  g_simd_level.store(static_cast<int>(level));
}

void BlendRowGeneric(const uint32_t* src, uint32_t* dst, int n, uint32_t src_factor, uint32_t dst_factor, uint32_t op,
                     uint32_t dst_or) {
  for (int i = 0; i < n; ++i) {
    uint32_t s = src[i];
    uint32_t d = dst[i];
    // Both factors come from the source alpha; no opacity or src_or applies here.
    int a = static_cast<int>(s >> 24);
    int fs = Factor(src_factor, a);
    int fd = Factor(dst_factor, a);
    uint32_t r = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      int ps = static_cast<int>(Channel(s, sh)) * fs;
      int pd = static_cast<int>(Channel(d, sh)) * fd;
      int x = op == kBlendOpSubtract ? ps - pd : op == kBlendOpRevSubtract ? pd - ps : ps + pd;
      // The clamp saturates sums and floors differences at 0, keeping the quotient within one
      // channel.
      x = std::clamp(x, 0, 255 * 255);
      r |= Div255(static_cast<uint32_t>(x)) << sh;
    }
    dst[i] = r | dst_or;
  }
}

}  // namespace plat::raster
