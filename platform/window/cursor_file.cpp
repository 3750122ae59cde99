// A cursor file is an icon directory (type 2) whose entries carry the hot spot; each image is a
// bitmap info header, a palette for up to 8 bits, the colour rows and a 1-bit transparency mask,
// both bottom-up, with the header's height counting the two halves together.
#include "platform/window/cursor_file.h"

#include <cstring>

namespace plat {
namespace {

// The file stores its integers little-endian, low byte first.
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Stores the reason only when the caller asked for one, then answers false, so each check can
// return in one line.
bool Fail(std::string* error, const char* reason) {
  if (error != nullptr) *error = reason;
  return false;
}

// The largest width or height accepted; it also bounds the size of the pixel buffer.
constexpr int kMaxSide = 256;

}  // namespace

bool DecodeCursorFile(const uint8_t* data, size_t size, CursorImage* out, std::string* error) {
  if (data == nullptr || out == nullptr) return Fail(error, "no data");
  if (size < 6) return Fail(error, "truncated header");
  // Checks the 6-byte header: a zero word, then type 2, then the number of images.
  if (U16(data) != 0 || U16(data + 2) != 2) return Fail(error, "not a cursor file");
  const uint16_t count = U16(data + 4);
  if (count == 0) return Fail(error, "no images");
  // Only the first directory entry is read, and its 16 bytes must follow the header.
  if (size < 6 + 16) return Fail(error, "truncated directory");
  const uint8_t* entry = data + 6;
  // In a cursor entry, the two words at offsets 4 and 6 hold the hot spot.
  const int hotspot_x = U16(entry + 4);
  const int hotspot_y = U16(entry + 6);
  const uint32_t bytes = U32(entry + 8);
  const uint32_t offset = U32(entry + 12);
  // Checked in two steps so that offset plus bytes is never computed and cannot overflow. First
  // the offset is kept within the file, then the byte count within what is left after it.
  if (offset > size || bytes > size - offset) return Fail(error, "image outside the file");
  const uint8_t* img = data + offset;
  // An image stored as PNG starts with the PNG signature where a bitmap header would be.
  if (bytes >= 8 && std::memcmp(img, "\x89PNG", 4) == 0) return Fail(error, "PNG cursor images are not read");
  if (bytes < 40) return Fail(error, "truncated bitmap header");
  const uint32_t header_size = U32(img);
  const int32_t width = static_cast<int32_t>(U32(img + 4));
  // The stored height counts the colour rows and the mask rows together, so it must be even and is
  // halved below.
  const int32_t double_height = static_cast<int32_t>(U32(img + 8));
  const uint16_t planes = U16(img + 12);
  const uint16_t bits = U16(img + 14);
  const uint32_t compression = U32(img + 16);
  uint32_t colours_used = U32(img + 32);
  if (header_size < 40 || header_size > bytes) return Fail(error, "bad bitmap header size");
  if (planes != 1 || compression != 0) return Fail(error, "compressed bitmaps are not read");
  if (width <= 0 || width > kMaxSide || double_height <= 0 || double_height % 2 != 0 || double_height / 2 > kMaxSide) {
    return Fail(error, "bad image size");
  }
  const int height = double_height / 2;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return Fail(error, "unsupported bit depth");

  size_t pos = header_size;
  uint32_t palette[256] = {};
  // For paletted depths, a colours-used of 0 means the full 1<<bits entries, and larger counts are
  // cut down to that. So an 8-bit image reads at most 256 entries and the 256-slot palette is
  // never overrun. The top byte of each entry is dropped.
  if (bits <= 8) {
    const uint32_t max_colours = 1u << bits;
    if (colours_used == 0 || colours_used > max_colours) colours_used = max_colours;
    if (bytes - pos < colours_used * 4u) return Fail(error, "truncated palette");
    for (uint32_t i = 0; i < colours_used; ++i) palette[i] = U32(img + pos + i * 4) & 0x00FFFFFFu;
    pos += colours_used * 4u;
  }
  // Each row is padded to whole 32-bit words. A 20-pixel-wide 4-bit image has 80 bits per row,
  // rounded up to 96, giving 12 bytes; its mask rows have 20 bits, rounded up to 32, giving 4
  // bytes.
  const size_t colour_stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  const size_t mask_stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const size_t needed = colour_stride * height + mask_stride * height;
  if (bytes - pos < needed) return Fail(error, "truncated pixels");
  const uint8_t* colour = img + pos;
  // The mask rows follow directly after all the colour rows.
  const uint8_t* mask = colour + colour_stride * height;

  out->width = width;
  out->height = height;
  // A hot spot beyond the image is pulled back to the last column or row.
  out->hotspot_x = hotspot_x < width ? hotspot_x : width - 1;
  out->hotspot_y = hotspot_y < height ? hotspot_y : height - 1;
  out->pixels.assign(static_cast<size_t>(width) * height, 0);
  bool any_alpha = false;
  // A 32-bit image whose alpha bytes are all zero is treated as having no alpha, and the mask
  // alone decides transparency. A single non-zero alpha byte anywhere makes the alpha bytes count
  // for every pixel.
  if (bits == 32) {
    for (int y = 0; y < height && !any_alpha; ++y) {
      // Rows are stored bottom-up, so output row y comes from stored row height-1-y.
      const uint8_t* row = colour + colour_stride * (height - 1 - y);
      for (int x = 0; x < width; ++x) any_alpha = any_alpha || row[x * 4 + 3] != 0;
    }
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = colour + colour_stride * (height - 1 - y);
    const uint8_t* mrow = mask + mask_stride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      // Mask bits are read from the high bit of each byte down; a set bit makes the pixel
      // transparent.
      const bool transparent = (mrow[x / 8] >> (7 - x % 8)) & 1;
      uint32_t rgb = 0;
      uint32_t alpha = transparent ? 0 : 255;
      switch (bits) {
        case 1:
          rgb = palette[(row[x / 8] >> (7 - x % 8)) & 1];
          break;
        case 4:
          // Two pixels share each byte, with the even column in the high nibble.
          rgb = palette[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15];
          break;
        case 8:
          rgb = palette[row[x]];
          break;
        case 24:
          // Pixels are stored as blue, green, red, which assembles here into 0xRRGGBB.
          rgb = row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16);
          break;
        case 32:
          rgb = row[x * 4] | (row[x * 4 + 1] << 8) | (row[x * 4 + 2] << 16);
          // When the image has alpha, its alpha byte replaces the mask's answer.
          if (any_alpha) alpha = row[x * 4 + 3];
          break;
      }
      out->pixels[static_cast<size_t>(y) * width + x] = (alpha << 24) | rgb;
    }
  }
  return true;
}

}  // namespace plat
