// Triangle set-up, coverage with the top-left rule, the general span pipeline and the strip entry
// point. Quads of two triangles that form a parallelogram share their attribute planes and may
// take the fast path.
#include "platform/gfx/raster/rasterizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/gfx/raster/pixel_math.h"
#include "platform/gfx/raster/raster_internal.h"

namespace plat::raster {
namespace detail {
namespace {

// Read with relaxed order by FastPathsEnabled and written by SetFastPathsEnabled; it only chooses
// between paths that give the same pixels, so no other memory is ordered through it.
std::atomic<bool> g_fast_paths{true};

// A view is usable when it has memory, a pixel size FormatBytes knows (non-zero), each side from 1
// to kMaxSize, and a pitch that holds a whole row; a 100-pixel row of 4-byte pixels needs a pitch
// of at least 400.
bool ValidView(const PixelBuffer& b) {
  int bpp = FormatBytes(b.format);
  return b.bits != nullptr && bpp != 0 && b.width >= 1 && b.height >= 1 && b.width <= kMaxSize &&
         b.height <= kMaxSize && b.pitch >= b.width * bpp;
}

bool ValidOp(uint32_t op) {
  return op == kOpDisable || op == kOpSelectArg1 || op == kOpModulate || op == kOpAddSigned ||
         op == kOpBlendFactorAlpha;
}
bool ValidArg(uint32_t arg) {
  return arg <= kArgTFactor;
}
bool ValidFactor(uint32_t f) {
  return f == kBlendZero || f == kBlendOne || f == kBlendSrcAlpha || f == kBlendInvSrcAlpha;
}

// Arg2 counts only when the op is not SelectArg1, which reads arg1 alone; the alpha side counts
// only when its op is enabled. The colour op is not tested here because MakePlan stops at the
// first disabled stage before calling this.
bool UsesTexture(const TextureStageState& st) {
  bool color = st.color_arg1 == kArgTexture || (st.color_op != kOpSelectArg1 && st.color_arg2 == kArgTexture);
  bool alpha = st.alpha_op != kOpDisable &&
               (st.alpha_arg1 == kArgTexture || (st.alpha_op != kOpSelectArg1 && st.alpha_arg2 == kArgTexture));
  return color || alpha;
}

// Builds the plan of one draw; false when a state value is outside what the pipeline supports.
bool MakePlan(const PixelBuffer& target, const RenderState& rs, DrawPlan* plan) {
  if (!ValidView(target)) return false;
  if (rs.cull != kCullNone && rs.cull != kCullCW && rs.cull != kCullCCW) return false;
  if (rs.shade != kShadeFlat && rs.shade != kShadeGouraud) return false;
  plan->target = &target;
  plan->state = &rs;
  plan->active_stages = 0;
  // Stages are taken in order up to the first whose colour op is Disable; that stage's ops are
  // still checked, but it and every later stage stay inactive, so active_stages counts only the
  // leading enabled stages.
  for (int n = 0; n < kStageCount; ++n) {
    const TextureStageState& st = rs.stages[n];
    if (!ValidOp(st.color_op) || !ValidOp(st.alpha_op)) return false;
    if (st.color_op == kOpDisable) break;
    if (!ValidArg(st.color_arg1) || !ValidArg(st.color_arg2) || !ValidArg(st.alpha_arg1) || !ValidArg(st.alpha_arg2)) {
      return false;
    }
    plan->active_stages = n + 1;
    // A stage with no bound texture does not sample; ShadeSpan then feeds it opaque black.
    plan->samples[n] = UsesTexture(st) && rs.textures[n].bits != nullptr;
    if (plan->samples[n]) {
      const SamplerState& smp = rs.samplers[n];
      // The texture view and sampler values are checked only for stages that sample, so an unused
      // stage may carry any sampler values.
      if (!ValidView(rs.textures[n])) return false;
      for (uint32_t f : {smp.mag_filter, smp.min_filter}) {
        if (f != kFilterNone && f != kFilterPoint && f != kFilterLinear) return false;
      }
      for (uint32_t a : {smp.address_u, smp.address_v}) {
        if (a != kAddressWrap && a != kAddressClamp) return false;
      }
    }
  }
  // dst_or is handed to the blend routines only on 32-bit targets (see WriteSpan); X8R8G8B8 gets
  // 0xFF000000, every other format zero.
  plan->dst_or = target.format == kFormatX8R8G8B8 ? 0xFF000000u : 0;
  const BlendKernels& k = ActiveBlendKernels();
  if (!rs.alpha_blend) {
    plan->kernel = k.copy;
  } else {
    if (!ValidFactor(rs.src_blend) || !ValidFactor(rs.dest_blend)) return false;
    if (rs.blend_op != kBlendOpAdd && rs.blend_op != kBlendOpSubtract && rs.blend_op != kBlendOpRevSubtract) {
      return false;
    }
    // A null kernel makes WriteSpan use BlendRowGeneric with the raw factors and op; only
    // SrcAlpha/InvSrcAlpha/Add and SrcAlpha/One with each of the three ops have dedicated kernels.
    plan->kernel = nullptr;
    if (rs.src_blend == kBlendSrcAlpha && rs.dest_blend == kBlendInvSrcAlpha && rs.blend_op == kBlendOpAdd) {
      plan->kernel = k.over;
    } else if (rs.src_blend == kBlendSrcAlpha && rs.dest_blend == kBlendOne) {
      plan->kernel = rs.blend_op == kBlendOpAdd ? k.add : rs.blend_op == kBlendOpSubtract ? k.sub : k.revsub;
    }
  }
  // The fast path: the texture's colour, its alpha optionally times the diffuse alpha, on a
  // 32-bit target.
  const TextureStageState& s0 = rs.stages[0];
  // Both argument orders of the modulate are accepted.
  bool alpha_tex_diffuse =
      s0.alpha_op == kOpModulate && ((s0.alpha_arg1 == kArgTexture && s0.alpha_arg2 == kArgDiffuse) ||
                                     (s0.alpha_arg1 == kArgDiffuse && s0.alpha_arg2 == kArgTexture));
  bool alpha_tex = s0.alpha_op == kOpSelectArg1 && s0.alpha_arg1 == kArgTexture;
  plan->fast_pattern = plan->active_stages == 1 && plan->samples[0] && s0.color_op == kOpSelectArg1 &&
                       s0.color_arg1 == kArgTexture && (alpha_tex_diffuse || alpha_tex) &&
                       FormatBytes(target.format) == 4;
  // Records which of the two alpha forms matched, so the quad path knows whether to bring in the
  // diffuse alpha.
  plan->fast_modulates = alpha_tex_diffuse;
  plan->span_pattern = FindSpanPattern(rs, plan->active_stages, plan->samples);
  return true;
}

// Scales by 2^bits, clamps to ±limit and rounds to nearest: v = 1.3 with 8 bits gives 332.8,
// stored as 333. A NaN fails the first comparison and becomes -limit.
int64_t ToFixed(double v, int bits, double limit) {
  double scaled = v * static_cast<double>(int64_t{1} << bits);
  if (!(scaled > -limit)) scaled = -limit;  // also catches NaN
  if (scaled > limit) scaled = limit;
  return std::llround(scaled);
}

// Plane through three vertex values at positions (x, y), in fixed point with `bits` fractional bits.
struct PlaneBuilder {
  // e1 and e2 are the edges from a to b and from a to c; det is their cross product, twice the
  // signed area.
  double ax, ay, e1x, e1y, e2x, e2y, det;
  PlaneBuilder(const Vertex& a, const Vertex& b, const Vertex& c)
      : ax(a.x),
        ay(a.y),
        e1x(double{b.x} - a.x),
        e1y(double{b.y} - a.y),
        e2x(double{c.x} - a.x),
        e2y(double{c.y} - a.y),
        det(e1x * e2y - e2x * e1y) {}
  // Solves fb − fa = dx·e1x + dy·e1y and fc − fa = dx·e2x + dy·e2y by Cramer's rule. With a =
  // (0,0), b = (1,0), c = (0,1) and values 0, 2, 3: det = 1, dx = 2, dy = 3. A near-degenerate
  // triangle gets zero gradients, so the plane is flat at fa.
  void Gradients(double fa, double fb, double fc, double* dx, double* dy) const {
    if (std::fabs(det) < 1e-12) {
      *dx = *dy = 0;
      return;
    }
    double d1 = fb - fa, d2 = fc - fa;
    *dx = (d1 * e2y - d2 * e1y) / det;
    *dy = (d2 * e1x - d1 * e2x) / det;
  }
  // The constant is the value at the origin, fa − dx·ax − dy·ay, so a pixel's value is c + dx·x +
  // dy·y; gradients clamp at 2^46 and the constant at 2^60 in fixed-point units.
  Plane Make(double fa, double dx, double dy, int bits) const {
    constexpr double kGradLimit = 70368744177664.0;        // 2^46
    constexpr double kValueLimit = 1152921504606846976.0;  // 2^60
    Plane p;
    p.dx = ToFixed(dx, bits, kGradLimit);
    p.dy = ToFixed(dy, bits, kGradLimit);
    p.c = ToFixed(fa - dx * ax - dy * ay, bits, kValueLimit);
    return p;
  }
};

void BuildInterpolants(const DrawPlan& plan, const Vertex& a, const Vertex& b, const Vertex& c, Interpolants* in) {
  const RenderState& rs = *plan.state;
  PlaneBuilder pb(a, b, c);
  for (int n = 0; n < plan.active_stages; ++n) {
    if (!plan.samples[n]) continue;
    const PixelBuffer& tex = rs.textures[n];
    double w = tex.width, h = tex.height;
    double sdx, sdy, tdx, tdy;
    // Coordinates are in texels: uv times the texture size, so uv 0..1 spans the whole picture.
    pb.Gradients(a.uv[n][0] * w, b.uv[n][0] * w, c.uv[n][0] * w, &sdx, &sdy);
    pb.Gradients(a.uv[n][1] * h, b.uv[n][1] * h, c.uv[n][1] * h, &tdx, &tdy);
    in->s[n] = pb.Make(a.uv[n][0] * w, sdx, sdy, kTexelBits);
    in->t[n] = pb.Make(a.uv[n][1] * h, tdx, tdy, kTexelBits);
    // Texels per pixel decides between the magnifying and the minifying filter.
    double rho = std::max(std::hypot(sdx, tdx), std::hypot(sdy, tdy));
    uint32_t filter = rho <= 1.0 ? rs.samplers[n].mag_filter : rs.samplers[n].min_filter;
    in->linear[n] = filter == kFilterLinear;
  }
  // Flat shading, or three equal colours, keeps one colour, the first vertex's; otherwise each
  // 8-bit channel, taken by shift ch·8, gets its own plane with kColorBits fraction bits.
  if (rs.shade == kShadeFlat || (a.diffuse == b.diffuse && a.diffuse == c.diffuse)) {
    in->constant_diffuse = true;
    in->diffuse = a.diffuse;
  } else {
    in->constant_diffuse = false;
    for (int ch = 0; ch < 4; ++ch) {
      double fa = Channel(a.diffuse, ch * 8), fb = Channel(b.diffuse, ch * 8), fc = Channel(c.diffuse, ch * 8);
      double dx, dy;
      pb.Gradients(fa, fb, fc, &dx, &dy);
      in->color[ch] = pb.Make(fa, dx, dy, kColorBits);
    }
  }
}

// C++ division truncates towards zero, so a negative inexact quotient is moved one lower:
// FloorDiv(−7, 2) gives −4 rather than −3, and CeilDiv(7, 2) = −FloorDiv(−7, 2) = 4.
int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
int64_t CeilDiv(int64_t a, int64_t b) {
  return -FloorDiv(-a, b);
}

struct Point {
  double x, y;
};

// Coverage of one triangle in snapped coordinates; calls ShadeSpan for each covered row.
void RasterizeTriangle(const DrawPlan& plan, const Interpolants& in, Point p0, Point p1, Point p2) {
  constexpr double kScale = 1 << kSubpixelBits;
  // Positions are snapped to 1/2^kSubpixelBits pixel; a pixel px is sampled at the snapped point
  // px·one.
  int64_t X[3] = {std::llround(p0.x * kScale), std::llround(p1.x * kScale), std::llround(p2.x * kScale)};
  int64_t Y[3] = {std::llround(p0.y * kScale), std::llround(p1.y * kScale), std::llround(p2.y * kScale)};
  // Zero snapped area draws nothing; a negative area swaps two vertices so every edge runs the
  // same way round and the coverage test below holds for either winding.
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) return;
  if (area < 0) {
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
  }
  const int64_t one = int64_t{1} << kSubpixelBits;
  const int W = plan.target->width, H = plan.target->height;
  int64_t min_y = std::min({Y[0], Y[1], Y[2]}), max_y = std::max({Y[0], Y[1], Y[2]});
  int64_t min_x = std::min({X[0], X[1], X[2]}), max_x = std::max({X[0], X[1], X[2]});
  // Only whole-pixel sample positions inside the bounding box, clamped to the target, are visited:
  // a top at y = 2.5 pixels starts at row 3.
  int64_t row0 = std::max<int64_t>(0, CeilDiv(min_y, one)), row1 = std::min<int64_t>(H - 1, FloorDiv(max_y, one));
  int64_t col0 = std::max<int64_t>(0, CeilDiv(min_x, one)), col1 = std::min<int64_t>(W - 1, FloorDiv(max_x, one));
  if (row0 > row1 || col0 > col1) return;

  struct Edge {
    int64_t dx, dy, xa, ya, bias;
  } e[3];
  // Edge i runs from vertex i to vertex i+1, wrapping round to 0.
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3;
    e[i].dx = X[j] - X[i];
    e[i].dy = Y[j] - Y[i];
    e[i].xa = X[i];
    e[i].ya = Y[i];
    // Top edges (horizontal, interior below) and left edges (going up) own their pixels.
    e[i].bias = (e[i].dy < 0 || (e[i].dy == 0 && e[i].dx > 0)) ? 0 : 1;
  }
  for (int64_t py = row0; py <= row1; ++py) {
    int64_t lo = col0, hi = col1;
    int64_t Py = py * one;
    for (const Edge& ed : e) {
      // Covered where dx·(Py − ya) − dy·(Px − xa) >= bias, with Px = px·one.
      int64_t a = -ed.dy * one;
      // The test is rewritten as a·px + b >= 0, with a = −dy·one and b holding the rest, the bias
      // subtracted so that >= bias becomes >= 0.
      int64_t b = ed.dx * (Py - ed.ya) + ed.dy * ed.xa - ed.bias;
      // A positive a bounds the span from the left at ceil(−b/a), a negative a from the right at
      // floor(b/−a): a = −16, b = 40 keeps px <= 2. A horizontal edge (a = 0) covers either the
      // whole row or none of it.
      if (a > 0) {
        lo = std::max(lo, CeilDiv(-b, a));
      } else if (a < 0) {
        hi = std::min(hi, FloorDiv(b, -a));
      } else if (b < 0) {
        hi = lo - 1;
      }
    }
    // ShadeSpan takes a half-open range, hence hi + 1.
    if (lo <= hi) ShadeSpan(plan, in, static_cast<int>(py), static_cast<int>(lo), static_cast<int>(hi) + 1);
  }
}

// Clips a polygon to the guard band so that snapped coordinates stay small; attributes come from
// the planes of the whole triangle, so only positions are clipped.
int ClipToGuardBand(const Point* in, int n, Point* out) {
  // Clips against one side at a time, writing into the other buffer. Each side adds at most one
  // vertex to a convex polygon, so a triangle grows to at most seven points, within the eight
  // buffered.
  Point buf[2][8];
  std::copy(in, in + n, buf[0]);
  int cur = 0;
  for (int side = 0; side < 4; ++side) {
    const Point* src = buf[cur];
    Point* dst = buf[cur ^ 1];
    int m = 0;
    auto inside = [side](const Point& p) {
      switch (side) {
        case 0:
          return p.x >= -kGuardBand;
        case 1:
          return p.x <= kGuardBand;
        case 2:
          return p.y >= -kGuardBand;
        default:
          return p.y <= kGuardBand;
      }
    };
    auto cross = [side](const Point& a, const Point& b) {
      // Sides 0 and 2 are the negative bounds, 1 and 3 the positive ones. cross is called only for
      // an edge whose ends lie on opposite sides, so the divisor is non-zero.
      double bound = (side & 1) ? kGuardBand : -kGuardBand;
      double t = side < 2 ? (bound - a.x) / (b.x - a.x) : (bound - a.y) / (b.y - a.y);
      return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    };
    for (int i = 0; i < n; ++i) {
      const Point& a = src[i];
      const Point& b = src[(i + 1) % n];
      bool ia = inside(a), ib = inside(b);
      // An inside start point is kept, and an edge that crosses the bound adds its crossing point.
      if (ia) dst[m++] = a;
      if (ia != ib) dst[m++] = cross(a, b);
    }
    n = m;
    cur ^= 1;
    // An empty result means the triangle lies wholly beyond one side.
    if (n == 0) return 0;
  }
  std::copy(buf[cur], buf[cur] + n, out);
  return n;
}

bool Finite(const Vertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
bool InGuardBand(const Vertex& v) {
  return std::fabs(v.x) <= kGuardBand && std::fabs(v.y) <= kGuardBand;
}

// Winding test for triangle (a, b, c); `odd` reverses it as strips do.
bool Culled(const RenderState& rs, const Vertex& a, const Vertex& b, const Vertex& c, bool odd) {
  if (rs.cull == kCullNone) return false;
  double area = (double{b.x} - a.x) * (double{c.y} - a.y) - (double{c.x} - a.x) * (double{b.y} - a.y);
  if (odd) area = -area;
  // Positive area is clockwise on the screen (y grows downwards).
  return rs.cull == kCullCCW ? area < 0 : area > 0;
}

void DrawTriangle(const DrawPlan& plan, const Vertex& a, const Vertex& b, const Vertex& c, bool odd,
                  const Interpolants* shared) {
  // A triangle with a non-finite position is dropped without an error.
  if (!Finite(a) || !Finite(b) || !Finite(c)) return;
  if (Culled(*plan.state, a, b, c, odd)) return;
  Interpolants own;
  // Given planes are reused as they are, so both halves of a quad interpolate from one set of
  // planes.
  if (shared == nullptr) {
    BuildInterpolants(plan, a, b, c, &own);
    shared = &own;
  }
  Point p[3] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
  if (InGuardBand(a) && InGuardBand(b) && InGuardBand(c)) {
    RasterizeTriangle(plan, *shared, p[0], p[1], p[2]);
    return;
  }
  Point poly[8];
  // The clipped polygon is drawn as a fan from its first point; since attributes come from the
  // planes, the fan triangles meet without seams. Fewer than three points draw nothing.
  int n = ClipToGuardBand(p, 3, poly);
  for (int i = 1; i + 1 < n; ++i) RasterizeTriangle(plan, *shared, poly[0], poly[i], poly[i + 1]);
}

bool Near(double x, double y) {
  // Relative tolerance of 1e-6 of the larger magnitude, absolute 1e-6 when both are below 1.
  return std::fabs(x - y) <= 1e-6 * std::max(1.0, std::max(std::fabs(x), std::fabs(y)));
}

// A strip of four vertices whose fourth is v1 + v2 − v0 in position and in every attribute the
// draw uses.
bool IsAffineQuad(const DrawPlan& plan, const Vertex* v) {
  for (int i = 0; i < 4; ++i) {
    if (!Finite(v[i])) return false;
  }
  // Positions must match within 1e-3 pixel, absolute.
  if (std::fabs((double{v[1].x} + v[2].x - v[0].x) - v[3].x) > 1e-3) return false;
  if (std::fabs((double{v[1].y} + v[2].y - v[0].y) - v[3].y) > 1e-3) return false;
  for (int n = 0; n < plan.active_stages; ++n) {
    if (!plan.samples[n]) continue;
    for (int k = 0; k < 2; ++k) {
      if (!Near(double{v[1].uv[n][k]} + v[2].uv[n][k] - v[0].uv[n][k], v[3].uv[n][k])) return false;
    }
  }
  // Flat shading takes each triangle's first vertex colour, v0 for the first half and v1 for the
  // second, so the two must be equal for both to share the planes built from v0.
  if (plan.state->shade == kShadeFlat) return v[0].diffuse == v[1].diffuse;
  // Every channel must satisfy the relation exactly in integers; a sum outside 0..255 cannot equal
  // a channel and rejects the quad.
  for (int sh = 0; sh < 32; sh += 8) {
    int c = static_cast<int>(Channel(v[1].diffuse, sh) + Channel(v[2].diffuse, sh)) -
            static_cast<int>(Channel(v[0].diffuse, sh));
    if (c != static_cast<int>(Channel(v[3].diffuse, sh))) return false;
  }
  return true;
}

}  // namespace

bool FastPathsEnabled() {
  return g_fast_paths.load(std::memory_order_relaxed);
}

void WriteSpan(const DrawPlan& plan, const uint32_t* colors, int x, int py, int n, uint32_t opacity, uint32_t src_or) {
  const PixelBuffer& t = *plan.target;
  uint8_t* row = t.bits + static_cast<int64_t>(py) * t.pitch;
  const RenderState& rs = *plan.state;
  // The scratch arrays below hold kChunk pixels, so a longer span is split unless a kernel can
  // blend straight into a 32-bit row.
  if (n > kChunk && (plan.kernel == nullptr || FormatBytes(t.format) != 4)) {
    for (int k = 0; k < n; k += kChunk)
      WriteSpan(plan, colors + k, x + k, py, std::min(kChunk, n - k), opacity, src_or);
    return;
  }
  uint32_t prepared[kChunk];
  // BlendRowGeneric takes no opacity or src_or, so they are folded into the source first: src_or
  // is ORed in and the alpha scaled by opacity with Mul255.
  if (plan.kernel == nullptr && (opacity != 255 || src_or != 0)) {
    for (int i = 0; i < n; ++i) {
      uint32_t s = colors[i] | src_or;
      prepared[i] = (s & 0x00FFFFFFu) | (Mul255(s >> 24, opacity) << 24);
    }
    colors = prepared;
    opacity = 255;
    src_or = 0;
  }
  if (FormatBytes(t.format) == 4) {
    uint32_t* dst = reinterpret_cast<uint32_t*>(row) + x;
    if (plan.kernel != nullptr) {
      plan.kernel(colors, dst, n, opacity, src_or, plan.dst_or);
    } else {
      BlendRowGeneric(colors, dst, n, rs.src_blend, rs.dest_blend, rs.blend_op, plan.dst_or);
    }
    return;
  }
  // Other targets: blend on 32-bit copies of the pixels and convert back.
  uint32_t d[kChunk];
  for (int i = 0; i < n; ++i) d[i] = LoadPixel(t.format, row, x + i);
  if (plan.kernel != nullptr) {
    plan.kernel(colors, d, n, opacity, src_or, 0);
  } else {
    BlendRowGeneric(colors, d, n, rs.src_blend, rs.dest_blend, rs.blend_op, 0);
  }
  for (int i = 0; i < n; ++i) StorePixel(t.format, row, x + i, d[i]);
}

void ShadeSpan(const DrawPlan& plan, const Interpolants& in, int py, int x0, int x1) {
  // The special shaders run first; when they decline, return false, or fast paths are off, the
  // general pipeline below draws the span.
  if (plan.span_pattern != SpanPattern::kGeneral && FastPathsEnabled() && ShadeSpanSpecial(plan, in, py, x0, x1)) {
    return;
  }
  const RenderState& rs = *plan.state;
  uint32_t diffuse[kChunk], cur[kChunk], tex[kChunk];
  for (int x = x0; x < x1; x += kChunk) {
    int n = std::min(kChunk, x1 - x);
    if (!in.constant_diffuse) {
      int64_t v[4], d[4];
      for (int ch = 0; ch < 4; ++ch) {
        // Half a unit is added so the right shift rounds to nearest; the clamp catches planes that
        // overshoot 0..255 near the triangle's edges.
        v[ch] = in.color[ch].At(x, py) + (int64_t{1} << (kColorBits - 1));
        d[ch] = in.color[ch].dx;
      }
      for (int i = 0; i < n; ++i) {
        uint32_t c = 0;
        for (int ch = 0; ch < 4; ++ch) {
          int64_t q = std::clamp<int64_t>(v[ch] >> kColorBits, 0, 255);
          c |= static_cast<uint32_t>(q) << (ch * 8);
          v[ch] += d[ch];
        }
        diffuse[i] = c;
      }
    }
    // A constant colour is a one-element array; CombineStage receives constant_diffuse to know not
    // to index it.
    const uint32_t* dif = in.constant_diffuse ? &in.diffuse : diffuse;
    if (plan.active_stages == 0) {
      for (int i = 0; i < n; ++i) cur[i] = dif[in.constant_diffuse ? 0 : i];
    }
    for (int s = 0; s < plan.active_stages; ++s) {
      if (plan.samples[s]) {
        // Along a row only the x gradients advance the coordinates.
        SampleRow(rs.textures[s], rs.samplers[s], in.linear[s], in.s[s].At(x, py), in.s[s].dx, in.t[s].At(x, py),
                  in.t[s].dx, n, tex);
      } else {
        std::fill(tex, tex + n, 0xFF000000u);  // no texture: opaque black
      }
      CombineStage(rs.stages[s], dif, in.constant_diffuse, tex, rs.texture_factor, s == 0, cur, n);
    }
    // Colours arrive fully prepared, so opacity is 255 and nothing is ORed in.
    WriteSpan(plan, cur, x, py, n, 255, 0);
  }
}

}  // namespace detail

void SetFastPathsEnabled(bool enabled) {
  detail::g_fast_paths.store(enabled);
}

DrawResult DrawTriangleStrip(const PixelBuffer& target, const RenderState& state, const Vertex* v, int count) {
  using namespace detail;
  DrawPlan plan;
  // Bad state, a negative count or null vertices with a non-zero count are rejected before
  // anything is drawn.
  if (!MakePlan(target, state, &plan) || count < 0 || (count > 0 && v == nullptr)) return DrawResult::kInvalidCall;
  if (count < 3) return DrawResult::kOk;
  // A parallelogram builds its planes once from v0, v1, v2; the quad routines get the first try,
  // then the two triangles are drawn with those planes, the second with reversed winding as its
  // odd strip position requires.
  if (count == 4 && IsAffineQuad(plan, v)) {
    Interpolants shared;
    BuildInterpolants(plan, v[0], v[1], v[2], &shared);
    if (FastPathsEnabled() && (DrawFastQuad(plan, shared, v) || DrawSpecialQuad(plan, shared, v))) {
      return DrawResult::kOk;
    }
    DrawTriangle(plan, v[0], v[1], v[2], false, &shared);
    DrawTriangle(plan, v[1], v[2], v[3], true, &shared);
    return DrawResult::kOk;
  }
  // Each triangle builds its own planes.
  for (int i = 0; i + 2 < count; ++i) DrawTriangle(plan, v[i], v[i + 1], v[i + 2], (i & 1) != 0, nullptr);
  return DrawResult::kOk;
}

}  // namespace plat::raster
