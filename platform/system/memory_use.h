// How the process's allocator keeps memory.
#pragma once

namespace plat {

// Large blocks (pictures, sheets, decode buffers: from a few hundred kilobytes to a few megabytes,
// coming and going at every screen change) get pages of their own that go back to the system when
// freed, instead of a place in the heap that stays resident afterwards. Call before any thread starts.
void ReturnLargeBlocksWhenFreed();

}  // namespace plat
