// Pixel converters: a 32-bit 0xAARRGGBB colour turned into one pixel of a surface or texture
// format, and the bytes a pixel of each format takes.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx_types.h"

using PixelConverter = uint32_t (*)(uint32_t argb);

uint32_t ConvertUnchanged(uint32_t argb);
uint32_t ConvertSwapRedBlue(uint32_t argb);
uint32_t ConvertR8G8B8(uint32_t argb);
uint32_t ConvertR5G6B5(uint32_t argb);
uint32_t ConvertA1R5G5B5(uint32_t argb);
uint32_t ConvertA4R4G4B4(uint32_t argb);
uint32_t ConvertA8(uint32_t argb);
uint32_t ConvertA8R3G3B2(uint32_t argb);

// The converter of a format, null for formats without one.
PixelConverter GetPixelConverter(plat::Format format);
// 3, 4, 2 or 1; -1 for formats outside the table.
int GetBytesPerPixel(plat::Format format);
// Stores a converted value of 1 to 4 bytes (3: the low word, then byte 2).
void StorePixel(uint8_t* p, int bytes, uint32_t value);
