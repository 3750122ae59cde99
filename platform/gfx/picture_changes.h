// A count of the changes made to the pictures the device holds (surfaces, textures, the back
// buffer, devices made, lost or gone), so that a frame drawn from the same pictures with the same
// drawing orders as the last one can be known to look the same. What the thread that composes a
// frame does while it composes belongs to that frame and is not counted.
#pragma once

#include <cstdint>

namespace plat {

uint64_t PictureChangeCount();
// Counts a change, unless the calling thread is composing a frame.
void NotePictureChange();

// Marks the calling thread as composing a frame for its lifetime.
class ComposingScope {
 public:
  ComposingScope();
  ~ComposingScope();
  ComposingScope(const ComposingScope&) = delete;
  ComposingScope& operator=(const ComposingScope&) = delete;
};

}  // namespace plat
