// Picture files from memory: BMP, PNG and JPEG decoding with the formats the loader reports, the
// PNG writer, loading into surfaces, and refusing damaged files.
#include "platform/image/image_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/direct3d.h"
#include "platform/image/image_surface.h"
#include "platform/system/file.h"
#include "tests/support/build_dirs.h"
#include "tests/support/picture_support.h"
#include "tests/support/temp_dir.h"

using plat::DecodedImage;

namespace {

// Reads a checked-in file under tests/platform/data in the source tree; a failed read is recorded
// as a test failure.
std::string Fixture(const char* name) {
  std::string bytes;
  EXPECT_TRUE(testing_support::ReadFile(
      (std::string(testing_support::SourceDir()) + "/tests/platform/data/" + name).c_str(), &bytes));
  return bytes;
}

// A bitwise reflected CRC-32, the checksum PNG chunks carry. Each byte is xored into the low bits,
// then eight shifts follow, where 0u − (crc & 1) is all ones only when the low bit is set. It
// starts from all ones and inverts at the end.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// The PNG with its header chunk claiming another size, checksum mended.
std::string ResizedPng(std::string png, uint32_t w, uint32_t h) {
  // Writes big-endian, as PNG stores its integers.
  auto put_be = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  };
  // The 8-byte signature, 4-byte length and 4-byte type put the IHDR data at 16: width at 16,
  // height at 20.
  put_be(16, w);
  put_be(20, h);
  // The checksum covers the type and the 13 data bytes (offsets 12 to 28) and follows them at 29.
  // The decoder therefore sees a consistent header claiming the new size.
  put_be(29, Crc32(png.substr(12, 17)));
  return png;
}

plat::GfxResult Decode(const std::string& file, DecodedImage* image) {
  return plat::DecodeImageFromMemory(file.data(), file.size(), image);
}

TEST(ImageFile, ReadsBmpOfEveryDepthWithTheReportedFormat) {
  // Six pixels for 3 × 2, all opaque, because plain formats read back with alpha FF.
  const std::vector<uint32_t> pic = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF010203};
  struct Case {
    const char* name;
    std::string file;
    plat::Format format;
  };
  const Case cases[] = {
      {"24-bit", testing_support::MakeBmp(3, 2, 24, pic), plat::kFmtR8G8B8},
      {"24-bit top-down", testing_support::MakeBmp(3, 2, 24, pic, true), plat::kFmtR8G8B8},
      {"32-bit", testing_support::MakeBmp(3, 2, 32, pic), plat::kFmtX8R8G8B8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    ASSERT_EQ(Decode(c.file, &image), plat::kGfxOk);
    EXPECT_EQ(image.info.width, 3u);
    EXPECT_EQ(image.info.height, 2u);
    // 24-bit files report R8G8B8 and 32-bit files X8R8G8B8; top-down rows come out in the same
    // order as bottom-up ones.
    EXPECT_EQ(image.info.format, c.format);
    EXPECT_EQ(image.info.file_format, plat::ImageFileFormat::kBmp);
    EXPECT_EQ(image.pixels, pic);
  }
  // 8-bit: palette indices; an index past the palette reads black.
  const std::string bmp8 = testing_support::MakeBmp8(3, 1, {0x112233, 0x445566}, {1, 0, 7});
  DecodedImage image;
  ASSERT_EQ(Decode(bmp8, &image), plat::kGfxOk);
  EXPECT_EQ(image.info.format, plat::kFmtP8);
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF445566, 0xFF112233, 0xFF000000}));
  // 32-bit pixels with alpha in the file still read opaque: the plain format has no alpha.
  const std::string bmp32 = testing_support::MakeBmp(1, 1, 32, {0x40FFFFFF});
  ASSERT_EQ(Decode(bmp32, &image), plat::kGfxOk);
  EXPECT_EQ(image.pixels[0], 0xFFFFFFFFu);
}

TEST(ImageFile, PngRoundTripsThroughTheWriterExactly) {
  const std::vector<uint32_t> pic = testing_support::TestPicture(37, 11);
  std::string png;
  ASSERT_TRUE(plat::WritePng(37, 11, pic.data(), &png));
  plat::ImageInfo info;
  ASSERT_EQ(plat::GetImageInfoFromMemory(png.data(), png.size(), &info), plat::kGfxOk);
  EXPECT_EQ(info.width, 37u);
  EXPECT_EQ(info.format, plat::kFmtA8R8G8B8);
  EXPECT_EQ(info.file_format, plat::ImageFileFormat::kPng);
  DecodedImage image;
  ASSERT_EQ(Decode(png, &image), plat::kGfxOk);
  // Exact equality: the writer and the decoder keep every channel of every pixel.
  EXPECT_EQ(image.pixels, pic);
  // A zero width is refused.
  EXPECT_FALSE(plat::WritePng(0, 1, pic.data(), &png));
}

TEST(ImageFile, ReadsJpegInColourAndGrey) {
  DecodedImage image;
  ASSERT_EQ(Decode(Fixture("rgb.jpg"), &image), plat::kGfxOk);
  EXPECT_EQ(image.info.width, 16u);
  EXPECT_EQ(image.info.height, 8u);
  EXPECT_EQ(image.info.format, plat::kFmtX8R8G8B8);
  EXPECT_EQ(image.info.file_format, plat::ImageFileFormat::kJpg);
  // Each channel, alpha included, may differ by at most 4 because JPEG is lossy. Comparing alpha
  // also requires the decoded pixels to be opaque.
  auto near = [](uint32_t got, uint32_t want) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 4)
        return false;
    return true;
  };
  // Indexes are y × 16 + x: pixel (2,2) here and (13,5) below.
  EXPECT_TRUE(near(image.pixels[2 * 16 + 2], 0xFFC81E28)) << std::hex << image.pixels[2 * 16 + 2];
  EXPECT_TRUE(near(image.pixels[5 * 16 + 13], 0xFF14B43C)) << std::hex << image.pixels[5 * 16 + 13];
  ASSERT_EQ(Decode(Fixture("gray.jpg"), &image), plat::kGfxOk);
  EXPECT_EQ(image.info.format, plat::kFmtL8);
  EXPECT_TRUE(near(image.pixels[0], 0xFF282828)) << std::hex << image.pixels[0];
}

TEST(ImageFile, RefusesTruncatedLyingAndUnknownFiles) {
  const std::vector<uint32_t> pic = testing_support::TestPicture(9, 5);
  std::string png;
  ASSERT_TRUE(plat::WritePng(9, 5, pic.data(), &png));
  const std::string files[] = {testing_support::MakeBmp(9, 5, 24, pic),
                               testing_support::MakeBmp8(4, 2, {1, 2}, {0, 1, 0, 1, 1, 0, 1, 0}), png,
                               Fixture("rgb.jpg")};
  for (const std::string& file : files) {
    // Every strict prefix, from empty to one byte short, must fail and leave the pixels empty.
    for (size_t n = 0; n < file.size(); ++n) {
      DecodedImage image;
      ASSERT_NE(Decode(file.substr(0, n), &image), plat::kGfxOk) << n << " of " << file.size();
      ASSERT_TRUE(image.pixels.empty());
    }
  }
  auto patched = [](std::string s, size_t at, uint32_t v) {
    // Writes little-endian, as BMP fields are stored.
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  const std::string bmp = testing_support::MakeBmp(9, 5, 24, pic);
  std::string bad_png = png;
  bad_png[20] ^= 0x55;  // inside the header chunk: its checksum no longer matches
  const std::string lying[] = {
      patched(bmp, 18, 0x7FFFFFFF),  // width whose row bytes overflow
      patched(bmp, 18, 20000),       // wider than any picture we accept
      patched(bmp, 22, 0x80000000),  // height of -2^31
      patched(bmp, 10, 0xFFFFFFF0),  // pixel data far past the end
      patched(bmp, 14, 0xFFFF),      // header larger than the file
      patched(bmp, 28, 16),          // 16-bit pixels are not read
      patched(bmp, 30, 1),           // run-length compression is not read
      bad_png,
      ResizedPng(png, 10000, 10000),  // more pixels than any picture may have
      "GIF89a....",
      "",
  };
  for (const std::string& file : lying) {
    DecodedImage image;
    // Both the full decode and the header-only read refuse each file.
    EXPECT_EQ(Decode(file, &image), plat::kGfxErrInvalidData);
    plat::ImageInfo info;
    EXPECT_NE(plat::GetImageInfoFromMemory(file.data(), file.size(), &info), plat::kGfxOk);
  }
  // A header that promises more rows than the file holds: the header reads, the picture does not.
  const std::string short_png = ResizedPng(png, 9, 6000);
  plat::ImageInfo info;
  EXPECT_EQ(plat::GetImageInfoFromMemory(short_png.data(), short_png.size(), &info), plat::kGfxOk);
  EXPECT_EQ(info.height, 6000u);
  DecodedImage image;
  EXPECT_EQ(Decode(short_png, &image), plat::kGfxErrInvalidData);
}

TEST(ImageSurface, LoadsConvertingToTheSurfaceFormatWithAColourKey) {
  plat::Direct3D* d3d = plat::Direct3D::Create(plat::kGraphicsSdkVersion);
  ASSERT_NE(d3d, nullptr);
  plat::PresentParameters params;
  params.back_buffer_width = 64;
  params.back_buffer_height = 64;
  plat::Device* device = nullptr;
  ASSERT_EQ(
      d3d->CreateDevice(0, plat::DeviceType::kHal, nullptr, plat::kCreateSoftwareVertexProcessing, &params, &device),
      plat::kGfxOk);
  plat::Surface* surface = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(2, 1, plat::kFmtR5G6B5, plat::Pool::kSystemMem, &surface, nullptr),
            plat::kGfxOk);
  const std::string bmp = testing_support::MakeBmp(2, 1, 24, {0xFFFF0000, 0xFF00FF00});
  plat::ImageInfo info;
  ASSERT_EQ(plat::LoadSurfaceFromFileInMemory(surface, nullptr, bmp.data(), bmp.size(), nullptr,
                                              plat::kImageFilterDefault, 0, &info),
            plat::kGfxOk);
  // The info reports the file's own format, not the surface's.
  EXPECT_EQ(info.format, plat::kFmtR8G8B8);
  // Full red packs into R5G6B5 as 0xF800 and full green as 0x07E0.
  EXPECT_EQ(testing_support::RawPixel(surface, 0, 0), 0xF800u);
  EXPECT_EQ(testing_support::RawPixel(surface, 1, 0), 0x07E0u);
  plat::Surface* argb = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(2, 1, plat::kFmtA8R8G8B8, plat::Pool::kDefault, &argb, nullptr),
            plat::kGfxOk);
  // The colour key equals the second pixel, which becomes 0 (transparent black); the first pixel
  // keeps its opaque red.
  ASSERT_EQ(plat::LoadSurfaceFromFileInMemory(argb, nullptr, bmp.data(), bmp.size(), nullptr, plat::kImageFilterDefault,
                                              0xFF00FF00, nullptr),
            plat::kGfxOk);
  EXPECT_EQ(testing_support::RawPixel(argb, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(testing_support::RawPixel(argb, 1, 0), 0u);
  // Bytes of no known format are refused, as in decoding.
  EXPECT_EQ(plat::LoadSurfaceFromFileInMemory(argb, nullptr, "xx", 2, nullptr, 0, 0, nullptr),
            plat::kGfxErrInvalidData);
  argb->Release();
  surface->Release();
  device->Release();
  d3d->Release();
}

}  // namespace
