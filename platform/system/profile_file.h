// The settings-file (.ini) reader with the rules of the engine's platform: section and key names
// match without regard to letter case, blanks around names and values are dropped, one pair of
// matching quotes around a value is removed, lines starting with ';' are comments, and the first
// matching key wins. The file is Shift-JIS text and is read afresh on every call; one that is no
// regular file or is larger than 256 KB counts as missing (and is noted for TakeReadFault).
#pragma once

#include <cstdint>

namespace plat {

// Copies the value (or the default when the file, section or key is missing; a null default is
// empty) into the buffer, cut to size - 1 bytes and NUL-terminated; answers the bytes copied.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* default_value, char* buffer,
                                 uint32_t size, const char* file);

// The value read as a decimal number with an optional sign, up to its first other character
// (no digits: 0); the default when the key is missing or its value is empty. 32-bit wrap-around.
uint32_t GetPrivateProfileInt(const char* section, const char* key, int default_value, const char* file);

}  // namespace plat
