// The one lock over every call into the graphics device: the main thread (loading, present from
// the paint handler) and the render thread (drawing, present) both go through it. Recursive so
// that device operations may call each other.
#pragma once

#include <mutex>

namespace plat {

std::recursive_mutex& GraphicsMutex();
using GraphicsLock = std::lock_guard<std::recursive_mutex>;

}  // namespace plat
