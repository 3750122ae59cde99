// Pixel buffers, quads and the usual texture-drawing state for the rasteriser tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/raster/blend_kernels.h"
#include "platform/gfx/raster/pipeline_state.h"
#include "platform/gfx/raster/rasterizer.h"

namespace raster_test {

using namespace plat::raster;

// The instruction-set levels this processor lacks. A test that compares every level runs their
// rows on a lesser level, which compares nothing new: it ends with SKIP_LACKING_SIMD_LEVELS.
inline std::string LackingSimdLevels() {
  std::string lacking;
  if (Sse2BlendKernels() == nullptr) lacking += " SSE2";
  if (Avx2BlendKernels() == nullptr) lacking += " AVX2";
  return lacking;
}

#define SKIP_LACKING_SIMD_LEVELS()                                                           \
  do {                                                                                       \
    if (const std::string lacking = ::raster_test::LackingSimdLevels(); !lacking.empty()) {  \
      GTEST_SKIP() << "rows of levels this processor lacks ran on a lesser one:" << lacking; \
    }                                                                                        \
  } while (0)

// An owned pixel buffer (rows padded by a few bytes so that pitch != width·bpp is exercised).
class Image {
 public:
  Image(int w, int h, uint32_t format, uint32_t fill = 0) {
    view_.width = w;
    view_.height = h;
    view_.format = format;
    view_.pitch = w * FormatBytes(format) + 12;
    data_.assign(static_cast<size_t>(view_.pitch) * h, 0);
    view_.bits = data_.data();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Set(x, y, fill);
  }
  Image(const Image& o) : data_(o.data_), view_(o.view_) { view_.bits = data_.data(); }
  Image& operator=(const Image& o) {
    data_ = o.data_;
    view_ = o.view_;
    view_.bits = data_.data();
    return *this;
  }

  const PixelBuffer& view() const { return view_; }
  int width() const { return view_.width; }
  int height() const { return view_.height; }

  // Raw pixel value in the buffer's own format.
  uint32_t Get(int x, int y) const {
    const uint8_t* p = data_.data() + static_cast<size_t>(y) * view_.pitch;
    uint32_t v = 0;
    std::memcpy(&v, p + x * FormatBytes(view_.format), FormatBytes(view_.format));
    return v;
  }
  void Set(int x, int y, uint32_t v) {
    uint8_t* p = data_.data() + static_cast<size_t>(y) * view_.pitch;
    std::memcpy(p + x * FormatBytes(view_.format), &v, FormatBytes(view_.format));
  }
  // Pixels only, padding ignored.
  bool SamePixels(const Image& o) const {
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        if (Get(x, y) != o.Get(x, y)) return false;
    return true;
  }
  void Randomize(std::mt19937& rng) {
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) {
        uint32_t v = rng();
        // Plenty of fully transparent and fully opaque pixels, as in real pictures.
        int kind = static_cast<int>(rng() % 4);
        if (kind == 0) v &= 0x00FFFFFF;
        if (kind == 1) v |= 0xFF000000;
        Set(x, y, v);
      }
  }

 private:
  std::vector<uint8_t> data_;
  PixelBuffer view_;
};

// A quad over screen pixels [x0, x1) × [y0, y1) in strip order, shifted by half a pixel as the
// engine's vertices are.
inline std::vector<Vertex> Quad(float x0, float y0, float x1, float y1, float u0 = 0, float v0 = 0, float u1 = 1,
                                float v1 = 1, uint32_t diffuse = 0xFFFFFFFF) {
  std::vector<Vertex> q(4);
  const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
  const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    q[i].x = xs[i] - 0.5f;
    q[i].y = ys[i] - 0.5f;
    q[i].z = 1;
    q[i].rhw = 1;
    q[i].diffuse = diffuse;
    q[i].specular = diffuse | 0xFFFFFF;
    for (int s = 0; s < kStageCount; ++s) {
      q[i].uv[s][0] = us[i];
      q[i].uv[s][1] = vs[i];
    }
  }
  return q;
}

// The state of a plain texture draw: colour from the texture, alpha = texture alpha × diffuse
// alpha, clamped point sampling; blending per `mode` (-1 off, 0 ordinary, 1 add, 2 subtract,
// 3 reverse subtract).
inline RenderState TextureState(const PixelBuffer& tex, int mode = 0) {
  RenderState rs;
  rs.stages[0] = {kOpSelectArg1, kArgTexture, kArgCurrent, kOpModulate, kArgTexture, kArgDiffuse};
  rs.stages[1] = {};
  rs.samplers[0].address_u = rs.samplers[0].address_v = kAddressClamp;
  rs.textures[0] = tex;
  rs.alpha_blend = mode >= 0;
  rs.src_blend = kBlendSrcAlpha;
  rs.dest_blend = mode == 0 ? kBlendInvSrcAlpha : kBlendOne;
  rs.blend_op = mode == 2 ? kBlendOpSubtract : mode == 3 ? kBlendOpRevSubtract : kBlendOpAdd;
  return rs;
}

inline DrawResult Draw(const Image& target, const RenderState& rs, const std::vector<Vertex>& v) {
  return DrawTriangleStrip(target.view(), rs, v.data(), static_cast<int>(v.size()));
}

// Reference rounding: x / 255 to nearest.
inline uint32_t RoundDiv255(uint32_t x) {
  return (x + 127) / 255;
}

}  // namespace raster_test
