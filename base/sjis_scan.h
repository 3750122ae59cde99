// Character stepping over Shift-JIS text shared by the string and path helpers: a lead byte and the
// byte after it are one character, except a lead byte right before the terminator.
#pragma once

#include <cstdint>

#include "platform/system/codepage.h"

namespace sjis {

// Bytes in the character at p (1 or 2); p points into a NUL-terminated text.
inline int32_t CharLength(const char* p) {
  return (plat::IsDBCSLeadByte(static_cast<unsigned char>(p[0])) && p[1] != 0) ? 2 : 1;
}

// Same, within `end`: a lead byte at the last position counts as one byte.
inline int32_t CharLength(const char* p, const char* end) {
  return (end - p >= 2 && plat::IsDBCSLeadByte(static_cast<unsigned char>(p[0]))) ? 2 : 1;
}

// True when the character at p (of `length` bytes) is a character of the NUL-terminated set: a single
// byte matches the same single-byte member, a double-byte character only the same double-byte member.
inline bool InSet(const char* p, int32_t length, const char* set) {
  if (set == nullptr) return false;
  for (const char* s = set; *s != 0;) {
    int32_t n = CharLength(s);
    if (n == length && s[0] == p[0] && (n == 1 || s[1] == p[1])) return true;
    s += n;
  }
  return false;
}

}  // namespace sjis
