// What the rasteriser's files share: attribute planes, the per-draw plan and the span stages.
#pragma once

#include <cstdint>

#include "platform/gfx/raster/blend_kernels.h"
#include "platform/gfx/raster/pipeline_state.h"

namespace plat::raster::detail {

constexpr int kSubpixelBits = 8;          // vertex positions in 1/256 pixel
constexpr int kTexelBits = 24;            // texture coordinates in 1/2^24 texel
constexpr int kColorBits = 16;            // interpolated colour channels in 1/2^16
constexpr double kGuardBand = 1048576.0;  // beyond this, triangles are clipped before snapping
constexpr int kMaxSize = 16384;           // largest target or texture side
constexpr int kChunk = 256;               // pixels shaded per pass of the span stages

// value(px, py) = c + dx·px + dy·py at pixel centre (px, py).
struct Plane {
  int64_t c = 0, dx = 0, dy = 0;
  int64_t At(int px, int py) const { return c + dx * px + dy * py; }
};

// Everything interpolated over one triangle (or one quad of two triangles).
struct Interpolants {
  Plane s[kStageCount], t[kStageCount];  // texel coordinates
  bool linear[kStageCount] = {};         // filter chosen for the stage (magnifying or minifying)
  bool constant_diffuse = true;
  uint32_t diffuse = 0xFFFFFFFF;
  Plane color[4];  // blue, green, red, alpha when not constant
};

// Stage set-ups with a span shader of their own; the general one runs every other.
enum class SpanPattern {
  kGeneral,
  // One stage whose colour is the diffuse colour whatever the texture holds, and whose alpha is
  // the texture's alpha times the diffuse alpha: a picture's shape in one colour.
  kShapeInDiffuse,
  // A picture (stage 1) seen through the alpha of a mask (stage 0) shifted by the texture
  // factor's alpha: alpha = picture alpha · clamp(mask alpha + factor alpha − ½).
  kPictureThroughMask,
};

struct DrawPlan {
  const PixelBuffer* target = nullptr;
  const RenderState* state = nullptr;
  int active_stages = 0;           // stages before the first whose colour op is DISABLE
  bool samples[kStageCount] = {};  // the stage reads its texture
  uint32_t dst_or = 0;             // forced alpha of X8R8G8B8 targets
  BlendRowFn kernel = nullptr;     // null: the generic blend
  bool fast_pattern = false;       // stage set-up the quad fast path handles
  bool fast_modulates = false;     // ...with the texture's alpha times the diffuse alpha
  SpanPattern span_pattern = SpanPattern::kGeneral;
};

// The span shaders of the patterns above, for the same pixels the general stages give; false when
// the span does not suit (then nothing was drawn).
bool ShadeSpanSpecial(const DrawPlan& plan, const Interpolants& in, int py, int x0, int x1);
// The pattern a plan's stages form (MakePlan's last step).
SpanPattern FindSpanPattern(const RenderState& rs, int active_stages, const bool* samples);

// Texel index along one axis after the address mode.
inline int AddressTexel(int64_t i, int size, uint32_t mode) {
  if (mode == kAddressWrap) {
    int64_t m = i % size;
    return static_cast<int>(m < 0 ? m + size : m);
  }
  return static_cast<int>(i < 0 ? 0 : i >= size ? size - 1 : i);
}

// Samples n pixels starting at coordinates (s, t), stepping (ds, dt) per pixel.
void SampleRow(const PixelBuffer& texture, const SamplerState& sampler, bool linear, int64_t s, int64_t ds, int64_t t,
               int64_t dt, int n, uint32_t* out);

// Runs one texture stage over n pixels; cur holds CURRENT on entry (ignored for the first stage,
// whose CURRENT is the diffuse colour) and the stage's result on exit. A constant diffuse colour is
// one value.
void CombineStage(const TextureStageState& stage, const uint32_t* diffuse, bool constant_diffuse,
                  const uint32_t* texture, uint32_t texture_factor, bool first, uint32_t* cur, int n);

// Shades pixels x0..x1-1 of row py and blends them into the target.
void ShadeSpan(const DrawPlan& plan, const Interpolants& in, int py, int x0, int x1);

// Blends n final colours into the target at (x, py); any n.
void WriteSpan(const DrawPlan& plan, const uint32_t* colors, int x, int py, int n, uint32_t opacity, uint32_t src_or);

// The axis-aligned quad fast path: false when it does not apply (nothing drawn then).
bool DrawFastQuad(const DrawPlan& plan, const Interpolants& in, const Vertex* v);
// An axis-aligned quad of a span shader's stage set-up, row by row: false when it does not apply.
bool DrawSpecialQuad(const DrawPlan& plan, const Interpolants& in, const Vertex* v);

bool FastPathsEnabled();

}  // namespace plat::raster::detail
