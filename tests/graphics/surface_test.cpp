// Surfaces: creation, fills and converters pixel-exact, software copies and transfers to the render
// target, device contexts, loading from picture files and restoring.
#include "media/graphics/surface.h"

#include <gtest/gtest.h>

#include "media/graphics/pixel_converters.h"
#include "platform/gfx/device_context.h"
#include "tests/support/gfx_support.h"
#include "tests/support/temp_dir.h"

using testing_support::RawPixel;

namespace {

class SurfaceTest : public ::testing::Test {
 protected:
  // Each test gets a fresh test device; if creation fails, the test stops before any surface is
  // made.
  void SetUp() override { ASSERT_TRUE(testing_support::CreateTestDevice(&d3d_)); }
  CD3D9 d3d_;
};

TEST(PixelConverters, ConvertEveryFormatAsSpecified) {
  struct Case {
    plat::Format format;
    uint32_t argb;
    uint32_t expected;
    int bytes;
  };
  // Each case gives an 0xAARRGGBB input, the raw value the converter must produce and the byte
  // size, with -1 where no size is known. Worked: R5G6B5 from 0xFF0F8F17 keeps the top 5, 6 and 5
  // bits of 0x0F, 0x8F and 0x17, giving 1<<11 | 0x23<<5 | 2 = 0x0C62. A1R5G5B5 takes its alpha bit
  // from the top bit of the alpha byte, so 0x7F gives 0 and 0x80 gives 1. The X formats keep the
  // given top bits: 0xFFFF0000 becomes 0xFC00 in X1R5G5B5.
  const Case cases[] = {
      {plat::kFmtA8R8G8B8, 0x80123456, 0x80123456, 4}, {plat::kFmtX8R8G8B8, 0x80123456, 0x80123456, 4},
      {plat::kFmtA8B8G8R8, 0x80123456, 0x80563412, 4}, {plat::kFmtX8B8G8R8, 0x11AABBCC, 0x11CCBBAA, 4},
      {plat::kFmtR8G8B8, 0x80123456, 0x123456, 3},     {plat::kFmtR5G6B5, 0xFFFFFFFF, 0xFFFF, 2},
      {plat::kFmtR5G6B5, 0xFF0F8F17, 0x0C62, 2},       {plat::kFmtA1R5G5B5, 0x7FFFFFFF, 0x7FFF, 2},
      {plat::kFmtA1R5G5B5, 0x80000000, 0x8000, 2},     {plat::kFmtX1R5G5B5, 0xFFFF0000, 0xFC00, 2},
      {plat::kFmtA4R4G4B4, 0xC0F08020, 0xCF82, 2},     {plat::kFmtA8, 0x9A123456, 0x9A, 1},
      {plat::kFmtA8R3G3B2, 0x7FE0E0C0, 0x7FFF, -1},    {plat::kFmtA8L8, 0x80204060, 0x8029, 2},
      {plat::kFmtA8P8, 0xFF000000, 0xFF00, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const PixelConverter convert = GetPixelConverter(c.format);
    ASSERT_NE(convert, nullptr);
    EXPECT_EQ(convert(c.argb), c.expected);
    EXPECT_EQ(GetBytesPerPixel(c.format), c.bytes);
  }
  // L8 has no converter, A8R3G3B2 has a converter but no byte size, and A4L4 has a size of 1.
  EXPECT_EQ(GetPixelConverter(plat::kFmtL8), nullptr);
  EXPECT_EQ(GetBytesPerPixel(plat::kFmtA8R3G3B2), -1);
  EXPECT_EQ(GetBytesPerPixel(plat::kFmtA4L4), 1);
  EXPECT_EQ(GetBytesPerPixel(plat::kFmtL8), -1);
}

TEST_F(SurfaceTest, CreateRefusesBadSizesAndHeldSurfaces) {
  CDD9Surface s;
  // A zero width is refused and leaves no surface, and so is a null device below.
  EXPECT_FALSE(s.Create(&d3d_, 0, 10, plat::kFmtX8R8G8B8, true));
  EXPECT_EQ(s.GetSurface(), nullptr);
  EXPECT_FALSE(s.Create(nullptr, 10, 10, plat::kFmtX8R8G8B8, true));
  // kFmtUnknown takes the back-buffer format.
  ASSERT_TRUE(s.Create(&d3d_, 10, 10, plat::kFmtUnknown, false));
  EXPECT_EQ(s.GetFormat(), plat::kFmtX8R8G8B8);            // the back-buffer format
  EXPECT_EQ(RawPixel(s.GetSurface(), 9, 9), 0xFF000000u);  // created black
  // A second Create while a surface is held fails and keeps the first 10x10 surface.
  EXPECT_FALSE(s.Create(&d3d_, 10, 10, plat::kFmtX8R8G8B8, true));
  EXPECT_EQ(s.GetWidth(), 10);
}

TEST_F(SurfaceTest, FillWritesTheConvertedColourInEveryPool) {
  struct Case {
    plat::Format format;
    bool system_memory;
    COLORREF colour;
    uint32_t raw;
  };
  // COLORREF values are 0x00BBGGRR, so 0x000000FF is red and becomes 0xFFFF0000 in X8R8G8B8.
  // 0x00332211 becomes 0xFF332211 in A8B8G8R8, whose byte order matches.
  const Case cases[] = {
      {plat::kFmtX8R8G8B8, true, 0x000000FF, 0xFFFF0000}, {plat::kFmtX8R8G8B8, false, 0x000000FF, 0xFFFF0000},
      {plat::kFmtA1R5G5B5, true, 0x00FFFFFF, 0xFFFF},     {plat::kFmtR5G6B5, true, 0x0000FF00, 0x07E0},
      {plat::kFmtA4R4G4B4, true, 0x00FF0000, 0xF00F},     {plat::kFmtR8G8B8, true, 0x00332211, 0x112233},
      {plat::kFmtA8B8G8R8, true, 0x00332211, 0xFF332211}, {plat::kFmtA8, true, 0x00123456, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << (c.system_memory ? " system" : " default"));
    CDD9Surface s;
    ASSERT_TRUE(s.Create(&d3d_, 7, 5, c.format, c.system_memory));
    EXPECT_TRUE(s.Fill(c.colour, nullptr));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(RawPixel(s.GetSurface(), x, y), c.raw);
    // Rectangles are left, top, right, bottom, with right and bottom excluded, so this fills x
    // 2..3 on rows 1..2; (1,1) and (4,1) lie just outside and keep the first fill.
    const plat::GfxRect part{2, 1, 4, 3};
    EXPECT_TRUE(s.Fill(0, &part));
    EXPECT_EQ(RawPixel(s.GetSurface(), 1, 1), c.raw);
    EXPECT_EQ(RawPixel(s.GetSurface(), 4, 1), c.raw);
    // Fills are opaque, so an alpha-only surface reads 0xFF whatever the colour.
    if (c.format != plat::kFmtA8) {
      // An opaque black differs from the first colour in each remaining case; for example,
      // A1R5G5B5 gives 0x8000 against 0xFFFF.
      EXPECT_NE(RawPixel(s.GetSurface(), 2, 1), c.raw);
    }
  }
}

TEST_F(SurfaceTest, LockRemembersTheRectangleAndRefusesASecondLock) {
  CDD9Surface s;
  ASSERT_TRUE(s.Create(&d3d_, 16, 16, plat::kFmtA8R8G8B8, true));
  const plat::GfxRect r{4, 2, 8, 6};
  // Locking a rectangle makes GetBits point at its top-left pixel, so element 0 lands at (4,2);
  // the pitch is still a whole row of 16 pixels at 4 bytes each.
  ASSERT_TRUE(s.Lock(&r, 0));
  EXPECT_FALSE(s.Lock(nullptr, 0));
  reinterpret_cast<uint32_t*>(s.GetBits())[0] = 0x11223344;
  EXPECT_EQ(s.GetPitch(), 64);
  s.Unlock();
  EXPECT_EQ(s.GetBits(), nullptr);
  EXPECT_EQ(RawPixel(s.GetSurface(), 4, 2), 0x11223344u);
  s.Unlock();  // not locked: nothing happens
  const plat::GfxRect outside{10, 10, 20, 20};
  // A rectangle reaching past the 16x16 surface cannot be locked.
  EXPECT_FALSE(s.Lock(&outside, 0));
}

TEST_F(SurfaceTest, CopyRectCopiesAndStretchesByNearestNeighbour) {
  CDD9Surface src, dst;
  ASSERT_TRUE(src.Create(&d3d_, 4, 2, plat::kFmtR5G6B5, true));
  ASSERT_TRUE(dst.Create(&d3d_, 10, 4, plat::kFmtR5G6B5, true));
  ASSERT_TRUE(src.Lock(nullptr, 0));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      reinterpret_cast<uint16_t*>(src.GetBits() + y * src.GetPitch())[x] = static_cast<uint16_t>(0x100 * y + x + 1);
  src.Unlock();
  // In R5G6B5 this fills with 0xFFFF, which marks the pixels the copy must not touch.
  ASSERT_TRUE(dst.Fill(0x00FFFFFF, nullptr));
  // Same size: rows copied as they are.
  const plat::GfxRect same{1, 1, 5, 3};
  ASSERT_TRUE(dst.CopyRect(&same, &src, nullptr));
  EXPECT_EQ(RawPixel(dst.GetSurface(), 1, 1), 0x0001u);
  EXPECT_EQ(RawPixel(dst.GetSurface(), 4, 2), 0x0104u);
  EXPECT_EQ(RawPixel(dst.GetSurface(), 5, 1), 0xFFFFu);
  // 4x2 onto 8x3: destination (j, i) takes source (4j/8, 2i/3); nothing past the rectangle.
  ASSERT_TRUE(dst.Fill(0x00FFFFFF, nullptr));
  const plat::GfxRect big{1, 0, 9, 3};
  ASSERT_TRUE(dst.CopyRect(&big, &src, nullptr));
  // Worked: destination row 2 uses source row 2*2/3 = 1 and column 5 uses 4*5/8 = 2, giving 0x100
  // + 3 = 0x103.
  const uint16_t expected_rows[3][8] = {
      {1, 1, 2, 2, 3, 3, 4, 4}, {1, 1, 2, 2, 3, 3, 4, 4}, {0x101, 0x101, 0x102, 0x102, 0x103, 0x103, 0x104, 0x104}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(RawPixel(dst.GetSurface(), 0, i), 0xFFFFu);
    for (int j = 0; j < 8; ++j) EXPECT_EQ(RawPixel(dst.GetSurface(), 1 + j, i), expected_rows[i][j]) << i << "," << j;
    EXPECT_EQ(RawPixel(dst.GetSurface(), 9, i), 0xFFFFu);
  }
  // Zero-sized side: nothing copied, still a success.
  const plat::GfxRect empty{2, 2, 2, 3};
  EXPECT_TRUE(dst.CopyRect(&empty, &src, nullptr));
}

TEST_F(SurfaceTest, CopyRectRefusesMixedFormatsOneByteFormatsAndItself) {
  CDD9Surface a, b, c, d;
  ASSERT_TRUE(a.Create(&d3d_, 4, 4, plat::kFmtR5G6B5, true));
  ASSERT_TRUE(b.Create(&d3d_, 4, 4, plat::kFmtX8R8G8B8, true));
  ASSERT_TRUE(c.Create(&d3d_, 4, 4, plat::kFmtA8, true));
  ASSERT_TRUE(d.Create(&d3d_, 4, 4, plat::kFmtA8, true));
  // Each refused copy leaves both surfaces unlocked, as checked below.
  EXPECT_FALSE(b.CopyRect(nullptr, &a, nullptr));
  EXPECT_FALSE(d.CopyRect(nullptr, &c, nullptr));
  EXPECT_FALSE(a.CopyRect(nullptr, &a, nullptr));
  EXPECT_FALSE(a.CopyRect(nullptr, nullptr, nullptr));
  EXPECT_FALSE(a.IsLocked());
  EXPECT_FALSE(b.IsLocked());
}

TEST_F(SurfaceTest, BltAndBltFastUseTheDeviceBetweenDefaultPoolSurfaces) {
  CDD9Surface src, dst;
  ASSERT_TRUE(src.Create(&d3d_, 2, 2, plat::kFmtX8R8G8B8, false));
  ASSERT_TRUE(dst.Create(&d3d_, 8, 8, plat::kFmtX8R8G8B8, false));
  const plat::GfxRect right_column{1, 0, 2, 2};
  // The 2x2 source is red in its left column and blue in its right; BltFast places it unscaled
  // with its top-left corner at (3,4).
  ASSERT_TRUE(src.Fill(0x000000FF, nullptr));
  ASSERT_TRUE(src.Fill(0x00FF0000, &right_column));
  ASSERT_TRUE(dst.BltFast(3, 4, &src, nullptr));
  EXPECT_EQ(RawPixel(dst.GetSurface(), 3, 4), 0xFFFF0000u);
  EXPECT_EQ(RawPixel(dst.GetSurface(), 4, 5), 0xFF0000FFu);
  EXPECT_EQ(RawPixel(dst.GetSurface(), 5, 4), 0xFF000000u);
  const plat::GfxRect whole_dst{0, 0, 8, 8};
  // The point-filtered stretch over the whole 8x8 gives each source pixel a 4x4 block, so columns
  // 0..3 are red and 4..7 are blue.
  ASSERT_TRUE(dst.Blt(&whole_dst, &src, nullptr, plat::TextureFilter::kPoint));
  EXPECT_EQ(RawPixel(dst.GetSurface(), 3, 7), 0xFFFF0000u);
  EXPECT_EQ(RawPixel(dst.GetSurface(), 4, 0), 0xFF0000FFu);
  // A copy that would leave the destination fails and reports the device's answer.
  EXPECT_FALSE(dst.BltFast(7, 7, &src, nullptr));
  EXPECT_EQ(d3d_.GetLastResult(), plat::kGfxErrInvalidCall);
}

TEST_F(SurfaceTest, BltToRenderTargetClipsAtTheEdges) {
  CDD9Surface pic;
  ASSERT_TRUE(pic.Create(&d3d_, 100, 100, plat::kFmtX8R8G8B8, true));
  ASSERT_TRUE(pic.Lock(nullptr, 0));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      reinterpret_cast<uint32_t*>(pic.GetBits() + y * pic.GetPitch())[x] = 0xFF000000u | (y << 8) | x;
  pic.Unlock();
  CDD9Surface back;
  ASSERT_TRUE(d3d_.GetBackBuffer(&back, 0));
  ASSERT_TRUE(pic.BltToRenderTarget(-10, -10, nullptr));
  // Drawn at (-10,-10), screen (0,0) shows picture (10,10) = 0x0A0A and (89,89) shows (99,99) =
  // 0x6363; column 90 is past the picture and stays black.
  EXPECT_EQ(RawPixel(back.GetSurface(), 0, 0), 0xFF000A0Au);
  EXPECT_EQ(RawPixel(back.GetSurface(), 89, 89), 0xFF006363u);
  EXPECT_EQ(RawPixel(back.GetSurface(), 90, 0), 0xFF000000u);
  ASSERT_TRUE(pic.BltToRenderTarget(750, 580, nullptr));
  // At (750,580) only a 50x20 corner fits; screen (799,599) shows picture (49,19), which encodes
  // as 0x1331.
  EXPECT_EQ(RawPixel(back.GetSurface(), 799, 599), 0xFF001331u);
  // Nothing of a 100-wide picture overlaps the 800x600 back buffer from x = 800 or x = -100, so
  // these report failure.
  EXPECT_FALSE(pic.BltToRenderTarget(800, 0, nullptr));
  EXPECT_FALSE(pic.BltToRenderTarget(-100, 0, nullptr));
  // Default pool goes through the device stretch; the result is the same.
  CDD9Surface vid;
  ASSERT_TRUE(vid.Create(&d3d_, 4, 4, plat::kFmtX8R8G8B8, false));
  ASSERT_TRUE(vid.Fill(0x0000FF00, nullptr));
  ASSERT_TRUE(vid.BltToRenderTarget(-2, 598, nullptr));
  // The 4x4 square at (-2,598) covers only screen columns 0..1 on rows 598..599.
  EXPECT_EQ(RawPixel(back.GetSurface(), 1, 599), 0xFF00FF00u);
  EXPECT_EQ(RawPixel(back.GetSurface(), 2, 599), 0xFF000000u);
  // The wrapper only holds the back buffer it was attached to; Detach empties it.
  back.Detach();
}

TEST_F(SurfaceTest, StretchToRenderTargetCoversTheTarget) {
  CDD9Surface pic;
  ASSERT_TRUE(pic.Create(&d3d_, 2, 1, plat::kFmtX8R8G8B8, false));
  const plat::GfxRect right{1, 0, 2, 1};
  ASSERT_TRUE(pic.Fill(0x000000FF, nullptr));
  ASSERT_TRUE(pic.Fill(0x00FF0000, &right));
  // Stretched over the 800x600 target, each of the two source pixels takes half the width: red up
  // to column 399, blue from column 400.
  ASSERT_TRUE(pic.StretchToRenderTarget(nullptr, nullptr, plat::TextureFilter::kNone));
  CDD9Surface back;
  ASSERT_TRUE(d3d_.GetBackBuffer(&back, 0));
  EXPECT_EQ(RawPixel(back.GetSurface(), 399, 599), 0xFFFF0000u);
  EXPECT_EQ(RawPixel(back.GetSurface(), 400, 0), 0xFF0000FFu);
  back.Detach();
}

TEST_F(SurfaceTest, DeviceContextIsHeldOnceAndBitBltWritesThePixels) {
  CDD9Surface s;
  ASSERT_TRUE(s.Create(&d3d_, 8, 8, plat::kFmtX8R8G8B8, false));
  plat::DeviceContext* dc = s.GetDC();
  ASSERT_NE(dc, nullptr);
  // The context is handed out once; a second request while it is held returns null.
  EXPECT_EQ(s.GetDC(), nullptr);
  // A 24-bit frame (B, G, R bytes) copied in, as movie frames are.
  uint8_t frame[2 * 3 * 2] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 1, 2, 3, 4, 5, 6};
  // A 2x2 frame with 6-byte rows; blitted at (7,7), only its first pixel lands on the 8x8 surface.
  plat::DeviceContext* memory = plat::CreateMemoryDC(plat::PixelView{frame, 6, 2, 2, plat::kFmtR8G8B8});
  EXPECT_TRUE(plat::BitBlt(dc, 7, 7, 2, 2, memory, 0, 0));
  plat::DeleteMemoryDC(memory);
  s.ReleaseDC();
  // Bytes 0x10, 0x20, 0x30 read as blue, green, red give 0xFF302010 once the context is released.
  EXPECT_EQ(RawPixel(s.GetSurface(), 7, 7), 0xFF302010u);
  EXPECT_NE(s.GetDC(), nullptr);
  s.Release();  // ends the held context too
  EXPECT_EQ(s.GetDC(), nullptr);
}

TEST_F(SurfaceTest, LoadDecodesPictureFilesAndRestoreReloadsThem) {
  testing_support::TempDir dir;
  const std::vector<uint32_t> pixels = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF000000};
  const std::string path = dir.Write("pic.bmp", testing_support::MakeBmp(3, 2, 24, pixels));
  CDD9Surface s;
  // Load remembers the file, and that is what lets Restore refill the surface after Release.
  ASSERT_TRUE(s.Load(&d3d_, plat::kFmtX8R8G8B8, path.c_str(), nullptr, true));
  EXPECT_EQ(s.GetWidth(), 3);
  EXPECT_EQ(s.GetHeight(), 2);
  EXPECT_EQ(testing_support::ReadPixels(s.GetSurface()), pixels);
  s.Release();
  EXPECT_EQ(s.GetSurface(), nullptr);
  ASSERT_TRUE(s.Restore(&d3d_));
  EXPECT_EQ(testing_support::ReadPixels(s.GetSurface()), pixels);
  // A file that is not a picture leaves the object empty and not restorable.
  const std::string bad = dir.Write("bad.bmp", "BM not really a picture");
  EXPECT_FALSE(s.Load(&d3d_, plat::kFmtX8R8G8B8, bad.c_str(), nullptr, true));
  // The failed load also forgets the earlier file, so Restore has nothing to reload.
  EXPECT_EQ(s.GetSurface(), nullptr);
  EXPECT_FALSE(s.Restore(&d3d_));
  EXPECT_FALSE(s.Load(&d3d_, plat::kFmtX8R8G8B8, dir.File("missing.bmp").c_str(), nullptr, true));
}

TEST_F(SurfaceTest, CreatedSurfacesRestoreEmptyAndAttachedOnesDoNot) {
  CDD9Surface s;
  ASSERT_TRUE(s.Create(&d3d_, 5, 6, plat::kFmtA4R4G4B4, true));
  ASSERT_TRUE(s.Fill(0x00FFFFFF, nullptr));
  s.Release();
  ASSERT_TRUE(s.Restore(&d3d_));
  EXPECT_EQ(s.GetWidth(), 5);
  EXPECT_EQ(s.GetFormat(), plat::kFmtA4R4G4B4);
  // The fill gave 0xFFFF, so a created surface comes back at its size and format, but not with its
  // pixels.
  EXPECT_EQ(RawPixel(s.GetSurface(), 0, 0), 0xF000u);  // black again
  CDD9Surface back;
  ASSERT_TRUE(d3d_.GetBackBuffer(&back, 0));
  // A back buffer reached through GetBackBuffer is only attached, so Restore refuses it, and
  // Attach refuses a second surface while one is held.
  EXPECT_FALSE(back.IsOwned());
  EXPECT_FALSE(back.Restore(&d3d_));
  EXPECT_FALSE(back.Attach(&d3d_, back.GetSurface()));  // already holds one
  back.Detach();
  EXPECT_EQ(back.GetSurface(), nullptr);
}

}  // namespace
