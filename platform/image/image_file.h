// Picture files from memory, recognised by their content: BMP (8, 24 and 32-bit), PNG and JPEG.
// Decoded pictures are 0xAARRGGBB pixels, rows top to bottom, not premultiplied; pictures
// without alpha are opaque. Damaged, truncated or oversized files are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gfx_types.h"

namespace plat {

enum class ImageFileFormat : uint32_t { kBmp = 0, kJpg = 1, kTga = 2, kPng = 3 };

// Largest side and pixel count a picture may have; larger ones are refused before anything is
// allocated, so a lying header cannot make the reader claim gigabytes.
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = uint64_t{8192} * 8192;

struct ImageInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 1;
  uint32_t mip_levels = 1;
  Format format = kFmtUnknown;  // the pixel format the file holds, as the loader reports it
  ResourceType resource_type = ResourceType::kSurface;
  ImageFileFormat file_format = ImageFileFormat::kBmp;
};

struct DecodedImage {
  ImageInfo info;
  std::vector<uint32_t> pixels;
};

// kGfxOk, or kGfxErrInvalidData for anything that is not a whole, readable picture.
GfxResult GetImageInfoFromMemory(const void* data, size_t size, ImageInfo* info);
GfxResult DecodeImageFromMemory(const void* data, size_t size, DecodedImage* image);

// Per format; the dispatch above picks one by the first bytes.
GfxResult ReadBmp(const uint8_t* data, size_t size, ImageInfo* info, std::vector<uint32_t>* pixels);
GfxResult ReadPng(const uint8_t* data, size_t size, ImageInfo* info, std::vector<uint32_t>* pixels);
GfxResult ReadJpeg(const uint8_t* data, size_t size, ImageInfo* info, std::vector<uint32_t>* pixels);

// Writes an 8-bit RGBA PNG of the pixels (0xAARRGGBB, not premultiplied). False on failure.
bool WritePng(uint32_t width, uint32_t height, const uint32_t* pixels, std::string* out);

}  // namespace plat
