// A line or field inside a text, as byte offset and byte length.
#pragma once

#include <cstdint>

struct StringSpan {
  int32_t offset;
  int32_t length;
};
