// Defaults of the render-state record, format sizes and the pre-transformed vertex layouts.
#include "platform/gfx/raster/pipeline_state.h"

#include <cstring>

namespace plat::raster {

// The stage defaults leave every stage disabled. Stage 0 is enabled here, with its default
// arguments of texture and CURRENT.
RenderState::RenderState() {
  // Only the first stage is on after creation: texture times diffuse, alpha from the texture.
  stages[0].color_op = kOpModulate;
  stages[0].alpha_op = kOpSelectArg1;
}

int FormatBytes(uint32_t format) {
  switch (format) {
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
      return 4;
    case kFormatA4R4G4B4:
      return 2;
    case kFormatA8:
      return 1;
    default:
      return 0;
  }
}

int VertexStride(uint32_t fvf) {
  constexpr uint32_t kKnown = kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTexCountMask;
  // Rejects any unknown bit, and any format without a pre-transformed position.
  if ((fvf & ~kKnown) != 0 || (fvf & kFvfXyzRhw) == 0) return 0;
  uint32_t sets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
  // Vertex holds only kStageCount coordinate sets.
  if (sets > static_cast<uint32_t>(kStageCount)) return 0;
  // The 16 bytes are x, y, z and rhw. For example, 0x144 (position, diffuse, one set) gives 16 + 4
  // + 8 = 28.
  int stride = 16;
  if (fvf & kFvfDiffuse) stride += 4;
  if (fvf & kFvfSpecular) stride += 4;
  return stride + static_cast<int>(sets) * 8;
}

bool DecodeVertices(uint32_t fvf, const void* data, int stride, int count, Vertex* out) {
  int size = VertexStride(fvf);
  // A stride larger than the size skips padding. out must have room for count vertices.
  if (size == 0 || stride < size || count < 0 || (count > 0 && data == nullptr)) return false;
  uint32_t sets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (int i = 0; i < count; ++i, p += stride) {
    Vertex v;
    const uint8_t* q = p;
    // Relies on x, y, z and rhw being four consecutive floats in Vertex.
    std::memcpy(&v.x, q, 16);
    q += 16;
    if (fvf & kFvfDiffuse) {
      std::memcpy(&v.diffuse, q, 4);
      q += 4;
    }
    if (fvf & kFvfSpecular) {
      std::memcpy(&v.specular, q, 4);
      q += 4;
    }
    // Fields that are absent keep the Vertex defaults.
    for (uint32_t s = 0; s < sets; ++s, q += 8) std::memcpy(v.uv[s], q, 8);
    out[i] = v;
  }
  return true;
}

}  // namespace plat::raster
