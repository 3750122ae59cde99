// Text read back from a screen, compared with the same Shift-JIS text drawn by the project's own
// font layer (the gothic face at 16 pixels the window layer writes with).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace testing_support {

// The glyph pixels of one line of `sjis` whose cell's top-left is at (left, top) that differ from
// `fg` laid over `bg` by each pixel's coverage (0xRRGGBB colours; the screen holds 0xFFRRGGBB);
// -1 when nothing could be compared (no face, no ink, or off the screen).
int ScreenTextMismatches(const std::vector<uint32_t>& screen, int32_t w, int32_t h, int32_t left, int32_t top,
                         std::string_view sjis, uint32_t fg = 0x000000, uint32_t bg = 0xFFFFFF);

}  // namespace testing_support
