// Helpers for graphics tests: a device on the software adapter.
#pragma once

#include <cstdint>

#include "media/graphics/d3d9.h"
#include "tests/support/picture_support.h"

namespace testing_support {

// Enumerates the adapters of the profile in force and creates a device on adapter 0 with a
// w x h back buffer (X8R8G8B8 requested). False when any step fails.
bool CreateTestDevice(CD3D9* d3d, int32_t w = 800, int32_t h = 600, bool windowed = true);

}  // namespace testing_support
