// Cursor files: any bytes are refused or decoded, never read out of bounds.
#include "platform/window/cursor_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::CursorImage image;
  if (plat::DecodeCursorFile(data, size, &image)) {
    if (image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) __builtin_trap();
    if (image.hotspot_x >= image.width || image.hotspot_y >= image.height) __builtin_trap();
  }
  return 0;
}
