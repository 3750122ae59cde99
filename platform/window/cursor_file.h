// Reading of .cur cursor files: the first image of the file as RGBA pixels with its hot spot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct CursorImage {
  int width = 0;
  int height = 0;
  int hotspot_x = 0;
  int hotspot_y = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
};

// Decodes a cursor file held in memory. Images stored as device-independent bitmaps of 1, 4, 8,
// 24 or 32 bits are read; PNG-compressed cursor images are refused. False, with a reason, for
// anything truncated or malformed.
bool DecodeCursorFile(const uint8_t* data, size_t size, CursorImage* out, std::string* error = nullptr);

}  // namespace plat
