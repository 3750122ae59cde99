// Shift-JIS character codes as the font asks for them: one byte (0..255) or lead * 256 + trail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plat {

// Reads the character at *pos and moves *pos past it. A lead byte followed by another byte makes a
// two-byte code; any other byte, and a lead byte at the very end, is a one-byte code. Returns 0
// and leaves *pos when it is at the end.
uint32_t ReadSjisChar(std::string_view text, size_t* pos);

// 1 for codes below 0x100, else 2.
constexpr int SjisCodeByteCount(uint32_t code) {
  return code < 0x100 ? 1 : 2;
}

// The Unicode code point of a character of code page 932. False when the code is none: a lone lead
// byte, a bad trail byte, an unassigned code, or a value above 0xFFFF.
bool SjisCodeToCodePoint(uint32_t code, char32_t* out);

}  // namespace plat
