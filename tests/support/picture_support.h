// Helpers for picture tests: picture files built in memory, test pictures, and reading surface
// pixels back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/surface.h"

namespace testing_support {

// A BMP file of 24 or 32 bits per pixel (32: plain, alpha ignored) from 0xAARRGGBB pixels.
std::string MakeBmp(int32_t w, int32_t h, int bits, const std::vector<uint32_t>& pixels, bool top_down = false);
// An 8-bit BMP with the given palette (0x00RRGGBB) and indices.
std::string MakeBmp8(int32_t w, int32_t h, const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices);

// The pixels of a surface as 0xAARRGGBB (formats without alpha read opaque).
std::vector<uint32_t> ReadPixels(const plat::Surface* surface);
// The raw value of pixel (x, y) (1 to 4 bytes, little-endian).
uint32_t RawPixel(const plat::Surface* surface, int32_t x, int32_t y);

// A picture of w x h with varied colours and alphas (alpha 0 pixels are all zero), for round trips.
std::vector<uint32_t> TestPicture(int32_t w, int32_t h, uint32_t seed = 1);

}  // namespace testing_support
