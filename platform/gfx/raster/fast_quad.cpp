// The fast path for what a frame mostly is: axis-aligned, point-sampled quads showing a texture
// with an opacity, copied or blended. It reads the same planes as the general path and ends in the
// same row kernels, so it gives the same pixels; it only skips per-pixel set-up.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/raster/pixel_math.h"
#include "platform/gfx/raster/raster_internal.h"

namespace plat::raster::detail {
namespace {

int64_t CeilDiv256(int64_t a) {
  return -((-a) >> kSubpixelBits);
}

template <uint32_t kFormat>
void Fetch(const uint8_t* row, const int32_t* columns, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i) out[i] = LoadPixel(kFormat, row, columns[i]);
}

void FetchRow(uint32_t format, const uint8_t* row, const int32_t* columns, int n, uint32_t* out) {
  switch (format) {
    case kFormatA8R8G8B8:
      return Fetch<kFormatA8R8G8B8>(row, columns, n, out);
    case kFormatX8R8G8B8:
      return Fetch<kFormatX8R8G8B8>(row, columns, n, out);
    case kFormatA4R4G4B4:
      return Fetch<kFormatA4R4G4B4>(row, columns, n, out);
    default:
      return Fetch<kFormatA8>(row, columns, n, out);
  }
}

// The pixels an axis-aligned quad covers, [x0, x1) × [y0, y1); false when the quad is not
// axis-aligned or leaves the guard band. An empty range when both triangles are culled.
bool AxisAlignedCover(const DrawPlan& plan, const Vertex* v, int64_t* x0, int64_t* x1, int64_t* y0, int64_t* y1) {
  if (v[0].y != v[1].y || v[2].y != v[3].y || v[0].x != v[2].x || v[1].x != v[3].x) return false;
  for (int i = 0; i < 4; ++i) {
    if (!(std::fabs(v[i].x) <= kGuardBand && std::fabs(v[i].y) <= kGuardBand)) return false;
  }
  *x0 = *x1 = *y0 = *y1 = 0;
  const RenderState& rs = *plan.state;
  if (rs.cull != kCullNone) {
    double area = (double{v[1].x} - v[0].x) * (double{v[2].y} - v[0].y);
    if (rs.cull == kCullCCW ? area < 0 : area > 0) return true;  // both triangles culled
  }
  constexpr double kScale = 1 << kSubpixelBits;
  int64_t xa = std::llround(std::min(v[0].x, v[1].x) * kScale), xb = std::llround(std::max(v[0].x, v[1].x) * kScale);
  int64_t ya = std::llround(std::min(v[0].y, v[2].y) * kScale), yb = std::llround(std::max(v[0].y, v[2].y) * kScale);
  // Pixel centres on the left and top edges are inside, on the right and bottom edges outside.
  const PixelBuffer& target = *plan.target;
  *x0 = std::max<int64_t>(0, CeilDiv256(xa));
  *x1 = std::min<int64_t>(target.width, CeilDiv256(xb));
  *y0 = std::max<int64_t>(0, CeilDiv256(ya));
  *y1 = std::min<int64_t>(target.height, CeilDiv256(yb));
  return true;
}

}  // namespace

bool DrawSpecialQuad(const DrawPlan& plan, const Interpolants& in, const Vertex* v) {
  if (plan.span_pattern == SpanPattern::kGeneral) return false;
  int64_t x0, x1, y0, y1;
  if (!AxisAlignedCover(plan, v, &x0, &x1, &y0, &y1)) return false;
  // Whole rows at once instead of the two triangles' halves. A shader refuses a draw for what
  // holds over the whole quad, so only the first row can be refused.
  for (int64_t py = y0; py < y1 && x0 < x1; ++py) {
    if (!ShadeSpanSpecial(plan, in, static_cast<int>(py), static_cast<int>(x0), static_cast<int>(x1))) return false;
  }
  return true;
}

bool DrawFastQuad(const DrawPlan& plan, const Interpolants& in, const Vertex* v) {
  if (!plan.fast_pattern || in.linear[0] || !in.constant_diffuse) return false;
  if (in.s[0].dy != 0 || in.t[0].dx != 0) return false;
  int64_t x0, x1, y0, y1;
  if (!AxisAlignedCover(plan, v, &x0, &x1, &y0, &y1)) return false;
  if (x0 >= x1 || y0 >= y1) return true;
  const RenderState& rs = *plan.state;

  const PixelBuffer& tex = rs.textures[0];
  const SamplerState& smp = rs.samplers[0];
  const int n = static_cast<int>(x1 - x0);
  thread_local std::vector<int32_t> columns;
  if (columns.size() < static_cast<size_t>(n)) columns.resize(static_cast<size_t>(n));
  int64_t s = in.s[0].At(static_cast<int>(x0), 0);
  const int64_t first = s >> kTexelBits;
  // One texel per pixel inside the picture: the columns follow each other with no addressing.
  bool contiguous = in.s[0].dx == int64_t{1} << kTexelBits && first >= 0 && first + n <= tex.width;
  if (contiguous) {
    // Only pictures fetched texel by texel read the columns past the first.
    const bool fetched_by_column = FormatBytes(tex.format) != 4 && tex.format != kFormatA4R4G4B4;
    for (int k = 0; k < (fetched_by_column ? n : 1); ++k) columns[k] = static_cast<int32_t>(first) + k;
  } else {
    contiguous = true;
    for (int k = 0; k < n; ++k, s += in.s[0].dx) {
      columns[k] = AddressTexel(s >> kTexelBits, tex.width, smp.address_u);
      if (columns[k] != columns[0] + k) contiguous = false;
    }
  }
  const uint32_t opacity = plan.fast_modulates ? in.diffuse >> 24 : 255;
  const bool direct = contiguous && FormatBytes(tex.format) == 4;
  const uint32_t src_or = tex.format == kFormatX8R8G8B8 ? 0xFF000000u : 0;
  uint32_t fetched[kChunk];
  const PixelBuffer& target = *plan.target;
  // The common case, a 32-bit picture onto a 32-bit target: each row straight to the row kernel.
  const bool straight_target = plan.kernel != nullptr && FormatBytes(target.format) == 4;
  const bool straight = direct && straight_target;
  // Four-bit pictures (glyphs) widen a contiguous row at once.
  const ExpandRowFn expand =
      contiguous && tex.format == kFormatA4R4G4B4 ? ActiveBlendKernels().expand_a4r4g4b4 : nullptr;
  for (int64_t py = y0; py < y1; ++py) {
    int j = AddressTexel(in.t[0].At(0, static_cast<int>(py)) >> kTexelBits, tex.height, smp.address_v);
    const uint8_t* row = tex.bits + static_cast<int64_t>(j) * tex.pitch;
    if (straight) {
      plan.kernel(reinterpret_cast<const uint32_t*>(row) + columns[0],
                  reinterpret_cast<uint32_t*>(target.bits + py * target.pitch) + x0, n, opacity, src_or, plan.dst_or);
      continue;
    }
    if (direct) {
      const uint32_t* src = reinterpret_cast<const uint32_t*>(row) + columns[0];
      WriteSpan(plan, src, static_cast<int>(x0), static_cast<int>(py), n, opacity, src_or);
      continue;
    }
    for (int k = 0; k < n; k += kChunk) {
      int m = std::min(kChunk, n - k);
      if (expand) {
        expand(reinterpret_cast<const uint16_t*>(row) + columns[0] + k, fetched, m);
      } else {
        FetchRow(tex.format, row, columns.data() + k, m, fetched);
      }
      if (straight_target) {
        plan.kernel(fetched, reinterpret_cast<uint32_t*>(target.bits + py * target.pitch) + x0 + k, m, opacity, 0,
                    plan.dst_or);
      } else {
        WriteSpan(plan, fetched, static_cast<int>(x0) + k, static_cast<int>(py), m, opacity, 0);
      }
    }
  }
  return true;
}

}  // namespace plat::raster::detail
