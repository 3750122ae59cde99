// JPEG pictures through libjpeg, read as opaque ARGB. A file that ends before its last scan line
// is refused rather than padded with grey.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/image/image_file.h"

namespace plat {
namespace {

// base must stay the first member, because libjpeg hands back cinfo->err, which ErrorExit and
// EmitMessage cast to the whole ErrorManager to reach jump.
struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

// Replaces libjpeg's fatal-error exit with a jump back to the setjmp in Decode, which then returns
// false.
void ErrorExit(j_common_ptr cinfo) {
  longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// A level below zero is a warning; other warnings and all trace messages are dropped.
void EmitMessage(j_common_ptr cinfo, int level) {
  // Warnings about data that ends early or is corrupt mean the picture is not whole.
  if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER))
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Keeps libjpeg from printing anything.
void OutputMessage(j_common_ptr) {}

// Every libjpeg call that can fail runs after this setjmp. The row buffer is handed out through
// row_buffer, so the caller frees it even after a jump.
bool Decode(jpeg_decompress_struct* cinfo, const uint8_t* data, size_t size, ImageInfo* info,
            std::vector<uint32_t>* pixels, uint8_t** row_buffer) {
  ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (setjmp(err->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
  // Checked before any pixel memory is sized from these numbers.
  if (cinfo->image_width == 0 || cinfo->image_height == 0 || cinfo->image_width > kMaxImageSide ||
      cinfo->image_height > kMaxImageSide || uint64_t{cinfo->image_width} * cinfo->image_height > kMaxImagePixels)
    return false;
  info->width = cinfo->image_width;
  info->height = cinfo->image_height;
  info->depth = 1;
  info->mip_levels = 1;
  info->resource_type = ResourceType::kSurface;
  info->file_format = ImageFileFormat::kJpg;
  // The reported format is what the file stores; decoded pixels are still opaque ARGB.
  info->format = cinfo->num_components == 1 ? kFmtL8 : kFmtX8R8G8B8;
  if (pixels == nullptr) return true;
  // Asking for RGB makes greyscale files come out with three components too; output_components is
  // checked next, before rows are read as three bytes per pixel.
  cinfo->out_color_space = JCS_RGB;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_components != 3) return false;
  *row_buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(cinfo->output_width) * 3));
  if (*row_buffer == nullptr) return false;
  uint32_t* out = pixels->data();
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = *row_buffer;
    // The row index is taken before the read, because jpeg_read_scanlines advances
    // output_scanline.
    const uint32_t y = cinfo->output_scanline;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
    uint32_t* o = out + static_cast<size_t>(y) * cinfo->output_width;
    for (uint32_t x = 0; x < cinfo->output_width; ++x)
      o[x] = 0xFF000000 | (row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2];
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

GfxResult ReadJpeg(const uint8_t* data, size_t size, ImageInfo* info, std::vector<uint32_t>* pixels) {
  ImageInfo got;
  // First the header, to size the pixel array from checked numbers.
  for (int pass = 0; pass < 2; ++pass) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = ErrorExit;
    err.base.emit_message = EmitMessage;
    err.base.output_message = OutputMessage;
    uint8_t* row_buffer = nullptr;
    // Sized from the width and height the header pass already checked.
    if (pass == 1) pixels->assign(static_cast<size_t>(got.width) * got.height, 0);
    const bool ok = Decode(&cinfo, data, size, &got, pass == 0 ? nullptr : pixels, &row_buffer);
    std::free(row_buffer);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) return kGfxErrInvalidData;
    // With no pixel array wanted, the header pass alone fills info. On any failure info is left
    // unwritten.
    if (pass == 0 && pixels == nullptr) break;
  }
  *info = got;
  return kGfxOk;
}

}  // namespace plat
