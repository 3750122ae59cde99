// The device's drawing entry points: states, bound textures, vertex format and stream, and the
// strip draws, each under the graphics lock and drawn at once by the rasteriser.
#include <cstddef>

#include "platform/gfx/device.h"
#include "platform/gfx/gfx_lock.h"
#include "platform/gfx/picture_changes.h"
#include "platform/gfx/raster/rasterizer.h"

namespace plat {
namespace {

raster::PixelBuffer ViewOf(const PixelView& v) {
  // Hands the format to the rasteriser as its bare number.
  return raster::PixelBuffer{v.bits, v.width, v.height, v.pitch, static_cast<uint32_t>(v.format)};
}

GfxResult ToResult(raster::DrawResult r) {
  // Every rasteriser outcome other than kOk turns into kGfxErrInvalidCall, so the particular
  // reason is lost to the caller.
  return r == raster::DrawResult::kOk ? kGfxOk : kGfxErrInvalidCall;
}

}  // namespace

DeviceDrawState::~DeviceDrawState() {
  // Gives back the references that SetTexture and SetStreamSource took, and leaves every stage
  // empty.
  for (Texture*& t : textures) {
    if (t != nullptr) t->Release();
    t = nullptr;
  }
  if (stream != nullptr) stream->Release();
}

GfxResult Device::SetRenderState(uint32_t state, uint32_t value) {
  GraphicsLock lock(GraphicsMutex());
  // The state block does the range check on set and reports it as a bool.
  return draw_.states.SetRenderState(state, value) ? kGfxOk : kGfxErrInvalidCall;
}

GfxResult Device::GetRenderState(uint32_t state, uint32_t* value) const {
  GraphicsLock lock(GraphicsMutex());
  // Getters check the range here, because the state block's getters hand back a value and not a
  // success flag.
  if (value == nullptr || state >= raster::kRenderStateCount) return kGfxErrInvalidCall;
  *value = draw_.states.GetRenderState(state);
  return kGfxOk;
}

GfxResult Device::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  GraphicsLock lock(GraphicsMutex());
  return draw_.states.SetTextureStageState(stage, type, value) ? kGfxOk : kGfxErrInvalidCall;
}

GfxResult Device::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const {
  GraphicsLock lock(GraphicsMutex());
  if (value == nullptr || stage >= raster::kMaxStages || type >= raster::kTextureStageStateCount) {
    return kGfxErrInvalidCall;
  }
  *value = draw_.states.GetTextureStageState(stage, type);
  return kGfxOk;
}

GfxResult Device::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  GraphicsLock lock(GraphicsMutex());
  return draw_.states.SetSamplerState(sampler, type, value) ? kGfxOk : kGfxErrInvalidCall;
}

GfxResult Device::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const {
  GraphicsLock lock(GraphicsMutex());
  if (value == nullptr || sampler >= raster::kMaxStages || type >= raster::kSamplerStateCount) {
    return kGfxErrInvalidCall;
  }
  *value = draw_.states.GetSamplerState(sampler, type);
  return kGfxOk;
}

GfxResult Device::SetTexture(uint32_t stage, Texture* texture) {
  GraphicsLock lock(GraphicsMutex());
  if (stage >= raster::kMaxStages) return kGfxErrInvalidCall;
  // AddRef comes before Release so that binding the texture already on the stage cannot drop its
  // count to zero in between.
  if (texture != nullptr) texture->AddRef();
  if (draw_.textures[stage] != nullptr) draw_.textures[stage]->Release();
  draw_.textures[stage] = texture;
  return kGfxOk;
}

GfxResult Device::SetFVF(uint32_t fvf) {
  GraphicsLock lock(GraphicsMutex());
  draw_.fvf = fvf;
  return kGfxOk;
}

GfxResult Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
  GraphicsLock lock(GraphicsMutex());
  // Only stream 0 can be set.
  if (stream != 0) return kGfxErrInvalidCall;
  if (buffer != nullptr) buffer->AddRef();
  if (draw_.stream != nullptr) draw_.stream->Release();
  draw_.stream = buffer;
  draw_.stream_offset = offset;
  draw_.stream_stride = stride;
  return kGfxOk;
}

GfxResult Device::DrawPrimitiveUP(uint32_t primitive_type, uint32_t primitive_count, const void* vertices,
                                  uint32_t stride) {
  GraphicsLock lock(GraphicsMutex());
  // A draw needs an open scene, vertex data and a stride of at most 0x10000 bytes.
  if (!in_scene_ || vertices == nullptr || stride > 0x10000) return kGfxErrInvalidCall;
  // A lost device accepts draws and shows nothing, as the platform's devices do.
  if (state_ != DeviceState::kOk) return kGfxOk;
  // Counted as a picture change unless this thread is inside a ComposingScope.
  NotePictureChange();
  raster::PixelBuffer textures[raster::kStageCount];
  for (int s = 0; s < raster::kStageCount; ++s) {
    Texture* t = draw_.textures[s];
    // Stages with nothing bound, or with no level 0, stay empty buffers. Only level 0 is passed,
    // so the other mip levels are never sampled.
    if (t != nullptr && t->Level(0) != nullptr) textures[s] = ViewOf(t->Level(0)->Pixels());
  }
  // Draws straight into the current render target's pixels while the lock is held.
  return ToResult(raster::DrawPrimitiveUP(ViewOf(render_target_->Pixels()), draw_.states, textures, primitive_type,
                                          primitive_count, draw_.fvf, vertices, static_cast<int>(stride)));
}

GfxResult Device::DrawPrimitive(uint32_t primitive_type, uint32_t start_vertex, uint32_t primitive_count) {
  GraphicsLock lock(GraphicsMutex());
  VertexBuffer* vb = draw_.stream;
  // A stride of 0 would put every vertex on top of the first one, so it is rejected.
  if (vb == nullptr || draw_.stream_stride == 0) return kGfxErrInvalidCall;
  // The strip's vertices must lie inside the buffer.
  const uint64_t first = draw_.stream_offset + static_cast<uint64_t>(start_vertex) * draw_.stream_stride;
  // A strip of n triangles uses n + 2 vertices.
  const uint64_t count = static_cast<uint64_t>(primitive_count) + 2;
  const uint64_t layout = static_cast<uint64_t>(raster::VertexStride(draw_.fvf));
  // The stride must hold at least one vertex of the current FVF. An FVF the rasteriser has no
  // layout for gives 0 and is rejected.
  if (layout == 0 || layout > draw_.stream_stride) return kGfxErrInvalidCall;
  // Worked with 64-bit sums, so a large start_vertex cannot wrap. For example, offset 0, start 0,
  // 2 triangles (4 vertices), stride 32 and layout 28 give 0 + 3 * 32 + 28 = 124, which must not
  // exceed the buffer size.
  if (first + (count - 1) * draw_.stream_stride + layout > vb->desc().size) return kGfxErrInvalidCall;
  // The recursive lock lets DrawPrimitiveUP lock again, and it still applies the scene, pointer
  // and lost-device checks.
  return DrawPrimitiveUP(primitive_type, primitive_count, vb->Data() + first, draw_.stream_stride);
}

}  // namespace plat
