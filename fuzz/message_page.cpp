// Fuzzes the scene-text markup of a message page ("$" codes, "[...]" tags, ruby): up to four lines
// and a name plate taken from the input must be read without reading outside the text, and each
// ruby must belong to one of them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/ui/message_window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Lines are separated by NUL bytes, as the script's strings end; the fifth piece is the name.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  MessageWindow window;
  size_t start = 0;
  int32_t piece = 0;
  for (; piece < 5 && start <= bytes.size(); ++piece) {
    const size_t end = std::min(bytes.find('\0', start), bytes.size());
    const std::string text = bytes.substr(start, end - start);
    if (piece < 4) {
      if (!window.SetLine(piece, text.c_str())) std::abort();
      const int32_t shown = window.line[piece].GetLength();
      if (shown < 0 || static_cast<size_t>(shown) > text.size()) std::abort();
      if (std::strlen(window.line[piece].GetString()) != static_cast<size_t>(shown)) std::abort();
      if (window.size_class[piece] < 0 || window.size_class[piece] > 2) std::abort();
      if (GetTextSizeClass(window.line[piece].GetString()) != window.size_class[piece]) std::abort();
    } else {
      window.SetNamePlate(text.c_str());
    }
    start = end + 1;
  }
  if (window.SetLine(4, "") || window.SetLine(-1, "")) std::abort();
  for (const RubyEntry& r : window.ruby) {
    if (r.line < 0 || r.line >= piece || r.line > 3) std::abort();
    if (r.position < 0 || r.base_length < 0) std::abort();
    if (r.ruby_length != r.text.GetLength()) std::abort();
  }
  window.Clear();
  if (!window.ruby.empty() || window.line[0].GetLength() != 0) std::abort();
  return 0;
}
