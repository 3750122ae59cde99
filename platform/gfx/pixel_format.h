// Pixel formats of the software device: size of a pixel, and conversion of one pixel to and from
// 32-bit 0xAARRGGBB.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx_types.h"

namespace plat {

// Bytes per pixel of a colour format the device can hold, 0 for formats it cannot.
int FormatBytesPerPixel(Format format);
// True for the formats surfaces and textures can be made in.
inline bool IsColorFormat(Format format) {
  return FormatBytesPerPixel(format) > 0;
}

// Writes argb converted to the format at p (FormatBytesPerPixel bytes).
void WritePixel(Format format, uint8_t* p, uint32_t argb);
// Reads the pixel at p as 0xAARRGGBB; formats without alpha read as opaque.
uint32_t ReadPixel(Format format, const uint8_t* p);
// The value WritePixel would store, as an integer (for fills).
uint32_t EncodePixel(Format format, uint32_t argb);

}  // namespace plat
