// PNG pictures through libpng: any colour type and depth read as 8-bit ARGB, and an 8-bit RGBA
// writer. Reads never go past the buffer: a short file is a libpng error.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/image/image_file.h"

namespace plat {
namespace {

// The read position over the caller's buffer; ReadPng sets at back to 0 to read the same bytes a
// second time.
struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t at;
};

void ReadCallback(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // Compared with the room left so at + count cannot overflow. png_error does not return: it ends
  // in ErrorCallback's jump.
  if (count > r->size - r->at) png_error(png, "truncated");
  std::memcpy(out, r->data + r->at, count);
  r->at += count;
}

// libpng's error handler must not return. Jumping back to the setjmp in Decode or Encode makes
// them return false.
void ErrorCallback(png_structp png, png_const_charp /*message*/) {
  png_longjmp(png, 1);
}
void WarningCallback(png_structp /*png*/, png_const_charp /*message*/) {}

// The format the file stores, as ImageInfo reports it; decoding gives 8-bit ARGB whatever this
// says. Example: an RGB file with a tRNS chunk reports kFmtA8R8G8B8, and without one kFmtX8R8G8B8.
Format ReportedFormat(int colour_type, bool transparency) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
      return transparency ? kFmtA8L8 : kFmtL8;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return kFmtA8L8;
    case PNG_COLOR_TYPE_PALETTE:
      return kFmtP8;
    case PNG_COLOR_TYPE_RGB:
      return transparency ? kFmtA8R8G8B8 : kFmtX8R8G8B8;
    default:
      return kFmtA8R8G8B8;
  }
}

// The part of the decoder that libpng may jump out of: it owns no C++ objects.
bool Decode(png_structp png, png_infop info, ImageInfo* out, uint32_t* pixels, png_bytep* rows, bool header_only,
            uint32_t* width_out, uint32_t* height_out) {
  // Decode and Encode own no C++ objects, so the jump back here skips no destructors.
  if (setjmp(png_jmpbuf(png))) return false;
  // png_read_info then refuses wider or taller files itself. The pixel count can still be too
  // large within those limits (16384 x 16384 is four times kMaxImagePixels), so it is checked
  // separately below.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colour_type = png_get_color_type(png, info);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  out->width = width;
  out->height = height;
  out->depth = 1;
  out->mip_levels = 1;
  out->resource_type = ResourceType::kSurface;
  out->file_format = ImageFileFormat::kPng;
  out->format = ReportedFormat(colour_type, transparency);
  *width_out = width;
  *height_out = height;
  if (uint64_t{width} * height > kMaxImagePixels) return false;
  if (header_only) return true;
  // A full read with nothing to read into stops after the header.
  if (pixels == nullptr || rows == nullptr) return true;
  // These transforms expand palettes, low bit depths and tRNS to 8-bit channels, cut 16-bit
  // channels to 8, turn grey into RGB, store blue first and add opaque alpha where the file has
  // none. Each pixel becomes the bytes B,G,R,A, which a little-endian uint32_t reads as
  // 0xAARRGGBB.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Lets png_read_image run every interlace pass into the full rows.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // libpng writes straight into the pixel array, so a transformed row must be exactly four bytes
  // per pixel.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) return false;
  // Each row pointer aims into the caller's pixel vector; no separate image buffer exists.
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = reinterpret_cast<png_bytep>(pixels + static_cast<size_t>(y) * width);
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

struct MemoryWriter {
  std::string* out;
};

void WriteCallback(png_structp png, png_bytep data, png_size_t count) {
  static_cast<MemoryWriter*>(png_get_io_ptr(png))->out->append(reinterpret_cast<const char*>(data), count);
}
void FlushCallback(png_structp) {}

// A libpng error while writing jumps back here and returns false. The header fixes 8-bit RGBA
// without interlace, matching the rows WritePng builds.
bool Encode(png_structp png, png_infop info, uint32_t width, uint32_t height, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

// A first read struct reads only the header. A second one, after the size is checked, decodes from
// the start of the same buffer.
GfxResult ReadPng(const uint8_t* data, size_t size, ImageInfo* info, std::vector<uint32_t>* pixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
  if (png == nullptr) return kGfxOutOfMemory;
  png_infop png_info = png_create_info_struct(png);
  if (png_info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return kGfxOutOfMemory;
  }
  MemoryReader reader{data, size, 0};
  png_set_read_fn(png, &reader, ReadCallback);
  ImageInfo got;
  uint32_t width = 0, height = 0;
  bool ok = Decode(png, png_info, &got, nullptr, nullptr, true, &width, &height);
  if (ok && pixels != nullptr) {
    // Start again from the top now that the size is known and checked.
    png_destroy_read_struct(&png, &png_info, nullptr);
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
    png_info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png_info == nullptr) {
      png_destroy_read_struct(&png, nullptr, nullptr);
      return kGfxOutOfMemory;
    }
    reader.at = 0;
    png_set_read_fn(png, &reader, ReadCallback);
    pixels->assign(static_cast<size_t>(width) * height, 0);
    std::vector<png_bytep> rows(height);
    uint32_t w2 = 0, h2 = 0;
    // The second pass must see the same size the pixel array was sized for.
    ok = Decode(png, png_info, &got, pixels->data(), rows.data(), false, &w2, &h2) && w2 == width && h2 == height;
  }
  // Every path that got this far ends here, freeing the read struct and its info.
  png_destroy_read_struct(&png, &png_info, nullptr);
  // On failure info is left unwritten.
  if (!ok) return kGfxErrInvalidData;
  *info = got;
  return kGfxOk;
}

bool WritePng(uint32_t width, uint32_t height, const uint32_t* pixels, std::string* out) {
  if (width == 0 || height == 0 || pixels == nullptr || out == nullptr) return false;
  // Repacks 0xAARRGGBB into R,G,B,A bytes, the order of the RGBA rows declared in Encode.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    rgba[i * 4] = (pixels[i] >> 16) & 0xFF;
    rgba[i * 4 + 1] = (pixels[i] >> 8) & 0xFF;
    rgba[i * 4 + 2] = pixels[i] & 0xFF;
    rgba[i * 4 + 3] = pixels[i] >> 24;
  }
  std::vector<png_bytep> rows(height);
  for (uint32_t y = 0; y < height; ++y) rows[y] = rgba.data() + static_cast<size_t>(y) * width * 4;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Output is appended chunk by chunk, so after a failure out keeps whatever was written before
  // the error.
  out->clear();
  MemoryWriter writer{out};
  png_set_write_fn(png, &writer, WriteCallback, FlushCallback);
  const bool ok = Encode(png, info, width, height, rows.data());
  png_destroy_write_struct(&png, &info);
  return ok;
}

}  // namespace plat
