#include "platform/system/memory_use.h"

#include <malloc.h>

namespace plat {

void ReturnLargeBlocksWhenFreed() {
  // A fixed threshold: the allocator would otherwise raise it to the size of each such block freed,
  // and later ones of that size would stay in the heap.
  constexpr int kLargeBlockBytes = 256 * 1024;
  mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

}  // namespace plat
