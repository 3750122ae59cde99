/*
 * Builds BMP files byte by byte, reads a surface's pixels back under the graphics lock, and makes
 * a repeatable test picture. MakeBmp and MakeBmp8 both call BmpHeaders, which writes the 14-byte
 * file header and the 40-byte info header through the little-endian writers Put16 and Put32. They
 * then append rows padded to a 4-byte stride.
 */
#include "tests/support/picture_support.h"

#include <cstring>

#include "platform/gfx/gfx_lock.h"
#include "platform/gfx/pixel_format.h"

namespace testing_support {
namespace {

void Put16(std::string* s, uint32_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string* s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

std::string BmpHeaders(int32_t w, int32_t h, int bits, uint32_t palette_entries, uint32_t image_bytes) {
  std::string s = "BM";
  // Pixel data starts after both headers and the palette: 256 palette entries put it at 54 + 1024
  // = 1078.
  const uint32_t offset = 14 + 40 + palette_entries * 4;
  Put32(&s, offset + image_bytes);
  Put32(&s, 0);
  Put32(&s, offset);
  Put32(&s, 40);
  Put32(&s, static_cast<uint32_t>(w));
  Put32(&s, static_cast<uint32_t>(h));
  Put16(&s, 1);
  Put16(&s, static_cast<uint32_t>(bits));
  Put32(&s, 0);
  Put32(&s, image_bytes);
  Put32(&s, 2835);
  Put32(&s, 2835);
  Put32(&s, palette_entries);
  Put32(&s, 0);
  return s;
}

}  // namespace

std::string MakeBmp(int32_t w, int32_t h, int bits, const std::vector<uint32_t>& pixels, bool top_down) {
  // Rows round up to whole 32-bit words: w 3 at 24 bits is 72 bits, so 12 bytes, of which 3 are
  // padding.
  const uint32_t stride = ((static_cast<uint32_t>(w) * bits + 31) / 32) * 4;
  // A negative height marks rows stored top first; otherwise the last picture row is written
  // first.
  std::string s = BmpHeaders(w, top_down ? -h : h, bits, 0, stride * static_cast<uint32_t>(h));
  for (int32_t y = 0; y < h; ++y) {
    const int32_t row = top_down ? y : h - 1 - y;
    std::string line;
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(row) * w + x];
      // Bytes go in blue, green, red order, then alpha when bits is 32.
      line.push_back(static_cast<char>(p & 0xFF));
      line.push_back(static_cast<char>((p >> 8) & 0xFF));
      line.push_back(static_cast<char>((p >> 16) & 0xFF));
      if (bits == 32) line.push_back(static_cast<char>(p >> 24));
    }
    line.resize(stride, '\0');
    s += line;
  }
  return s;
}

std::string MakeBmp8(int32_t w, int32_t h, const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices) {
  const uint32_t stride = ((static_cast<uint32_t>(w) * 8 + 31) / 32) * 4;
  std::string s = BmpHeaders(w, h, 8, static_cast<uint32_t>(palette.size()), stride * static_cast<uint32_t>(h));
  // Palette entries are written with their top byte cleared.
  for (uint32_t c : palette) Put32(&s, c & 0xFFFFFF);
  for (int32_t y = h - 1; y >= 0; --y) {
    std::string line(indices.begin() + static_cast<ptrdiff_t>(y) * w,
                     indices.begin() + static_cast<ptrdiff_t>(y + 1) * w);
    line.resize(stride, '\0');
    s += line;
  }
  return s;
}

std::vector<uint32_t> ReadPixels(const plat::Surface* surface) {
  plat::GraphicsLock lock(plat::GraphicsMutex());
  const plat::PixelView v = surface->Pixels();
  std::vector<uint32_t> out;
  const int bpp = plat::FormatBytesPerPixel(v.format);
  for (int32_t y = 0; y < v.height; ++y)
    for (int32_t x = 0; x < v.width; ++x) out.push_back(plat::ReadPixel(v.format, v.bits + y * v.pitch + x * bpp));
  return out;
}

uint32_t RawPixel(const plat::Surface* surface, int32_t x, int32_t y) {
  plat::GraphicsLock lock(plat::GraphicsMutex());
  const plat::PixelView v = surface->Pixels();
  const int bpp = plat::FormatBytesPerPixel(v.format);
  uint32_t value = 0;
  // Copies bpp bytes into the start of a zeroed value, so the bytes past the pixel's size stay 0.
  std::memcpy(&value, v.bits + y * v.pitch + x * bpp, static_cast<size_t>(bpp));
  return value;
}

std::vector<uint32_t> TestPicture(int32_t w, int32_t h, uint32_t seed) {
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  uint32_t state = seed * 2654435761u + 1;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // The state advances for every pixel, alpha 0 or not, so each pixel's colour depends only on
      // the seed and its position.
      state = state * 1103515245u + 12345u;
      // Long stretches of equal alpha, as in real character pictures, with edges between them.
      const int32_t band = (x / 37 + y / 23) % 4;
      const uint32_t alpha = band == 0 ? 0 : band == 1 ? 255 : band == 2 ? ((x * 7 + y) & 0xFF) : 128;
      const uint32_t colour = alpha == 0 ? 0 : ((state >> 8) & 0xFFFFFF);
      out[static_cast<size_t>(y) * w + x] = (alpha << 24) | colour;
    }
  }
  return out;
}

}  // namespace testing_support
