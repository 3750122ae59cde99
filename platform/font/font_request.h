// What a font is asked to be, in the terms of the game's font descriptions.
#pragma once

#include <string>

namespace plat {

struct FontRequest {
  std::string face;  // Shift-JIS face name
  int height = 0;    // > 0: cell height (ascent + descent); < 0: character (em) height
  int width = 0;     // average half-width cell width; 0: the face's own proportions
  int weight = 400;  // 600 and above draws bold (emboldened when the face has no bold)
  bool italic = false;
};

// Sizes beyond this are refused: no text of the game comes near, and glyph buffers stay bounded.
inline constexpr int kMaxFontHeight = 1024;

}  // namespace plat
