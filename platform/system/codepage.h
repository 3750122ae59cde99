// Code page 932 (Shift-JIS) conversions and the lead-byte test, through iconv.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// True when the byte starts a two-byte character of code page 932.
bool IsDBCSLeadByte(unsigned char byte);

// Conversions; false (and an empty result) when the input is not valid in its encoding.
bool Cp932ToUtf8(std::string_view in, std::string* out);
bool Utf8ToCp932(std::string_view in, std::string* out);

// Converts what can be converted; invalid sequences are kept byte for byte.
std::string Cp932ToUtf8Lenient(std::string_view in);

// Converts what can be converted; what cannot becomes U+FFFD, so the result is always valid UTF-8
// (for text shown on a terminal, never for names of files).
std::string Cp932ToUtf8Replacing(std::string_view in);

}  // namespace plat
