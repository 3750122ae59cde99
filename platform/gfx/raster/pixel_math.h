// Channel arithmetic and pixel conversions shared by every path of the rasteriser.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/gfx/raster/pipeline_state.h"

namespace plat::raster {

// x / 255 rounded to nearest, for 0 <= x <= 255·255.
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

inline uint32_t Mul255(uint32_t a, uint32_t b) {
  return Div255(a * b);
}

inline uint32_t Channel(uint32_t argb, int shift) {
  return (argb >> shift) & 0xFF;
}

// Expands a 4-bit-per-channel pixel to 8 bits per channel (x·17).
inline uint32_t ExpandA4R4G4B4(uint16_t p) {
  uint32_t v = p;
  uint32_t spread = (v & 0xF) | ((v & 0xF0) << 4) | ((v & 0xF00) << 8) | ((v & 0xF000) << 12);
  return spread * 0x11;
}

// Narrows to 4 bits per channel by dropping the low bits, as the texture loaders do.
inline uint16_t NarrowA4R4G4B4(uint32_t argb) {
  return static_cast<uint16_t>(((argb >> 16) & 0xF000) | ((argb >> 12) & 0x0F00) | ((argb >> 8) & 0x00F0) |
                               ((argb >> 4) & 0x000F));
}

// Reads pixel x of a row as 0xAARRGGBB. X8R8G8B8 reads opaque; A8 reads black with its alpha.
inline uint32_t LoadPixel(uint32_t format, const uint8_t* row, int x) {
  switch (format) {
    case kFormatA8R8G8B8: {
      uint32_t v;
      std::memcpy(&v, row + x * 4, 4);
      return v;
    }
    case kFormatX8R8G8B8: {
      uint32_t v;
      std::memcpy(&v, row + x * 4, 4);
      return v | 0xFF000000u;
    }
    case kFormatA4R4G4B4: {
      uint16_t v;
      std::memcpy(&v, row + x * 2, 2);
      return ExpandA4R4G4B4(v);
    }
    case kFormatA8:
      return static_cast<uint32_t>(row[x]) << 24;
    default:
      return 0;
  }
}

inline void StorePixel(uint32_t format, uint8_t* row, int x, uint32_t argb) {
  switch (format) {
    case kFormatA8R8G8B8:
      std::memcpy(row + x * 4, &argb, 4);
      break;
    case kFormatX8R8G8B8:
      argb |= 0xFF000000u;
      std::memcpy(row + x * 4, &argb, 4);
      break;
    case kFormatA4R4G4B4: {
      uint16_t v = NarrowA4R4G4B4(argb);
      std::memcpy(row + x * 2, &v, 2);
      break;
    }
    case kFormatA8:
      row[x] = static_cast<uint8_t>(argb >> 24);
      break;
    default:
      break;
  }
}

}  // namespace plat::raster
