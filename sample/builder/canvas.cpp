/*
 * Draws into an in-memory image of 32-bit pixels, with alpha in the top byte, and writes it out as
 * KG, BMP or PNG. Fill, the gradient, Frame, Ellipse and Blit overwrite pixels outright, while
 * lines, glyphs and BlitOver blend through Over by coverage; every drawing call clips to the
 * canvas. Text goes through a per-size font cache and a UTF-8 to CP932 conversion. Button stacks a
 * gradient, a frame and a fitted, centred label. Scaled box-averages into a new canvas.
 */
#include "sample/builder/canvas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "media/graphics/kg_encoder.h"
#include "platform/font/font.h"
#include "platform/image/image_file.h"
#include "platform/system/codepage.h"

namespace sample {
namespace {

// "ＭＳ ゴシック": the game's default gothic face, which maps to the installed Japanese face.
constexpr char kGothicFace[] =
    "\x82l\x82r \x83S\x83V\x83"
    "b\x83N";

// Fonts are cached by size in a static map shared by every canvas; the pointers stay valid because
// the map owns them. A Create that yields null leaves the entry empty, so the next call with that
// size tries again.
plat::Font* FontOfSize(int size) {
  static std::map<int, std::unique_ptr<plat::Font>> fonts;
  auto& font = fonts[size];
  if (!font) {
    plat::FontRequest request;
    request.face = kGothicFace;
    request.height = -size;
    request.weight = 600;
    font = plat::Font::Create(request);
  }
  return font.get();
}

uint8_t Channel(uint32_t colour, int shift) {
  return static_cast<uint8_t>(colour >> shift);
}

// Interpolates each of the four bytes separately, alpha included; the range is at least 1, so a
// zero range does not divide by zero. For example, Mix(0x40, 0xFF, 1, 2) gives 64 + 191 / 2 = 159
// in that byte.
uint32_t Mix(uint32_t a, uint32_t b, int t, int range) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = Channel(a, shift), cb = Channel(b, shift);
    out |= static_cast<uint32_t>(ca + (cb - ca) * t / std::max(range, 1)) << shift;
  }
  return out;
}

// Straight-alpha "over" with coverage 0..255.
uint32_t Over(uint32_t dst, uint32_t src, int coverage) {
  // The coverage scales the source alpha. For an opaque destination, an opaque source and coverage
  // 128: sa = 128, oa = 128 + 255 * 127 / 255 = 255, and each channel is (src * 128 + dst * 127) /
  // 255.
  const int sa = Channel(src, 24) * coverage / 255;
  const int da = Channel(dst, 24);
  const int oa = sa + da * (255 - sa) / 255;
  // Both alphas are zero, so the result is fully transparent.
  if (oa == 0) return 0;
  uint32_t out = static_cast<uint32_t>(oa) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const int c = (Channel(src, shift) * sa + Channel(dst, shift) * da * (255 - sa) / 255) / oa;
    out |= static_cast<uint32_t>(std::min(c, 255)) << shift;
  }
  return out;
}

}  // namespace

// The product is taken in size_t so large dimensions do not overflow int.
Canvas::Canvas(int width, int height, uint32_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Canvas::Fill(const Box& box, uint32_t colour) {
  for (int y = std::max(box.top, 0); y < std::min(box.bottom, height_); ++y) {
    for (int x = std::max(box.left, 0); x < std::min(box.right, width_); ++x) At(x, y) = colour;
  }
}

// Each row's colour comes from its offset to the unclipped box top, so a gradient cut off by the
// canvas edge keeps its colours. A one-row box gives range 0, which Mix raises to 1.
void Canvas::VerticalGradient(const Box& box, uint32_t top, uint32_t bottom) {
  for (int y = std::max(box.top, 0); y < std::min(box.bottom, height_); ++y) {
    const uint32_t c = Mix(top, bottom, y - box.top, box.Height() - 1);
    for (int x = std::max(box.left, 0); x < std::min(box.right, width_); ++x) At(x, y) = c;
  }
}

// The four strips lie inside the box and overlap at the corners.
void Canvas::Frame(const Box& box, int thickness, uint32_t colour) {
  Fill({box.left, box.top, box.right, box.top + thickness}, colour);
  Fill({box.left, box.bottom - thickness, box.right, box.bottom}, colour);
  Fill({box.left, box.top, box.left + thickness, box.bottom}, colour);
  Fill({box.right - thickness, box.top, box.right, box.bottom}, colour);
}

void Canvas::Button(const Box& box, const std::string& label, uint32_t face, uint32_t text) {
  // These two Mix calls give the colours halfway from the face to white for the top of the
  // gradient and halfway to black for the frame.
  const uint32_t light = Mix(face, 0xFFFFFFFF, 1, 2);
  VerticalGradient(box, light, face);
  Frame(box, 1, Mix(face, 0xFF000000, 1, 2));
  // The label starts at 60% of the box height, held between 8 and 40; a 30-pixel box starts at 18.
  // It then shrinks one step at a time, never below 8.
  const int size = std::clamp(box.Height() * 6 / 10, 8, 40);
  int fitted = size;
  // A clear margin of five pixels each side, so no label touches its button's edge.
  while (fitted > 8 && TextWidth(fitted, label) > box.Width() - 12) --fitted;
  TextCentred(box, fitted, label, text);
}

void Canvas::Ellipse(int cx, int cy, int rx, int ry, uint32_t colour) {
  rx = std::max(rx, 1);
  ry = std::max(ry, 1);
  for (int y = cy - ry; y <= cy + ry; ++y) {
    for (int x = cx - rx; x <= cx + rx; ++x) {
      if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
      const int64_t dx = x - cx, dy = y - cy;
      // This is the ellipse test dx²/rx² + dy²/ry² ≤ 1 multiplied through by rx²·ry², done in 64
      // bits so large radii cannot overflow.
      if (dx * dx * ry * ry + dy * dy * rx * rx <= int64_t{rx} * rx * ry * ry) At(x, y) = colour;
    }
  }
}

void Canvas::Line(double x0, double y0, double x1, double y1, double width, uint32_t colour) {
  const double half = width / 2, dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
  // The scan box is the segment's bounds padded by half the width plus one pixel, so every partly
  // covered pixel is visited.
  const int left = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
  const int right = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
  const int top = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
  const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
  for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, width_); ++x) {
      // Distance from the pixel's centre to the segment.
      const double px = x + 0.5 - x0, py = y + 0.5 - y0;
      // This projects the pixel centre onto the segment, clamped to its ends, which gives round
      // caps; a zero-length segment measures from its start point.
      const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
      const double distance = std::hypot(px - t * dx, py - t * dy);
      // Coverage is full within half - 0.5 of the segment and fades over one pixel. With width 2,
      // a distance of 1.2 gives 0.3, which becomes coverage 77.
      const double coverage = std::clamp(half + 0.5 - distance, 0.0, 1.0);
      if (coverage > 0) At(x, y) = Over(At(x, y), colour, static_cast<int>(coverage * 255 + 0.5));
    }
  }
}

int Canvas::Text(int x, int y, int size, const std::string& utf8, uint32_t colour) {
  plat::Font* font = FontOfSize(size);
  std::string sjis;
  if (font == nullptr || !plat::Utf8ToCp932(utf8, &sjis)) return 0;
  const plat::FontMetrics& m = font->Metrics();
  int pen = x;
  for (size_t i = 0; i < sjis.size(); ++i) {
    uint32_t code = static_cast<uint8_t>(sjis[i]);
    // A lead byte and its trail byte form one 16-bit code. A lead byte at the very end stays a
    // single byte.
    if (plat::IsDBCSLeadByte(static_cast<unsigned char>(code)) && i + 1 < sjis.size()) {
      code = code * 256 + static_cast<uint8_t>(sjis[++i]);
    }
    const plat::Glyph& g = font->GetGlyph(code, plat::GlyphStyle::kSmooth);
    const int left = pen + g.metrics.origin_x;
    // The font ascent places the glyph so that y is the top of the text line, not its baseline.
    const int top = y + m.ascent - g.metrics.origin_y;
    for (int gy = 0; gy < g.metrics.black_box_y; ++gy) {
      for (int gx = 0; gx < g.metrics.black_box_x; ++gx) {
        const int px = left + gx, py = top + gy;
        if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
        const int coverage = g.pixels[static_cast<size_t>(gy) * g.pitch + gx];
        if (coverage != 0) At(px, py) = Over(At(px, py), colour, coverage);
      }
    }
    pen += g.metrics.cell_inc_x;
  }
  // The answer is the advance width drawn, or 0 when the font or the conversion fails.
  return pen - x;
}

int Canvas::TextWidth(int size, const std::string& utf8) {
  plat::Font* font = FontOfSize(size);
  std::string sjis;
  if (font == nullptr || !plat::Utf8ToCp932(utf8, &sjis)) return 0;
  return font->TextWidth(sjis, plat::GlyphStyle::kSmooth);
}

void Canvas::TextCentred(const Box& box, int size, const std::string& utf8, uint32_t colour) {
  plat::Font* font = FontOfSize(size);
  if (font == nullptr) return;
  const int w = TextWidth(size, utf8);
  const int h = font->Metrics().height;
  // The vertical centring uses the font line height, not the extent of the glyphs.
  Text(box.left + (box.Width() - w) / 2, box.top + (box.Height() - h) / 2, size, utf8, colour);
}

// The copy is raw, alpha included, with each pixel checked against the bounds.
void Canvas::Blit(const Canvas& source, int x, int y) {
  for (int sy = 0; sy < source.height_; ++sy) {
    for (int sx = 0; sx < source.width_; ++sx) {
      if (x + sx < 0 || y + sy < 0 || x + sx >= width_ || y + sy >= height_) continue;
      At(x + sx, y + sy) = source.pixels_[static_cast<size_t>(sy) * source.width_ + sx];
    }
  }
}

Canvas Canvas::Scaled(int width, int height) const {
  Canvas out(width, height);
  for (int y = 0; y < height; ++y) {
    // Each output pixel averages the source span [y0, y1), which is at least one pixel. Going from
    // 100 rows to 30 averages rows 0 to 2 for output row 0; when enlarging, the span falls to one
    // pixel, which is nearest-neighbour.
    const int y0 = y * height_ / height, y1 = std::max(y0 + 1, (y + 1) * height_ / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * width_ / width, x1 = std::max(x0 + 1, (x + 1) * width_ / width);
      uint64_t sum[4] = {};
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const uint32_t p = pixels_[static_cast<size_t>(sy) * width_ + sx];
          for (int c = 0; c < 4; ++c) sum[c] += p >> (8 * c) & 0xFF;
        }
      }
      const uint64_t n = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
      uint32_t p = 0;
      for (int c = 0; c < 4; ++c) p |= static_cast<uint32_t>(sum[c] / n) << (8 * c);
      out.At(x, y) = p;
    }
  }
  return out;
}

void Canvas::BlitOver(const Canvas& source, int x, int y, int alpha) {
  // The loop bounds are clipped ahead of time, so no per-pixel bounds test is needed. Fully
  // transparent source pixels are skipped, and alpha scales the source alpha as coverage.
  for (int sy = std::max(0, -y); sy < std::min(source.height_, height_ - y); ++sy) {
    for (int sx = std::max(0, -x); sx < std::min(source.width_, width_ - x); ++sx) {
      const uint32_t s = source.pixels_[static_cast<size_t>(sy) * source.width_ + sx];
      if ((s >> 24) != 0) At(x + sx, y + sy) = Over(At(x + sx, y + sy), s, alpha);
    }
  }
}

std::string Canvas::EncodeKg() const {
  return EncodeKG(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_), pixels_.data());
}

std::string Canvas::EncodeBmp() const {
  // Rows are padded to four bytes: a width of 5 needs 15 bytes, which becomes 16.
  const uint32_t row = (static_cast<uint32_t>(width_) * 3 + 3) & ~3u;
  const uint32_t image = row * static_cast<uint32_t>(height_);
  std::string out;
  auto u16 = [&](uint32_t v) { out.append({static_cast<char>(v), static_cast<char>(v >> 8)}); };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  // This writes the 14-byte file header and the 40-byte info header, so the pixels begin at 54.
  // The positive height means rows are stored bottom-up, with 24 bits per pixel and no
  // compression.
  out += "BM";
  u32(54 + image);
  u32(0);
  u32(54);
  u32(40);
  u32(static_cast<uint32_t>(width_));
  u32(static_cast<uint32_t>(height_));
  u16(1);
  u16(24);
  u32(0);
  u32(image);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int y = height_ - 1; y >= 0; --y) {
    std::string line(row, '\0');
    for (int x = 0; x < width_; ++x) {
      const uint32_t p = pixels_[static_cast<size_t>(y) * width_ + x];
      // The low byte is written first, in BMP's blue, green, red order, and alpha is dropped.
      line[x * 3] = static_cast<char>(p);
      line[x * 3 + 1] = static_cast<char>(p >> 8);
      line[x * 3 + 2] = static_cast<char>(p >> 16);
    }
    out += line;
  }
  return out;
}

std::string Canvas::EncodePng() const {
  std::string out;
  plat::WritePng(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_), pixels_.data(), &out);
  return out;
}

}  // namespace sample
