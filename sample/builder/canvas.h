// A picture drawn in memory for the sample game: fills, gradients, frames and text in the IPA
// fonts, written out as KG, BMP or PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

struct Box {
  int left, top, right, bottom;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

class Canvas {
 public:
  Canvas(int width, int height, uint32_t fill = 0);
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint32_t>& pixels() const { return pixels_; }

  // Colours are 0xAARRGGBB; drawing replaces the pixels (no blending) except for text.
  void Fill(const Box& box, uint32_t colour);
  void VerticalGradient(const Box& box, uint32_t top, uint32_t bottom);
  void Frame(const Box& box, int thickness, uint32_t colour);
  // A button face: a gradient panel with a frame, the label centred.
  void Button(const Box& box, const std::string& label_utf8, uint32_t face, uint32_t text);
  void Disc(int cx, int cy, int radius, uint32_t colour) { Ellipse(cx, cy, radius, radius, colour); }
  void Ellipse(int cx, int cy, int rx, int ry, uint32_t colour);
  // A stroke with round ends and smoothed edges, blended over the pixels; a point when both ends
  // are the same (a smooth disc of diameter `width`).
  void Line(double x0, double y0, double x1, double y1, double width, uint32_t colour);
  // UTF-8 text of em height `size`, blended over the pixels; returns the width drawn.
  int Text(int x, int y, int size, const std::string& utf8, uint32_t colour);
  int TextWidth(int size, const std::string& utf8);
  void TextCentred(const Box& box, int size, const std::string& utf8, uint32_t colour);
  // Copies another canvas in at (x, y).
  void Blit(const Canvas& source, int x, int y);
  // One pixel, replaced (outside the canvas: nothing).
  void Put(int x, int y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) At(x, y) = colour;
  }
  // The whole canvas resized to width x height, each pixel the average of the area it covers.
  Canvas Scaled(int width, int height) const;
  // Lays another canvas over this one at (x, y), its alpha scaled by `alpha` (0..255).
  void BlitOver(const Canvas& source, int x, int y, int alpha = 255);

  std::string EncodeKg() const;
  std::string EncodeBmp() const;  // 24-bit, alpha dropped
  std::string EncodePng() const;

 private:
  uint32_t& At(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  int width_, height_;
  std::vector<uint32_t> pixels_;
};

}  // namespace sample
