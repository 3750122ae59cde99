// Texture sampling along a span: point and linear filters, clamp and wrap addressing.
#include <cstdint>

#include "platform/gfx/raster/pixel_math.h"
#include "platform/gfx/raster/raster_internal.h"

namespace plat::raster::detail {
namespace {

// s and t are fixed-point texel positions with kTexelBits fraction bits. The integer part picks
// the texel after addressing, and the fraction is ignored.
template <uint32_t kFormat>
void SamplePoint(const PixelBuffer& tex, const SamplerState& smp, int64_t s, int64_t ds, int64_t t, int64_t dt, int n,
                 uint32_t* out) {
  const uint8_t* bits = tex.bits;
  // With dt zero, t is the same for every pixel of the span, so the row address is computed once.
  if (dt == 0) {
    // Rows of a quad that is not rotated read one texture row.
    const uint8_t* row =
        bits + static_cast<int64_t>(AddressTexel(t >> kTexelBits, tex.height, smp.address_v)) * tex.pitch;
    for (int k = 0; k < n; ++k, s += ds) {
      out[k] = LoadPixel(kFormat, row, AddressTexel(s >> kTexelBits, tex.width, smp.address_u));
    }
    return;
  }
  for (int k = 0; k < n; ++k, s += ds, t += dt) {
    int i = AddressTexel(s >> kTexelBits, tex.width, smp.address_u);
    int j = AddressTexel(t >> kTexelBits, tex.height, smp.address_v);
    out[k] = LoadPixel(kFormat, bits + static_cast<int64_t>(j) * tex.pitch, i);
  }
}

// Two channels of a pixel 32 bits apart, so that four weighted texels sum without carrying over.
inline uint64_t SpreadRB(uint32_t p) {
  // Red stays in bits 0-7 and blue moves to bits 32-39. Weights sum to 65536, so each lane's sum
  // is at most 255 * 65536 plus rounding, which is below 2^24 and never reaches the other lane.
  return (p & 0xFF) | (static_cast<uint64_t>(p & 0xFF0000) << 16);
}
inline uint64_t SpreadAG(uint32_t p) {
  // Green moves from bits 8-15 down to 0-7 and alpha from bits 24-31 up to 32-39, in the same
  // two-lane layout as SpreadRB.
  return ((p >> 8) & 0xFF) | (static_cast<uint64_t>(p & 0xFF000000) << 8);
}

template <uint32_t kFormat, bool kClamp>
void SampleLinear(const PixelBuffer& tex, const SamplerState& smp, int64_t s, int64_t ds, int64_t t, int64_t dt, int n,
                  uint32_t* out) {
  // Subtracting half a texel puts texel centres on whole numbers, and kDrop/kRound round to 8
  // fraction bits. For example, s at 3.5 texels gives s8 = 768, fx = 0 and texel 3 alone.
  constexpr int64_t kHalf = int64_t{1} << (kTexelBits - 1);
  constexpr int kDrop = kTexelBits - 8;
  constexpr int64_t kRound = int64_t{1} << (kDrop - 1);
  const uint8_t* bits = tex.bits;
  const int w = tex.width, h = tex.height;
  auto clamp_or_wrap_u = [&](int64_t i) {
    // This is used only when both axes clamp. The index is held to 0..w-1, so the right neighbour
    // of the last texel is the last texel itself.
    if constexpr (kClamp) return static_cast<int>(i < 0 ? 0 : i >= w ? w - 1 : i);
    return AddressTexel(i, w, smp.address_u);
  };
  auto clamp_or_wrap_v = [&](int64_t i) {
    if constexpr (kClamp) return static_cast<int>(i < 0 ? 0 : i >= h ? h - 1 : i);
    return AddressTexel(i, h, smp.address_v);
  };
  for (int k = 0; k < n; ++k, s += ds, t += dt) {
    int64_t s8 = (s - kHalf + kRound) >> kDrop;  // 1/256 texel
    int64_t t8 = (t - kHalf + kRound) >> kDrop;
    uint32_t fx = static_cast<uint32_t>(s8 & 255), fy = static_cast<uint32_t>(t8 & 255);
    // The +1 neighbour is addressed independently of i0. At an edge, the two therefore may not be
    // adjacent in memory.
    int i0 = clamp_or_wrap_u(s8 >> 8), i1 = clamp_or_wrap_u((s8 >> 8) + 1);
    const uint8_t* r0 = bits + static_cast<int64_t>(clamp_or_wrap_v(t8 >> 8)) * tex.pitch;
    const uint8_t* r1 = bits + static_cast<int64_t>(clamp_or_wrap_v((t8 >> 8) + 1)) * tex.pitch;
    uint32_t c00 = LoadPixel(kFormat, r0, i0);
    // Exactly on a texel centre, one texel is returned and three loads and the blend are skipped.
    if (fx == 0 && fy == 0) {
      out[k] = c00;
      continue;
    }
    uint32_t c10 = LoadPixel(kFormat, r0, i1), c01 = LoadPixel(kFormat, r1, i0), c11 = LoadPixel(kFormat, r1, i1);
    // The four weights always sum to 65536. For example, fx = 64 and fy = 0 give w00 = 49152 and
    // w10 = 16384: three quarters of the left texel and one quarter of the right.
    uint64_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
    // This adds 0x8000 to each lane so that the following shift by 16 rounds to nearest instead of
    // truncating.
    constexpr uint64_t kHalfWeight = 0x0000800000008000ull;
    uint64_t rb = SpreadRB(c00) * w00 + SpreadRB(c10) * w10 + SpreadRB(c01) * w01 + SpreadRB(c11) * w11 + kHalfWeight;
    uint64_t ag = SpreadAG(c00) * w00 + SpreadAG(c10) * w10 + SpreadAG(c01) * w01 + SpreadAG(c11) * w11 + kHalfWeight;
    // Each lane's result sits 16 bits above its lane start. Red comes from bits 16-23 and blue
    // from 48-55 shifted down by 32; green and alpha are realigned the same way.
    out[k] = static_cast<uint32_t>(((rb >> 16) & 0xFF) | ((rb >> 32) & 0xFF0000) | ((ag >> 8) & 0xFF00) |
                                   ((ag >> 24) & 0xFF000000));
  }
}

template <uint32_t kFormat>
void Sample(const PixelBuffer& tex, const SamplerState& smp, bool linear, int64_t s, int64_t ds, int64_t t, int64_t dt,
            int n, uint32_t* out) {
  if (linear) {
    // The cheaper clamp specialisation needs both axes clamped. Any other pair goes through
    // AddressTexel per axis.
    if (smp.address_u == kAddressClamp && smp.address_v == kAddressClamp) {
      SampleLinear<kFormat, true>(tex, smp, s, ds, t, dt, n, out);
    } else {
      SampleLinear<kFormat, false>(tex, smp, s, ds, t, dt, n, out);
    }
  } else {
    SamplePoint<kFormat>(tex, smp, s, ds, t, dt, n, out);
  }
}

}  // namespace

void SampleRow(const PixelBuffer& tex, const SamplerState& smp, bool linear, int64_t s, int64_t ds, int64_t t,
               int64_t dt, int n, uint32_t* out) {
  switch (tex.format) {
    case kFormatA8R8G8B8:
      return Sample<kFormatA8R8G8B8>(tex, smp, linear, s, ds, t, dt, n, out);
    case kFormatX8R8G8B8:
      return Sample<kFormatX8R8G8B8>(tex, smp, linear, s, ds, t, dt, n, out);
    case kFormatA4R4G4B4:
      return Sample<kFormatA4R4G4B4>(tex, smp, linear, s, ds, t, dt, n, out);
    case kFormatA8:
      return Sample<kFormatA8>(tex, smp, linear, s, ds, t, dt, n, out);
    // Formats without a loader sample as zero, which is transparent black.
    default:
      for (int k = 0; k < n; ++k) out[k] = 0;
  }
}

}  // namespace plat::raster::detail
