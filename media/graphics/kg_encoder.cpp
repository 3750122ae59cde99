/*
 * Builds a KG picture in memory. The rows are coded first while recording where each one starts.
 * Then a 12-byte header, the row table of 32-bit offsets and the coded data are joined. The header
 * is "GCGK", a 16-bit width, a 16-bit height and a 32-bit data size, all little-endian. Each run
 * is an alpha byte, a count byte and, unless the alpha is 0, three bytes R, G, B per pixel.
 */
#include "media/graphics/kg_encoder.h"

#include <vector>

namespace {

void Put32(std::string* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string EncodeKG(uint32_t width, uint32_t height, const uint32_t* pixels) {
  if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || pixels == nullptr) return {};
  std::string data;
  std::vector<uint32_t> rows(height);
  for (uint32_t y = 0; y < height; ++y) {
    rows[y] = static_cast<uint32_t>(data.size());
    const uint32_t* row = pixels + static_cast<size_t>(y) * width;
    uint32_t x = 0;
    while (x < width) {
      const uint32_t alpha = row[x] >> 24;
      uint32_t count = 1;
      while (count < 256 && x + count < width && (row[x + count] >> 24) == alpha) ++count;
      data.push_back(static_cast<char>(alpha));
      // A run of 256 is written with count 0, so 300 transparent pixels become the runs (0, 0) and
      // (0, 44).
      data.push_back(static_cast<char>(count == 256 ? 0 : count));
      if (alpha != 0) {
        for (uint32_t i = 0; i < count; ++i) {
          const uint32_t p = row[x + i];
          data.push_back(static_cast<char>((p >> 16) & 0xFF));
          data.push_back(static_cast<char>((p >> 8) & 0xFF));
          data.push_back(static_cast<char>(p & 0xFF));
        }
      }
      x += count;
    }
  }
  std::string out(12 + size_t{height} * 4, '\0');
  out[0] = 'G';
  out[1] = 'C';
  out[2] = 'G';
  out[3] = 'K';
  out[4] = static_cast<char>(width & 0xFF);
  out[5] = static_cast<char>(width >> 8);
  out[6] = static_cast<char>(height & 0xFF);
  out[7] = static_cast<char>(height >> 8);
  Put32(&out, 8, static_cast<uint32_t>(data.size()));
  for (uint32_t y = 0; y < height; ++y) Put32(&out, 12 + size_t{y} * 4, rows[y]);
  out += data;
  return out;
}
