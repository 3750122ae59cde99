// Fuzz target for picture files (BMP, PNG, JPEG): the input is a file. Header and full decode must
// agree, and a refused file must leave no pixels.
#include <cstdint>
#include <cstdlib>

#include "platform/image/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::ImageInfo info;
  const plat::GfxResult header = plat::GetImageInfoFromMemory(data, size, &info);
  plat::DecodedImage image;
  const plat::GfxResult full = plat::DecodeImageFromMemory(data, size, &image);
  if (full != plat::kGfxOk) {
    if (!image.pixels.empty()) std::abort();
    return 0;
  }
  if (header != plat::kGfxOk || info.width != image.info.width || info.height != image.info.height) std::abort();
  if (image.pixels.size() != static_cast<size_t>(info.width) * info.height) std::abort();
  return 0;
}
