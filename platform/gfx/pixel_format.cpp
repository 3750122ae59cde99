/*
 * Converts single pixels between 0xAARRGGBB and the stored formats. EncodePixel cuts each channel
 * down to the format's width. WritePixel stores the result in the format's byte count, and
 * ReadPixel loads that many bytes and widens the channels back. Formats with no byte count, such
 * as the depth ones and unknown, make writes store nothing and reads return 0.
 */
#include "platform/gfx/pixel_format.h"

#include <cstring>

namespace plat {
namespace {

// Widens an n-bit channel to 8 bits by repeating its bits.
constexpr uint32_t Widen(uint32_t v, int bits) {
  // Copies the top bits into the gap so the full range maps to full range. In 5 bits, 31 becomes
  // 248 | 7 = 255, 16 becomes 128 | 4 = 132, and 0 stays 0.
  switch (bits) {
    case 1:
      return v ? 0xFF : 0;
    case 2:
      // Two bits are repeated four times: 3 * 0x55 = 0xFF.
      return v * 0x55;
    case 3:
      // For 3 bits, 5 (101) becomes 160 | 20 | 2 = 182, which is 10110110.
      return (v << 5) | (v << 2) | (v >> 1);
    case 4:
      return v * 0x11;
    case 5:
      return (v << 3) | (v >> 2);
    case 6:
      return (v << 2) | (v >> 4);
    default:
      return v;
  }
}

}  // namespace

int FormatBytesPerPixel(Format format) {
  switch (format) {
    case kFmtR8G8B8:
      return 3;
    case kFmtA8R8G8B8:
    case kFmtX8R8G8B8:
    case kFmtA8B8G8R8:
    case kFmtX8B8G8R8:
      return 4;
    case kFmtR5G6B5:
    case kFmtX1R5G5B5:
    case kFmtA1R5G5B5:
    case kFmtA4R4G4B4:
    case kFmtX4R4G4B4:
    case kFmtA8R3G3B2:
    case kFmtA8P8:
    case kFmtA8L8:
      return 2;
    case kFmtR3G3B2:
    case kFmtA8:
    case kFmtP8:
    case kFmtL8:
    case kFmtA4L4:
      return 1;
    default:
      return 0;
  }
}

uint32_t EncodePixel(Format format, uint32_t argb) {
  const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  switch (format) {
    case kFmtA8R8G8B8:
    case kFmtX8R8G8B8:
      return argb;
    case kFmtA8B8G8R8:
    case kFmtX8B8G8R8:
      // Swaps the red and blue bytes and keeps alpha and green: 0x11223344 becomes 0x11443322.
      return (argb & 0xFF00FF00) | ((argb >> 16) & 0xFF) | ((argb << 16) & 0xFF0000);
    case kFmtR8G8B8:
      return argb & 0xFFFFFF;
    case kFmtR5G6B5:
      // Keeps the top 5, 6 and 5 bits of red, green and blue, so 0xFFFFFFFF encodes as 0xFFFF.
      return ((argb >> 8) & 0xF800) | ((argb >> 5) & 0x7E0) | ((argb >> 3) & 0x1F);
    case kFmtX1R5G5B5:
    case kFmtA1R5G5B5:
      // Alpha's top bit goes to bit 15 in both formats, X1R5G5B5 included.
      return ((argb >> 16) & 0x8000) | ((argb >> 9) & 0x7C00) | ((argb >> 6) & 0x3E0) | ((argb >> 3) & 0x1F);
    case kFmtA4R4G4B4:
    case kFmtX4R4G4B4:
      return ((argb >> 16) & 0xF000) | ((argb >> 12) & 0xF00) | ((argb >> 8) & 0xF0) | ((argb >> 4) & 0xF);
    case kFmtA8:
      return a;
    case kFmtR3G3B2:
      return (r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6);
    case kFmtA8R3G3B2:
    case kFmtA8P8:
    case kFmtA8L8:
      // All three formats put alpha in the high byte and a 3-3-2 packing of the colour in the low
      // byte.
      return ((argb >> 16) & 0xFF00) | (r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6);
    case kFmtL8:
    case kFmtP8:
      // The weights add up to 256, so white gives (255 * 256) >> 8 = 255 and black gives 0.
      return (r * 77 + g * 150 + b * 29) >> 8;
    case kFmtA4L4:
      // Alpha's top nibble goes in the high nibble and the luminance's top nibble in the low one.
      return (a & 0xF0) | (((r * 77 + g * 150 + b * 29) >> 8) >> 4);
    default:
      return 0;
  }
}

void WritePixel(Format format, uint8_t* p, uint32_t argb) {
  const uint32_t v = EncodePixel(format, argb);
  // The format's byte count picks the store. A count of 0 writes nothing.
  switch (FormatBytesPerPixel(format)) {
    case 4:
      // memcpy stores 32-bit and 16-bit values in host byte order. The 24-bit case below writes
      // low byte first, whatever the host.
      std::memcpy(p, &v, 4);
      break;
    case 3:
      p[0] = v & 0xFF;
      p[1] = (v >> 8) & 0xFF;
      p[2] = (v >> 16) & 0xFF;
      break;
    case 2: {
      const uint16_t w = static_cast<uint16_t>(v);
      std::memcpy(p, &w, 2);
      break;
    }
    case 1:
      p[0] = static_cast<uint8_t>(v);
      break;
    default:
      break;
  }
}

uint32_t ReadPixel(Format format, const uint8_t* p) {
  uint32_t v = 0;
  switch (FormatBytesPerPixel(format)) {
    case 4:
      std::memcpy(&v, p, 4);
      break;
    case 3:
      // 24-bit pixels are read low byte first, to match WritePixel.
      v = p[0] | (p[1] << 8) | (p[2] << 16);
      break;
    case 2: {
      uint16_t w;
      std::memcpy(&w, p, 2);
      v = w;
      break;
    }
    case 1:
      v = p[0];
      break;
    default:
      return 0;
  }
  auto pack = [](uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; };
  switch (format) {
    case kFmtA8R8G8B8:
      return v;
    case kFmtX8R8G8B8:
      // Formats with an X channel read back fully opaque, whatever the stored bits say.
      return v | 0xFF000000;
    case kFmtA8B8G8R8:
      return (v & 0xFF00FF00) | ((v >> 16) & 0xFF) | ((v << 16) & 0xFF0000);
    case kFmtX8B8G8R8:
      return 0xFF000000 | (v & 0xFF00) | ((v >> 16) & 0xFF) | ((v << 16) & 0xFF0000);
    case kFmtR8G8B8:
      return 0xFF000000 | v;
    case kFmtR5G6B5:
      return pack(0xFF, Widen(v >> 11, 5), Widen((v >> 5) & 0x3F, 6), Widen(v & 0x1F, 5));
    case kFmtX1R5G5B5:
      return pack(0xFF, Widen((v >> 10) & 0x1F, 5), Widen((v >> 5) & 0x1F, 5), Widen(v & 0x1F, 5));
    case kFmtA1R5G5B5:
      return pack(Widen(v >> 15, 1), Widen((v >> 10) & 0x1F, 5), Widen((v >> 5) & 0x1F, 5), Widen(v & 0x1F, 5));
    case kFmtA4R4G4B4:
      return pack(Widen(v >> 12, 4), Widen((v >> 8) & 0xF, 4), Widen((v >> 4) & 0xF, 4), Widen(v & 0xF, 4));
    case kFmtX4R4G4B4:
      return pack(0xFF, Widen((v >> 8) & 0xF, 4), Widen((v >> 4) & 0xF, 4), Widen(v & 0xF, 4));
    case kFmtA8:
      // A8 reads back as black with the stored alpha.
      return v << 24;
    case kFmtR3G3B2:
      return pack(0xFF, Widen(v >> 5, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2));
    case kFmtA8R3G3B2:
    case kFmtA8P8:
      return pack(v >> 8, Widen((v >> 5) & 7, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2));
    case kFmtA8L8:
      // The low byte is taken as grey for all three colour channels.
      return pack(v >> 8, v & 0xFF, v & 0xFF, v & 0xFF);
    case kFmtL8:
    case kFmtP8:
      return pack(0xFF, v, v, v);
    case kFmtA4L4:
      return pack(Widen(v >> 4, 4), Widen(v & 0xF, 4), Widen(v & 0xF, 4), Widen(v & 0xF, 4));
    default:
      return 0;
  }
}

}  // namespace plat
