/*
 * Moves pixels between views of plain memory in the device's colour formats. A fill encodes one
 * pixel and spreads it with memset or with copies of a built first row. A stretch copies rows byte
 * for byte when sizes and formats match. Otherwise each row passes through a 32-bit 0xAARRGGBB
 * buffer: ReadRow, then point or linear sampling, then WriteRow, so any pair of formats converts
 * through ReadPixel and WritePixel. Nothing here clips or checks rectangles; RectInside is the
 * test for that.
 */
#include "platform/gfx/pixel_ops.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/gfx/pixel_format.h"

namespace plat {
namespace {

bool Is32(Format f) {
  return f == kFmtA8R8G8B8 || f == kFmtX8R8G8B8;
}

// Byte address of pixel (x, y). The products are widened to ptrdiff_t so that y times pitch cannot
// overflow int, and rows step by pitch, not by width.
uint8_t* At(const PixelView& v, int32_t x, int32_t y) {
  return v.bits + static_cast<ptrdiff_t>(y) * v.pitch + static_cast<ptrdiff_t>(x) * FormatBytesPerPixel(v.format);
}

// Reads one source row into 0xAARRGGBB values.
void ReadRow(const PixelView& src, int32_t x, int32_t y, int32_t count, uint32_t* out) {
  const uint8_t* p = At(src, x, y);
  // Both 32-bit formats hold a pixel as one 32-bit word, so the row is copied rather than
  // converted.
  if (src.format == kFmtA8R8G8B8) {
    std::memcpy(out, p, static_cast<size_t>(count) * 4);
    return;
  }
  // The back buffer's own format, read by every present: the unused byte becomes opaque alpha.
  if (src.format == kFmtX8R8G8B8) {
    std::memcpy(out, p, static_cast<size_t>(count) * 4);
    for (int32_t i = 0; i < count; ++i) out[i] |= 0xFF000000u;
    return;
  }
  const int bpp = FormatBytesPerPixel(src.format);
  for (int32_t i = 0; i < count; ++i, p += bpp) out[i] = ReadPixel(src.format, p);
}

void WriteRow(const PixelView& dst, int32_t x, int32_t y, int32_t count, const uint32_t* in) {
  uint8_t* p = At(dst, x, y);
  // 32-bit targets take the words unchanged; for X8R8G8B8 the top byte keeps whatever alpha the
  // row carries.
  if (Is32(dst.format)) {
    std::memcpy(p, in, static_cast<size_t>(count) * 4);
    return;
  }
  const int bpp = FormatBytesPerPixel(dst.format);
  for (int32_t i = 0; i < count; ++i, p += bpp) WritePixel(dst.format, p, in[i]);
}

// Computes (a·(256−f) + b·f) / 256 per channel, two channels per multiply: red and blue in the
// 0x00FF00FF lanes, alpha and green after a shift by 8. A lane sum is at most 255·256 = 65280, so
// it never carries into the next lane. For example, channels 0 and 255 at f = 128 give 32640 >> 8
// = 127.
uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {  // f in 0..256
  uint32_t rb = ((a & 0x00FF00FF) * (256 - f) + (b & 0x00FF00FF) * f) >> 8;
  uint32_t ag = (((a >> 8) & 0x00FF00FF) * (256 - f) + ((b >> 8) & 0x00FF00FF) * f) >> 8;
  // The masks drop the upper lane's low byte, which the shift moved into bits 8–15.
  return (rb & 0x00FF00FF) | ((ag & 0x00FF00FF) << 8);
}

}  // namespace

// Right and bottom are exclusive, and empty rectangles count as inside.
bool RectInside(const GfxRect& r, int32_t w, int32_t h) {
  return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= w && r.bottom <= h;
}

void FillPixels(const PixelView& view, const GfxRect& r, uint32_t argb) {
  const int bpp = FormatBytesPerPixel(view.format);
  if (bpp == 0 || r.Width() <= 0 || r.Height() <= 0) return;
  uint8_t pixel[4];
  WritePixel(view.format, pixel, argb);
  const size_t row_bytes = static_cast<size_t>(r.Width()) * bpp;
  uint8_t* first = At(view, r.left, r.top);
  // Every clear of a frame comes here: whole rows are set with memset where the pixel is one
  // byte repeated (black, white, clear), and otherwise the first row is built and copied.
  bool one_byte = true;
  for (int i = 1; i < bpp; ++i) one_byte = one_byte && pixel[i] == pixel[0];
  if (one_byte) {
    // If the pitch equals the rectangle's row size, the rows lie end to end and one memset covers
    // them all.
    if (static_cast<size_t>(view.pitch) == row_bytes) {
      std::memset(first, pixel[0], row_bytes * r.Height());
    } else {
      for (int32_t y = r.top; y < r.bottom; ++y) std::memset(At(view, r.left, y), pixel[0], row_bytes);
    }
    return;
  }
  // Only the first row is built pixel by pixel; the loop at the end copies it into every following
  // row.
  if (bpp == 4) {
    uint32_t v;
    std::memcpy(&v, pixel, 4);
    for (int32_t x = 0; x < r.Width(); ++x) std::memcpy(first + x * 4, &v, 4);
  } else {
    for (int32_t x = 0; x < r.Width(); ++x) std::memcpy(first + x * bpp, pixel, static_cast<size_t>(bpp));
  }
  for (int32_t y = r.top + 1; y < r.bottom; ++y) std::memcpy(At(view, r.left, y), first, row_bytes);
}

void StretchPixels(const PixelView& dst, const GfxRect& dst_rect, const PixelView& src, const GfxRect& src_rect,
                   TextureFilter filter) {
  const int32_t dw = dst_rect.Width(), dh = dst_rect.Height();
  const int32_t sw = src_rect.Width(), sh = src_rect.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  if (dw == sw && dh == sh) {
    if (dst.format == src.format) {
      const size_t bytes = static_cast<size_t>(dw) * FormatBytesPerPixel(dst.format);
      for (int32_t i = 0; i < dh; ++i)
        std::memmove(At(dst, dst_rect.left, dst_rect.top + i), At(src, src_rect.left, src_rect.top + i), bytes);
      return;
    }
    std::vector<uint32_t> row(static_cast<size_t>(dw));
    for (int32_t i = 0; i < dh; ++i) {
      ReadRow(src, src_rect.left, src_rect.top + i, sw, row.data());
      WriteRow(dst, dst_rect.left, dst_rect.top + i, dw, row.data());
    }
    return;
  }
  std::vector<uint32_t> out(static_cast<size_t>(dw));
  // Every filter other than linear, kNone included, takes the nearest pixel.
  if (filter != TextureFilter::kLinear) {
    std::vector<uint32_t> row(static_cast<size_t>(sw));
    int32_t loaded = -1;
    for (int32_t i = 0; i < dh; ++i) {
      // In 64 bits. When enlarging, neighbouring output rows share a source row, and `loaded`
      // keeps it from being read twice: sh = 2, dh = 4 gives rows 0, 0, 1, 1.
      const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(sh) * i / dh);
      if (sy != loaded) {
        ReadRow(src, src_rect.left, src_rect.top + sy, sw, row.data());
        loaded = sy;
      }
      for (int32_t j = 0; j < dw; ++j) out[j] = row[static_cast<int64_t>(sw) * j / dw];
      WriteRow(dst, dst_rect.left, dst_rect.top + i, dw, out.data());
    }
    return;
  }
  // Linear: 16.16 fixed-point source positions of destination pixel centres.
  std::vector<int32_t> x0(static_cast<size_t>(dw)), x1(static_cast<size_t>(dw));
  std::vector<uint32_t> fx(static_cast<size_t>(dw));
  for (int32_t j = 0; j < dw; ++j) {
    // Maps the destination centre j + 0.5 back to the source less half a pixel, in 16.16. For sw =
    // 2 and dw = 4 this gives −0.25 (clamped to 0), 0.25, 0.75 and 1.25. The last is clamped to
    // pixel 1 with fraction 0, so fx is 0, 64, 192, 0.
    int64_t p = ((2 * static_cast<int64_t>(j) + 1) * sw * 65536) / (2 * static_cast<int64_t>(dw)) - 32768;
    if (p < 0) p = 0;
    int32_t ix = static_cast<int32_t>(p >> 16);
    if (ix >= sw - 1) {
      ix = sw - 1;
      p = static_cast<int64_t>(ix) << 16;
    }
    x0[j] = ix;
    x1[j] = ix + 1 < sw ? ix + 1 : ix;
    // Only the fraction's top eight bits are kept, 0..255, so Lerp never receives 256 here.
    fx[j] = static_cast<uint32_t>((p & 0xFFFF) >> 8);
  }
  std::vector<uint32_t> row_a(static_cast<size_t>(sw)), row_b(static_cast<size_t>(sw));
  for (int32_t i = 0; i < dh; ++i) {
    int64_t p = ((2 * static_cast<int64_t>(i) + 1) * sh * 65536) / (2 * static_cast<int64_t>(dh)) - 32768;
    if (p < 0) p = 0;
    int32_t iy = static_cast<int32_t>(p >> 16);
    if (iy >= sh - 1) {
      iy = sh - 1;
      p = static_cast<int64_t>(iy) << 16;
    }
    const int32_t iy1 = iy + 1 < sh ? iy + 1 : iy;
    const uint32_t fy = static_cast<uint32_t>((p & 0xFFFF) >> 8);
    // Unlike the point path, both rows are read again for every destination row.
    ReadRow(src, src_rect.left, src_rect.top + iy, sw, row_a.data());
    ReadRow(src, src_rect.left, src_rect.top + iy1, sw, row_b.data());
    for (int32_t j = 0; j < dw; ++j) {
      const uint32_t top = Lerp(row_a[x0[j]], row_a[x1[j]], fx[j]);
      const uint32_t bottom = Lerp(row_b[x0[j]], row_b[x1[j]], fx[j]);
      out[j] = Lerp(top, bottom, fy);
    }
    WriteRow(dst, dst_rect.left, dst_rect.top + i, dw, out.data());
  }
}

}  // namespace plat
