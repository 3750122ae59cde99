// Video memory of a software device: default-pool resources count against the adapter's budget,
// and a test can make the next allocations fail as a full card would.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace plat {

class VideoMemory {
 public:
  explicit VideoMemory(uint64_t budget) : budget_(budget) {}
  // False when the budget is spent or a failure was injected.
  bool Allocate(uint64_t bytes);
  void Free(uint64_t bytes);
  uint64_t used() const;

 private:
  mutable std::mutex mutex_;
  uint64_t budget_;
  uint64_t used_ = 0;
};

// Test hook: the next `count` default-pool allocations on any device fail with out of video memory.
void InjectOutOfVideoMemory(int count);

}  // namespace plat
