// .cur files: the image with its hot spot, and refusal of anything malformed.
#include "platform/window/cursor_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A 2x2 cursor of `bits` per pixel with its hot spot at (1, 0).
std::string Cursor(int bits) {
  std::string f;
  // Values go out little-endian, low byte first, as the file format stores them.
  auto u16 = [&f](uint16_t v) { f += char(v & 0xFF), f += char(v >> 8); };
  auto u32 = [&f](uint32_t v) {
    for (int i = 0; i < 4; ++i) f += char((v >> (8 * i)) & 0xFF);
  };
  // Indexed depths carry a palette of 4 bytes per entry: 1 bit gives 2 entries, 8 bits give 256.
  const int palette = bits <= 8 ? (1 << bits) * 4 : 0;
  // Each colour row is padded to a multiple of four bytes; for 24 bits, 48 bits round up to 8
  // bytes.
  const int colour_stride = ((2 * bits + 31) / 32) * 4;
  // The image is the 40-byte info header, the palette, two colour rows and two 4-byte mask rows.
  const int size = 40 + palette + colour_stride * 2 + 4 * 2;
  // The cursor header is reserved 0, type 2 and one image; its directory entry follows, and 22 (6
  // + 16 bytes) is where the image starts.
  u16(0), u16(2), u16(1);
  f += char(2), f += char(2), f += char(0), f += char(0);
  u16(1), u16(0), u32(size), u32(22);
  // A height of 4 counts the colour image and its mask together.
  u32(40), u32(2), u32(4), u16(1), u16(bits), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);
  if (bits <= 8) {
    u32(0x000000);  // index 0 black
    u32(0xFF0000);  // index 1 red
    for (int i = 2; i < (1 << bits); ++i) u32(0);
  }
  // Rows bottom-up: bottom row (y = 1) first.
  for (int y = 1; y >= 0; --y) {
    std::string row(colour_stride, '\0');
    for (int x = 0; x < 2; ++x) {
      // Red goes on the diagonal (0, 0) and (1, 1); the mask then hides (1, 1).
      const bool red = (x + y) % 2 == 0;
      if (bits == 1) row[0] = char(row[0] | (red ? (0x80 >> x) : 0));
      if (bits == 4) row[0] = char(row[0] | (red ? (x == 0 ? 0x10 : 0x01) : 0));
      if (bits == 8) row[x] = red ? 1 : 0;
      // Direct colours are stored blue, green, red, so byte 2 of each pixel is red.
      if (bits == 24) row[x * 3 + 2] = red ? char(0xFF) : 0;
      if (bits == 32) row[x * 4 + 2] = red ? char(0xFF) : 0;
    }
    f += row;
  }
  u32(0x00000040);  // bottom row mask, first byte 0x40: (1, 1) transparent
  u32(0);
  return f;
}

}  // namespace

TEST(CursorFile, ReadsEveryBitmapDepth) {
  for (int bits : {1, 4, 8, 24, 32}) {
    std::string f = Cursor(bits);
    plat::CursorImage img;
    std::string error;
    ASSERT_TRUE(plat::DecodeCursorFile(reinterpret_cast<const uint8_t*>(f.data()), f.size(), &img, &error))
        << bits << ": " << error;
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.hotspot_x, 1);
    EXPECT_EQ(img.hotspot_y, 0);
    ASSERT_EQ(img.pixels.size(), 4u);
    EXPECT_EQ(img.pixels[0], 0xFFFF0000u) << bits;  // (0, 0) red
    EXPECT_EQ(img.pixels[1], 0xFF000000u) << bits;  // (1, 0) black
    EXPECT_EQ(img.pixels[2], 0xFF000000u) << bits;  // (0, 1) black
    EXPECT_EQ(img.pixels[3] >> 24, 0u) << bits;     // (1, 1) transparent
  }
}

TEST(CursorFile, RefusesTruncatedAndMalformedFiles) {
  const std::string good = Cursor(8);
  // Every prefix shorter than the whole file must fail, the empty one included.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    plat::CursorImage img;
    EXPECT_FALSE(plat::DecodeCursorFile(reinterpret_cast<const uint8_t*>(good.data()), cut, &img)) << cut;
  }
  // The offsets hit fields of Cursor(8): 18 is the image offset's low byte, 27 lifts the width to
  // 258, 34 is the planes, 36 the depth and 38 the compression.
  struct Case {
    size_t offset;
    char value;
    const char* why;
  } cases[] = {{2, 1, "an icon, not a cursor"},
               {4, 0, "no images"},
               {18, 0x7F, "image past the end"},
               {27, 1, "too wide"},
               {34, 3, "three planes"},
               {36, 3, "odd depth"},
               {38, 1, "compressed"}};
  for (const Case& c : cases) {
    std::string bad = good;
    bad[c.offset] = c.value;
    plat::CursorImage img;
    EXPECT_FALSE(plat::DecodeCursorFile(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &img)) << c.why;
  }
}
