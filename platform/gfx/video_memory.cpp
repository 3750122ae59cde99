/*
 * Counts default-pool bytes against a fixed budget, under a mutex. A process-wide counter set by
 * InjectOutOfVideoMemory makes the next allocations fail before the budget is looked at.
 */
#include "platform/gfx/video_memory.h"

namespace plat {
namespace {
std::atomic<int> g_injected_failures{0};
}

void InjectOutOfVideoMemory(int count) {
  g_injected_failures.store(count < 0 ? 0 : count);
}

bool VideoMemory::Allocate(uint64_t bytes) {
  int pending = g_injected_failures.load();
  // Each failing call takes one from the counter. A lost race reloads pending and tries again, and
  // a counter already at zero falls through to the budget check.
  while (pending > 0) {
    if (g_injected_failures.compare_exchange_weak(pending, pending - 1)) return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // The request is compared with the room left, so used_ + bytes cannot overflow; Free clamps at
  // zero, which keeps used_ within budget_.
  if (bytes > budget_ - used_) return false;
  used_ += bytes;
  return true;
}

void VideoMemory::Free(uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  used_ = bytes > used_ ? 0 : used_ - bytes;
}

uint64_t VideoMemory::used() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return used_;
}

}  // namespace plat
