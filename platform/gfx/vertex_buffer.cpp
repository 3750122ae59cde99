/*
 * Holds a zero-filled block of desc.size bytes. Lock hands out a pointer at an offset, under
 * GraphicsMutex and one lock at a time, until Unlock.
 */
#include "platform/gfx/vertex_buffer.h"

#include <cstring>

#include "platform/gfx/gfx_lock.h"

namespace plat {

VertexBuffer::VertexBuffer(const VertexBufferDesc& desc) : desc_(desc), memory_(new uint8_t[desc.size]) {
  std::memset(memory_.get(), 0, desc.size);
}

GfxResult VertexBuffer::GetDesc(VertexBufferDesc* desc) const {
  if (desc == nullptr) return kGfxErrInvalidCall;
  *desc = desc_;
  return kGfxOk;
}

GfxResult VertexBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t /*flags*/) {
  GraphicsLock lock(GraphicsMutex());
  // Comparing size against desc_.size - offset avoids overflow. For example, offset 10 and size 20
  // on a 24-byte buffer fail because 20 > 14.
  if (data == nullptr || locked_ || offset > desc_.size || size > desc_.size - offset) return kGfxErrInvalidCall;
  *data = memory_.get() + offset;
  locked_ = true;
  return kGfxOk;
}

GfxResult VertexBuffer::Unlock() {
  GraphicsLock lock(GraphicsMutex());
  if (!locked_) return kGfxErrInvalidCall;
  locked_ = false;
  return kGfxOk;
}

}  // namespace plat
