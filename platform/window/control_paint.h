// The look of the layer's own controls, shared by the message box and the dialogs: push buttons,
// frames and one-line texts painted into a window's surface, the texts in the project's own fonts.
// Display thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "platform/font/font.h"

namespace plat {

constexpr int32_t kControlCharHeight = 16;
// Colours (0xRRGGBB).
constexpr uint32_t kControlFace = 0xD4D0C8;
constexpr uint32_t kControlEdge = 0x404040;
constexpr uint32_t kControlText = 0x000000;
constexpr uint32_t kControlWhite = 0xFFFFFF;
constexpr uint32_t kControlHighlight = 0x0A246A;

// The face controls write in (the settings' default gothic at 16 pixels), made on first use;
// null when no face can be had, and the controls are then drawn without their texts.
Font* ControlFont();
// Width of the first line of a Shift-JIS text in that face; 0 without it.
int32_t ControlTextWidth(std::string_view text);

struct ButtonLook {
  bool is_default = false;  // Enter presses it: a heavier frame
  bool focused = false;     // a dotted frame inside
  bool pressed = false;     // held down by the pointer
};

// One painting of a window: what is painted reaches the screen when the canvas goes.
class ControlCanvas {
 public:
  explicit ControlCanvas(SDL_Window* window);
  ~ControlCanvas();
  ControlCanvas(const ControlCanvas&) = delete;
  ControlCanvas& operator=(const ControlCanvas&) = delete;

  bool ok() const { return surface_ != nullptr; }
  void Fill(const SDL_Rect& r, uint32_t rgb);
  // A frame `width` pixels wide inside r.
  void Frame(const SDL_Rect& r, int32_t width, uint32_t rgb);
  // Every other pixel of a one-pixel frame inside r.
  void DottedFrame(const SDL_Rect& r, uint32_t rgb);
  // Characters from *pos to the end of the line, the cell's top-left at (left, top), clipped to
  // `clip`; answers the width.
  int32_t Text(const SDL_Rect& clip, std::string_view text, size_t* pos, int32_t left, int32_t top,
               uint32_t rgb = kControlText);
  void Button(const SDL_Rect& r, std::string_view label, const ButtonLook& look);

 private:
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  bool text_ = false;  // a 32-bit surface, locked
};

}  // namespace plat
