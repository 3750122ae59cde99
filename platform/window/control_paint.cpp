/*
 * Paints the layer's own controls into a window's surface. A canvas takes the window's surface
 * when it is built, and locks it when text can be drawn. Every Fill, Frame, Text and Button call
 * made during its life goes into that one surface. The destructor unlocks the surface and pushes
 * it to the screen in a single update. All text, both measured and drawn, goes through
 * DrawSjisLine with one font that is made on first use and shared by every canvas.
 */
#include "platform/window/control_paint.h"

#include <memory>

#include "platform/window/surface_text.h"

namespace plat {
namespace {

// How far inside a button's outer edge its focus frame sits, on every side.
constexpr int32_t kFocusInset = 4;

}  // namespace

Font* ControlFont() {
  // Never destroyed: boxes may be shown while the program ends.
  static Font* font = [] {
    FontRequest request;
    request.face = kSurfaceTextFace;
    request.height = kControlCharHeight;
    return Font::Create(request).release();
  }();
  return font;
}

// Measures by calling DrawSjisLine with a null surface and an empty rectangle and taking its
// answer, so width and drawing come from the same routine.
int32_t ControlTextWidth(std::string_view text) {
  Font* font = ControlFont();
  if (font == nullptr) return 0;
  size_t pos = 0;
  return DrawSjisLine(nullptr, SDL_Rect{}, *font, text, &pos, 0, 0);
}

ControlCanvas::ControlCanvas(SDL_Window* window) : window_(window) {
  surface_ = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface_ == nullptr) return;
  // Text needs 4-byte pixels, a font and a locked surface. If any of these is missing, shapes are
  // still filled but Text answers 0. The lock is held for the canvas's whole life and released in
  // the destructor.
  text_ = surface_->format->BytesPerPixel == 4 && ControlFont() != nullptr && SDL_LockSurface(surface_) == 0;
}

ControlCanvas::~ControlCanvas() {
  if (surface_ == nullptr) return;
  if (text_) SDL_UnlockSurface(surface_);
  // The screen is updated here once per painting, whether or not any text was drawn.
  SDL_UpdateWindowSurface(window_);
}

void ControlCanvas::Fill(const SDL_Rect& r, uint32_t rgb) {
  if (surface_ == nullptr || r.w <= 0 || r.h <= 0) return;
  // Splits 0xRRGGBB into channels for the surface's own pixel format; 0xD4D0C8 gives red 0xD4,
  // green 0xD0 and blue 0xC8. Empty or inverted rectangles are skipped.
  SDL_FillRect(surface_, &r, SDL_MapRGB(surface_->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
}

// Four strips, each `width` deep, that overlap at the corners. For a 10×6 rectangle with width 2,
// the top and bottom strips are 10×2 and the two sides 2×6.
void ControlCanvas::Frame(const SDL_Rect& r, int32_t width, uint32_t rgb) {
  Fill({r.x, r.y, r.w, width}, rgb);
  Fill({r.x, r.y + r.h - width, r.w, width}, rgb);
  Fill({r.x, r.y, width, r.h}, rgb);
  Fill({r.x + r.w - width, r.y, width, r.h}, rgb);
}

void ControlCanvas::DottedFrame(const SDL_Rect& r, uint32_t rgb) {
  // Every second pixel along each edge, starting at the corner; the two loops both touch the
  // corner pixels.
  for (int32_t x = r.x; x < r.x + r.w; x += 2) {
    Fill({x, r.y, 1, 1}, rgb);
    Fill({x, r.y + r.h - 1, 1, 1}, rgb);
  }
  for (int32_t y = r.y; y < r.y + r.h; y += 2) {
    Fill({r.x, y, 1, 1}, rgb);
    Fill({r.x + r.w - 1, y, 1, 1}, rgb);
  }
}

int32_t ControlCanvas::Text(const SDL_Rect& clip, std::string_view text, size_t* pos, int32_t left, int32_t top,
                            uint32_t rgb) {
  if (!text_) return 0;
  SDL_Rect inside{};
  const SDL_Rect whole{0, 0, surface_->w, surface_->h};
  // Clips to the part of the surface that actually exists; a clip rectangle wholly off the surface
  // draws nothing and answers 0.
  if (!SDL_IntersectRect(&clip, &whole, &inside)) return 0;
  return DrawSjisLine(surface_, inside, *ControlFont(), text, pos, left, top, rgb);
}

void ControlCanvas::Button(const SDL_Rect& r, std::string_view label, const ButtonLook& look) {
  // A default button gets a 2-pixel edge, and its face shrinks by that edge on each side.
  const int32_t edge = look.is_default ? 2 : 1;
  Frame(r, edge, kControlEdge);
  const SDL_Rect face{r.x + edge, r.y + edge, r.w - 2 * edge, r.h - 2 * edge};
  Fill(face, look.pressed ? 0xC0BCB4 : kControlFace);
  const int32_t shift = look.pressed ? 1 : 0;
  size_t pos = 0;
  // Centres the label. On an 80-wide button with a 30-wide label, the text starts 25 pixels in.
  // While the button is pressed, the text moves one pixel right and one down.
  Text(face, label, &pos, r.x + (r.w - ControlTextWidth(label)) / 2 + shift,
       r.y + (r.h - kControlCharHeight) / 2 + shift);
  if (look.focused) {
    DottedFrame({r.x + kFocusInset, r.y + kFocusInset, r.w - 2 * kFocusInset, r.h - 2 * kFocusInset}, kControlText);
  }
}

}  // namespace plat
