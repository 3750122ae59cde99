/*
 * Turns a 0xAARRGGBB colour into the packed value of one pixel of a given format by keeping the
 * top bits of each channel and shifting them into place. Callers look up a converter and a byte
 * size for the same format, then hand the converted value to StorePixel, which writes it at a
 * pixel address.
 */
#include "media/graphics/pixel_converters.h"

#include <cstring>

uint32_t ConvertUnchanged(uint32_t argb) {
  return argb;
}
uint32_t ConvertSwapRedBlue(uint32_t argb) {
  // Alpha and green stay in place and the red and blue bytes trade places: 0x80112233 becomes
  // 0x80332211.
  return (argb & 0xFF00FF00) | ((argb >> 16) & 0xFF) | ((argb << 16) & 0xFF0000);
}
uint32_t ConvertR8G8B8(uint32_t argb) {
  return argb & 0xFFFFFF;
}
uint32_t ConvertR5G6B5(uint32_t argb) {
  // Keeps the top 5 bits of red, 6 of green and 5 of blue, and drops alpha: 0xFFFF8040 gives
  // 0xF800 | 0x400 | 0x08 = 0xFC08.
  return ((argb >> 8) & 0xF800) | ((argb >> 5) & 0x7E0) | ((argb >> 3) & 0x1F);
}
uint32_t ConvertA1R5G5B5(uint32_t argb) {
  return ((argb >> 16) & 0x8000) | ((argb >> 9) & 0x7C00) | ((argb >> 6) & 0x3E0) | ((argb >> 3) & 0x1F);
}
uint32_t ConvertA4R4G4B4(uint32_t argb) {
  return ((argb >> 16) & 0xF000) | ((argb >> 12) & 0xF00) | ((argb >> 8) & 0xF0) | ((argb >> 4) & 0xF);
}
uint32_t ConvertA8(uint32_t argb) {
  return argb >> 24;
}
uint32_t ConvertA8R3G3B2(uint32_t argb) {
  // Alpha goes to the high byte, and red, green and blue keep 3, 3 and 2 bits in the low byte. The
  // three formats that share this converter all get this same value.
  return ((argb >> 16) & 0xFF00) | ((argb >> 16) & 0xE0) | ((argb >> 11) & 0x1C) | ((argb >> 6) & 0x3);
}

PixelConverter GetPixelConverter(plat::Format format) {
  switch (format) {
    case plat::kFmtA8R8G8B8:
    case plat::kFmtX8R8G8B8:
      return ConvertUnchanged;
    case plat::kFmtA8B8G8R8:
    case plat::kFmtX8B8G8R8:
      return ConvertSwapRedBlue;
    case plat::kFmtR8G8B8:
      return ConvertR8G8B8;
    case plat::kFmtR5G6B5:
      return ConvertR5G6B5;
    case plat::kFmtX1R5G5B5:
    case plat::kFmtA1R5G5B5:
      return ConvertA1R5G5B5;
    case plat::kFmtA4R4G4B4:
      return ConvertA4R4G4B4;
    case plat::kFmtA8:
      return ConvertA8;
    case plat::kFmtA8R3G3B2:
    case plat::kFmtA8P8:
    case plat::kFmtA8L8:
      return ConvertA8R3G3B2;
    default:
      return nullptr;
  }
}

int GetBytesPerPixel(plat::Format format) {
  switch (format) {
    case plat::kFmtR8G8B8:
      return 3;
    case plat::kFmtA8R8G8B8:
    case plat::kFmtX8R8G8B8:
    case plat::kFmtA8B8G8R8:
    case plat::kFmtX8B8G8R8:
      return 4;
    case plat::kFmtR5G6B5:
    case plat::kFmtX1R5G5B5:
    case plat::kFmtA1R5G5B5:
    case plat::kFmtA4R4G4B4:
    case plat::kFmtA8P8:
    case plat::kFmtA8L8:
      return 2;
    case plat::kFmtA8:
    // A4L4 has a size here but no converter, so Fill refuses it at the converter check.
    case plat::kFmtA4L4:
      return 1;
    default:
      return -1;
  }
}

// memcpy writes in the host's byte order. Any size other than 1 to 4, such as the -1 of an unknown
// format, writes nothing.
void StorePixel(uint8_t* p, int bytes, uint32_t value) {
  switch (bytes) {
    case 4:
      std::memcpy(p, &value, 4);
      break;
    case 3: {
      const uint16_t low = static_cast<uint16_t>(value);
      std::memcpy(p, &low, 2);
      p[2] = static_cast<uint8_t>(value >> 16);
      break;
    }
    case 2: {
      const uint16_t v = static_cast<uint16_t>(value);
      std::memcpy(p, &v, 2);
      break;
    }
    case 1:
      *p = static_cast<uint8_t>(value);
      break;
    default:
      break;
  }
}
