// Shift-JIS character codes to Unicode through the code page 932 conversion of the system layer.
#include "platform/font/sjis_char.h"

#include <string>

#include "platform/system/codepage.h"

namespace plat {
namespace {

// Exactly one UTF-8 encoded code point, else false.
bool DecodeSingleUtf8(const std::string& s, char32_t* out) {
  if (s.empty()) return false;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  size_t len;
  char32_t cp;
  if (b(0) < 0x80) {
    len = 1;
    cp = b(0);
  } else if ((b(0) & 0xE0) == 0xC0) {
    len = 2;
    cp = b(0) & 0x1F;
  } else if ((b(0) & 0xF0) == 0xE0) {
    len = 3;
    cp = b(0) & 0x0F;
  } else if ((b(0) & 0xF8) == 0xF0) {
    len = 4;
    cp = b(0) & 0x07;
  } else {
    return false;
  }
  if (s.size() != len) return false;
  for (size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  *out = cp;
  return true;
}

}  // namespace

uint32_t ReadSjisChar(std::string_view text, size_t* pos) {
  if (*pos >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[*pos]);
  if (IsDBCSLeadByte(lead) && *pos + 1 < text.size()) {
    const auto trail = static_cast<unsigned char>(text[*pos + 1]);
    *pos += 2;
    return lead * 256u + trail;
  }
  *pos += 1;
  return lead;
}

bool SjisCodeToCodePoint(uint32_t code, char32_t* out) {
  if (code < 0x80) {
    *out = code;
    return true;
  }
  // Half-width katakana are a fixed block; no need to ask iconv for the commonest single bytes.
  if (code >= 0xA1 && code <= 0xDF) {
    *out = 0xFF61 + (code - 0xA1);
    return true;
  }
  std::string bytes;
  if (code < 0x100) {
    if (IsDBCSLeadByte(static_cast<unsigned char>(code))) return false;
    bytes.push_back(static_cast<char>(code));
  } else {
    if (code > 0xFFFF) return false;
    const uint32_t lead = code >> 8, trail = code & 0xFF;
    if (!IsDBCSLeadByte(static_cast<unsigned char>(lead))) return false;
    if (trail < 0x40 || trail > 0xFC || trail == 0x7F) return false;
    bytes.push_back(static_cast<char>(lead));
    bytes.push_back(static_cast<char>(trail));
  }
  std::string utf8;
  if (!Cp932ToUtf8(bytes, &utf8)) return false;
  return DecodeSingleUtf8(utf8, out);
}

}  // namespace plat
