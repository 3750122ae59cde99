// BMP pictures: uncompressed 8-bit (palette), 24-bit and 32-bit (plain or with bit masks), bottom-up
// or top-down. Every offset and size is checked against the file before it is used.
#include <cstring>

#include "platform/image/image_file.h"

namespace plat {
namespace {

// Both readers are little-endian, as every BMP field is.
uint32_t U16(const uint8_t* p) {
  return p[0] | (p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
  // p[3] is widened to unsigned before shifting by 24, so a byte of 0x80 or more does not land in
  // an int's sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Extracts the channel under mask and widens it to 8 bits.
uint32_t Channel(uint32_t v, uint32_t mask) {
  // An empty mask gives 0, and it also keeps the shift loop below from running forever.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const uint32_t m = mask >> shift;
  const uint32_t c = (v >> shift) & m;
  // Rescales with rounding from the mask's range to 0..255. Example: mask 0x7C00 gives shift 10
  // and m 31, so c 31 becomes 255 and c 16 becomes (4080+15)/31 = 132. An 8-bit mask gives back c
  // unchanged.
  return static_cast<uint32_t>((static_cast<uint64_t>(c) * 255 + m / 2) / m);
}

}  // namespace

GfxResult ReadBmp(const uint8_t* data, size_t size, ImageInfo* info, std::vector<uint32_t>* pixels) {
  // 14 bytes of file header plus the smallest (12-byte) info header.
  if (size < 14 + 12) return kGfxErrInvalidData;
  const uint32_t bits_offset = U32(data + 10);
  const uint32_t header_size = U32(data + 14);
  // Compared against size - 14 so the header end cannot overflow; size is at least 26 here.
  if (header_size < 12 || header_size > size - 14) return kGfxErrInvalidData;
  int64_t width, height;
  uint32_t bit_count, compression = 0, colours_used = 0;
  const uint8_t* h = data + 14;
  // The core header has an unsigned 16-bit width and a signed 16-bit height; the larger headers
  // use 32-bit signed fields.
  if (header_size == 12) {  // the old core header
    width = U16(h + 4);
    height = static_cast<int16_t>(U16(h + 6));
    bit_count = U16(h + 10);
  } else {
    if (header_size < 40) return kGfxErrInvalidData;
    width = static_cast<int32_t>(U32(h + 4));
    height = static_cast<int32_t>(U32(h + 8));
    bit_count = U16(h + 14);
    compression = U32(h + 16);
    colours_used = U32(h + 32);
  }
  // A negative height marks rows stored top to bottom.
  const bool top_down = height < 0;
  if (top_down) height = -height;
  // Both sides are at most 16384 before they are multiplied, so width * height cannot overflow
  // int64.
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
      static_cast<uint64_t>(width * height) > kMaxImagePixels)
    return kGfxErrInvalidData;
  if (bit_count != 8 && bit_count != 24 && bit_count != 32) return kGfxErrInvalidData;
  // Plain 32-bit pixels use the fixed X8R8G8B8 layout and no alpha.
  uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  bool alpha = false;
  if (compression == 3 && bit_count == 32) {
    // Bit masks follow a 40-byte header, or sit inside a larger one.
    const size_t at = 14 + 40;
    if (at + 12 > size) return kGfxErrInvalidData;
    masks[0] = U32(data + at);
    masks[1] = U32(data + at + 4);
    masks[2] = U32(data + at + 8);
    // An alpha mask is taken only when the header is at least 56 bytes; with a non-zero alpha mask
    // the format becomes A8R8G8B8.
    if (header_size >= 56 && at + 16 <= size) masks[3] = U32(data + at + 12);
    alpha = masks[3] != 0;
  } else if (compression != 0) {
    return kGfxErrInvalidData;
  }
  info->width = static_cast<uint32_t>(width);
  info->height = static_cast<uint32_t>(height);
  info->depth = 1;
  info->mip_levels = 1;
  info->resource_type = ResourceType::kSurface;
  info->file_format = ImageFileFormat::kBmp;
  info->format = bit_count == 8 ? kFmtP8 : bit_count == 24 ? kFmtR8G8B8 : alpha ? kFmtA8R8G8B8 : kFmtX8R8G8B8;

  // Rows are padded to 4 bytes. Example: width 3 at 24 bits gives (72+31)/32*4 = 12 bytes for 9
  // bytes of pixels.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bit_count + 31) / 32) * 4;
  const uint64_t need = stride * static_cast<uint64_t>(height);
  // bits_offset is checked first so that size - bits_offset cannot wrap.
  if (bits_offset > size || need > size - bits_offset) return kGfxErrInvalidData;
  uint32_t palette[256] = {};
  uint32_t palette_count = 0;
  if (bit_count == 8) {
    const size_t entry = header_size == 12 ? 3 : 4;
    // 0 or more than 256 colours means a full 256-entry palette.
    palette_count = colours_used == 0 || colours_used > 256 ? 256 : colours_used;
    const size_t at = 14 + header_size;
    // A palette cut short by the pixel data keeps the entries that are there.
    const size_t room = bits_offset > at ? (bits_offset - at) / entry : 0;
    if (room < palette_count) palette_count = static_cast<uint32_t>(room);
    if (at + palette_count * entry > size) return kGfxErrInvalidData;
    for (uint32_t i = 0; i < palette_count; ++i) {
      const uint8_t* e = data + at + i * entry;
      // Entries are stored blue, green, red (and a fourth byte in the larger headers); palette
      // colours are always opaque.
      palette[i] = 0xFF000000 | (e[2] << 16) | (e[1] << 8) | e[0];
    }
  }
  // An info query stops here, after every size check but before any allocation.
  if (pixels == nullptr) return kGfxOk;
  pixels->assign(static_cast<size_t>(width) * height, 0);
  for (int64_t y = 0; y < height; ++y) {
    // Bottom-up files store the last picture row first.
    const uint8_t* row = data + bits_offset + stride * static_cast<uint64_t>(top_down ? y : height - 1 - y);
    uint32_t* out = pixels->data() + y * width;
    for (int64_t x = 0; x < width; ++x) {
      switch (bit_count) {
        case 8:
          // An index past the palette reads as opaque black.
          out[x] = row[x] < palette_count ? palette[row[x]] : 0xFF000000;
          break;
        case 24:
          out[x] = 0xFF000000 | (row[x * 3 + 2] << 16) | (row[x * 3 + 1] << 8) | row[x * 3];
          break;
        default: {
          const uint32_t v = U32(row + x * 4);
          const uint32_t a = alpha ? Channel(v, masks[3]) : 0xFF;
          out[x] = (a << 24) | (Channel(v, masks[0]) << 16) | (Channel(v, masks[1]) << 8) | Channel(v, masks[2]);
          break;
        }
      }
    }
  }
  return kGfxOk;
}

}  // namespace plat
