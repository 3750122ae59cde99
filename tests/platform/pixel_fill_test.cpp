// Filling a rectangle of pixels (every clear of a frame): the pixels inside take the colour in the
// view's format, and not a byte outside the rectangle or past a row's end changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/pixel_format.h"
#include "platform/gfx/pixel_ops.h"

namespace {

constexpr uint8_t kGuard = 0xA5;

struct FillCase {
  plat::Format format;
  uint32_t colour;
  int32_t pitch_padding;  // bytes after each row's pixels
  plat::GfxRect rect;
};

class PixelFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(PixelFill, SetsTheRectangleAndNothingElse) {
  const FillCase& c = GetParam();
  const int bpp = plat::FormatBytesPerPixel(c.format);
  ASSERT_GT(bpp, 0);
  constexpr int32_t kWidth = 37, kHeight = 9;
  plat::PixelView view;
  view.width = kWidth;
  view.height = kHeight;
  view.format = c.format;
  view.pitch = kWidth * bpp + c.pitch_padding;
  std::vector<uint8_t> bytes(static_cast<size_t>(view.pitch) * kHeight, kGuard);
  view.bits = bytes.data();
  plat::FillPixels(view, c.rect, c.colour);

  uint8_t expected[4];
  plat::WritePixel(c.format, expected, c.colour);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < view.pitch; ++x) {
      const uint8_t got = bytes[static_cast<size_t>(y) * view.pitch + x];
      const int32_t px = x / bpp;
      const bool inside =
          x < kWidth * bpp && px >= c.rect.left && px < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
      ASSERT_EQ(got, inside ? expected[x % bpp] : kGuard) << "byte " << x << " of row " << y;
    }
  }
}

// Colours whose bytes are all alike (black, white) and unlike; whole rows of packed and padded
// views, and a rectangle inside.
INSTANTIATE_TEST_SUITE_P(FormatsAndRectangles, PixelFill,
                         ::testing::Values(FillCase{plat::kFmtX8R8G8B8, 0x00000000u, 0, {0, 0, 37, 9}},
                                           FillCase{plat::kFmtX8R8G8B8, 0xFF000000u, 0, {0, 2, 37, 7}},
                                           FillCase{plat::kFmtA8R8G8B8, 0xFFFFFFFFu, 12, {0, 0, 37, 9}},
                                           FillCase{plat::kFmtA8R8G8B8, 0x80123456u, 0, {0, 0, 37, 9}},
                                           FillCase{plat::kFmtA8R8G8B8, 0x80123456u, 12, {3, 1, 30, 8}},
                                           FillCase{plat::kFmtX8R8G8B8, 0x00000000u, 4, {5, 4, 6, 5}},
                                           FillCase{plat::kFmtR5G6B5, 0xFF102030u, 2, {1, 1, 36, 8}},
                                           FillCase{plat::kFmtR5G6B5, 0xFF000000u, 0, {0, 0, 37, 9}},
                                           FillCase{plat::kFmtR8G8B8, 0xFF102030u, 3, {2, 0, 37, 9}},
                                           FillCase{plat::kFmtR8G8B8, 0xFFFFFFFFu, 0, {0, 3, 20, 4}}));

}  // namespace
