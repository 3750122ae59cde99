// A vertex buffer of the software device: plain memory with lock/unlock; the rasteriser reads it
// through Data().
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/gfx_object.h"
#include "platform/gfx/gfx_types.h"

namespace plat {

struct VertexBufferDesc {
  uint32_t size = 0;
  uint32_t usage = 0;
  uint32_t fvf = 0;
  Pool pool = Pool::kSystemMem;
};

class VertexBuffer : public GfxObject {
 public:
  explicit VertexBuffer(const VertexBufferDesc& desc);

  GfxResult GetDesc(VertexBufferDesc* desc) const;
  // Locks size bytes from offset (size 0: to the end).
  GfxResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
  GfxResult Unlock();

  const uint8_t* Data() const { return memory_.get(); }
  const VertexBufferDesc& desc() const { return desc_; }

 protected:
  ~VertexBuffer() override = default;

 private:
  VertexBufferDesc desc_;
  std::unique_ptr<uint8_t[]> memory_;
  bool locked_ = false;
};

}  // namespace plat
