// Shift-JIS text drawn with the project's own font layer into a 32-bit SDL surface: the glyphs'
// coverage mixes the text colour (0xRRGGBB, black by default) into what is there, so black text on
// white gives each pixel the level 255 - coverage. Display thread only (the surface is a window's).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "platform/font/font.h"

namespace plat {

// The settings' default gothic face ("ＭＳ ゴシック"); the font module maps it to an installed one.
inline constexpr char kSurfaceTextFace[] =
    "\x82l\x82r \x83S\x83V\x83"
    "b\x83N";

void DrawGlyph(SDL_Surface* surface, const SDL_Rect& clip, const Glyph& glyph, int32_t left, int32_t top,
               uint32_t rgb = 0);
// Draws characters of `text` from *pos up to the end of the line (the '\n' is taken, '\r' skipped)
// with the cell's top at `top`; answers the width drawn. The surface must be locked.
int32_t DrawSjisLine(SDL_Surface* surface, const SDL_Rect& clip, Font& font, std::string_view text, size_t* pos,
                     int32_t left, int32_t top, uint32_t rgb = 0);

}  // namespace plat
