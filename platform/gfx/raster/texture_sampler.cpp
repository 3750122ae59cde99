// Texture sampling along a span: point and linear filters, clamp and wrap addressing.
#include <cstdint>

#include "platform/gfx/raster/pixel_math.h"
#include "platform/gfx/raster/raster_internal.h"

namespace plat::raster::detail {
namespace {

template <uint32_t kFormat>
void SamplePoint(const PixelBuffer& tex, const SamplerState& smp, int64_t s, int64_t ds, int64_t t, int64_t dt, int n,
                 uint32_t* out) {
  const uint8_t* bits = tex.bits;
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

template <uint32_t kFormat>
void SampleLinear(const PixelBuffer& tex, const SamplerState& smp, int64_t s, int64_t ds, int64_t t, int64_t dt, int n,
                  uint32_t* out) {
  constexpr int64_t kHalf = int64_t{1} << (kTexelBits - 1);
  constexpr int kDrop = kTexelBits - 8;
  constexpr int64_t kRound = int64_t{1} << (kDrop - 1);
  const uint8_t* bits = tex.bits;
  for (int k = 0; k < n; ++k, s += ds, t += dt) {
    int64_t s8 = (s - kHalf + kRound) >> kDrop;  // 1/256 texel
    int64_t t8 = (t - kHalf + kRound) >> kDrop;
    uint32_t fx = static_cast<uint32_t>(s8 & 255), fy = static_cast<uint32_t>(t8 & 255);
    int i0 = AddressTexel(s8 >> 8, tex.width, smp.address_u);
    int i1 = AddressTexel((s8 >> 8) + 1, tex.width, smp.address_u);
    const uint8_t* r0 = bits + static_cast<int64_t>(AddressTexel(t8 >> 8, tex.height, smp.address_v)) * tex.pitch;
    const uint8_t* r1 = bits + static_cast<int64_t>(AddressTexel((t8 >> 8) + 1, tex.height, smp.address_v)) * tex.pitch;
    uint32_t c00 = LoadPixel(kFormat, r0, i0), c10 = LoadPixel(kFormat, r0, i1);
    uint32_t c01 = LoadPixel(kFormat, r1, i0), c11 = LoadPixel(kFormat, r1, i1);
    if (fx == 0 && fy == 0) {
      out[k] = c00;
      continue;
    }
    uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
    uint32_t r = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      uint32_t v = Channel(c00, sh) * w00 + Channel(c10, sh) * w10 + Channel(c01, sh) * w01 + Channel(c11, sh) * w11;
      r |= ((v + 32768) >> 16) << sh;
    }
    out[k] = r;
  }
}

template <uint32_t kFormat>
void Sample(const PixelBuffer& tex, const SamplerState& smp, bool linear, int64_t s, int64_t ds, int64_t t, int64_t dt,
            int n, uint32_t* out) {
  if (linear) {
    SampleLinear<kFormat>(tex, smp, s, ds, t, dt, n, out);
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
    default:
      for (int k = 0; k < n; ++k) out[k] = 0;
  }
}

}  // namespace plat::raster::detail
