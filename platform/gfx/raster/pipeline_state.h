// The software device's fixed-function pipeline: pixel-buffer views, the render-state record with
// the device's numeric values, and the pre-transformed vertex the rasteriser draws.
//
// Arithmetic (the same on every path, fast or general):
// - Channels are 8-bit. A product x·y of two channels is x·y/255 rounded to nearest. Texture stages
//   saturate each result to 0..255; ADDSIGNED is x + y − 128.
// - Blending forms the exact sum (or difference) of the two factor products, saturates it to
//   0..255·255 and divides by 255 once, rounding to nearest. With a 32-bit X8R8G8B8 target the
//   written alpha byte is 0xFF.
// - Vertex positions snap to 1/256 pixel (nearest). Pixel centres lie on integer coordinates;
//   a pixel is covered when its centre is inside the triangle, or on a top or left edge.
// - Texture coordinates are kept in 1/2^24 texel. Point sampling takes floor(u·width); linear
//   sampling takes u·width − 0.5 rounded to 1/256 texel and weighs the four texels with those
//   256ths, rounding once at the end.
// - Colours and texture coordinates are interpolated linearly in screen space (rhw is not used).
// - X8R8G8B8 textures read opaque, A4R4G4B4 widens each channel by 17, A8 reads black with its
//   alpha; a stage that reads TEXTURE with no texture bound reads opaque black.
// - A quad whose two triangles form a parallelogram with consistent attributes is interpolated
//   with one plane per attribute, so the diagonal leaves no seam.
#pragma once

#include <cstdint>

namespace plat::raster {

// Pixel formats, with the device's numbers.
enum PixelFormat : uint32_t {
  kFormatA8R8G8B8 = 21,
  kFormatX8R8G8B8 = 22,
  kFormatA4R4G4B4 = 26,
  kFormatA8 = 28,
};

// Bytes per pixel of a supported format, 0 for any other.
int FormatBytes(uint32_t format);

// A view of pixels owned elsewhere. Rows are `pitch` bytes apart.
struct PixelBuffer {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  uint32_t format = 0;
};

// Texture-stage operations and arguments.
enum TextureOp : uint32_t {
  kOpDisable = 1,
  kOpSelectArg1 = 2,
  kOpModulate = 4,
  kOpAddSigned = 8,
  kOpBlendFactorAlpha = 14,
};
enum TextureArg : uint32_t {
  kArgDiffuse = 0,
  kArgCurrent = 1,
  kArgTexture = 2,
  kArgTFactor = 3,
};

enum BlendFactor : uint32_t {
  kBlendZero = 1,
  kBlendOne = 2,
  kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6,
};
enum BlendOp : uint32_t {
  kBlendOpAdd = 1,
  kBlendOpSubtract = 2,     // source − destination
  kBlendOpRevSubtract = 3,  // destination − source
};

enum TextureFilter : uint32_t {
  kFilterNone = 0,  // treated as point
  kFilterPoint = 1,
  kFilterLinear = 2,
};
enum TextureAddress : uint32_t {
  kAddressWrap = 1,
  kAddressClamp = 3,
};

enum CullMode : uint32_t {
  kCullNone = 1,
  kCullCW = 2,
  kCullCCW = 3,
};
enum ShadeMode : uint32_t {
  kShadeFlat = 1,
  kShadeGouraud = 2,
};

constexpr int kStageCount = 3;

// Defaults are the device's defaults after creation.
struct TextureStageState {
  uint32_t color_op = kOpDisable;
  uint32_t color_arg1 = kArgTexture;
  uint32_t color_arg2 = kArgCurrent;
  uint32_t alpha_op = kOpDisable;
  uint32_t alpha_arg1 = kArgTexture;
  uint32_t alpha_arg2 = kArgCurrent;
};

struct SamplerState {
  uint32_t mag_filter = kFilterPoint;
  uint32_t min_filter = kFilterPoint;
  uint32_t address_u = kAddressWrap;
  uint32_t address_v = kAddressWrap;
};

struct RenderState {
  RenderState();

  bool alpha_blend = false;
  uint32_t src_blend = kBlendOne;
  uint32_t dest_blend = kBlendZero;
  uint32_t blend_op = kBlendOpAdd;
  uint32_t cull = kCullCCW;
  uint32_t shade = kShadeGouraud;
  uint32_t texture_factor = 0xFFFFFFFF;
  TextureStageState stages[kStageCount];
  SamplerState samplers[kStageCount];
  // Stage n samples textures[n] with samplers[n] and texture-coordinate set n; bits null = none.
  PixelBuffer textures[kStageCount];
};

// A pre-transformed vertex: screen position in pixels, colours as 0xAARRGGBB, up to three
// texture-coordinate sets.
struct Vertex {
  float x = 0, y = 0, z = 0, rhw = 1;
  uint32_t diffuse = 0xFFFFFFFF;
  uint32_t specular = 0;
  float uv[kStageCount][2] = {};
};

// Flexible-vertex-format bits of the pre-transformed layouts.
enum VertexFormatBits : uint32_t {
  kFvfXyzRhw = 0x004,
  kFvfDiffuse = 0x040,
  kFvfSpecular = 0x080,
  kFvfTexCountMask = 0xF00,
  kFvfTexCountShift = 8,
};

// Size in bytes of one vertex of a pre-transformed format (0..3 two-component coordinate sets),
// or 0 when the format is not one of them.
int VertexStride(uint32_t fvf);

// Reads `count` vertices of format `fvf`, `stride` bytes apart (at least VertexStride). Missing
// diffuse is opaque white, missing specular 0, missing coordinate sets (0, 0).
bool DecodeVertices(uint32_t fvf, const void* data, int stride, int count, Vertex* out);

}  // namespace plat::raster
