// What the device keeps for drawing between calls: the states by number, the textures bound to
// the stages, the vertex format and the stream source. Bound objects hold a reference.
#pragma once

#include <cstdint>

#include "platform/gfx/raster/state_block.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/vertex_buffer.h"

namespace plat {

struct DeviceDrawState {
  DeviceDrawState() = default;
  ~DeviceDrawState();
  DeviceDrawState(const DeviceDrawState&) = delete;
  DeviceDrawState& operator=(const DeviceDrawState&) = delete;

  raster::StateBlock states;
  Texture* textures[raster::kMaxStages] = {};
  uint32_t fvf = 0;
  VertexBuffer* stream = nullptr;
  uint32_t stream_offset = 0;
  uint32_t stream_stride = 0;
};

}  // namespace plat
