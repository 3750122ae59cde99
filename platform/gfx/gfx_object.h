// Reference counting shared by the device's objects: whoever creates or is handed an object
// releases it once; the last release frees it.
#pragma once

#include <atomic>
#include <cstdint>

namespace plat {

class GfxObject {
 public:
  GfxObject() = default;
  GfxObject(const GfxObject&) = delete;
  GfxObject& operator=(const GfxObject&) = delete;

  virtual uint32_t AddRef() { return ++refs_; }
  virtual uint32_t Release() {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~GfxObject() = default;

 private:
  std::atomic<uint32_t> refs_{1};
};

}  // namespace plat
