/*
 * Picks a reader by the first bytes (the PNG signature, a JPEG start marker or "BM") and hands it
 * the whole buffer. An info query passes no pixel vector, so the reader stops after the header.
 * Content that matches no signature is kGfxErrInvalidData.
 */
#include "platform/image/image_file.h"

#include <cstring>

namespace plat {
namespace {

using Reader = GfxResult (*)(const uint8_t*, size_t, ImageInfo*, std::vector<uint32_t>*);

// Each test checks size first, so a short buffer is never read past its end.
Reader Recognise(const uint8_t* p, size_t size) {
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::memcmp(p, kPngSignature, 8) == 0) return ReadPng;
  if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return ReadJpeg;
  if (size >= 2 && p[0] == 'B' && p[1] == 'M') return ReadBmp;
  return nullptr;
}

}  // namespace

GfxResult GetImageInfoFromMemory(const void* data, size_t size, ImageInfo* info) {
  if (data == nullptr || info == nullptr) return kGfxErrInvalidCall;
  const Reader reader = Recognise(static_cast<const uint8_t*>(data), size);
  if (reader == nullptr) return kGfxErrInvalidData;
  return reader(static_cast<const uint8_t*>(data), size, info, nullptr);
}

GfxResult DecodeImageFromMemory(const void* data, size_t size, DecodedImage* image) {
  if (data == nullptr || image == nullptr) return kGfxErrInvalidCall;
  const Reader reader = Recognise(static_cast<const uint8_t*>(data), size);
  if (reader == nullptr) return kGfxErrInvalidData;
  const GfxResult r = reader(static_cast<const uint8_t*>(data), size, &image->info, &image->pixels);
  // A failed decode leaves no pixels behind, though image->info may already hold the header's
  // values.
  if (r != kGfxOk) image->pixels.clear();
  return r;
}

}  // namespace plat
