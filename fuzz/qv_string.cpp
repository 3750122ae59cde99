// Fuzzes the string's scanners (lines, spans, tokens, search, trimming, case) and the field splitter
// over arbitrary bytes: none may read outside the text, and every span must lie inside it.
#include "base/qv_string.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/path_utils.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // First bytes: a delimiter set of up to two bytes and a separator; the rest is the text.
  const std::string delimiters(reinterpret_cast<const char*>(data), 2);
  const char separator = static_cast<char>(data[2]);
  const std::string bytes(reinterpret_cast<const char*>(data + 3), size - 3);
  CQVString text(bytes.c_str());
  const int32_t length = text.GetLength();
  Check(length == static_cast<int32_t>(std::strlen(bytes.c_str())));

  int32_t lines = 0;
  CQVString line = text.GetFirstLine();
  while (!text.IsEndOfLines()) {
    Check(line.GetLength() <= length);
    Check(++lines <= length + 1);
    line = text.GetNextLine();
  }
  Check(text.GetLineCount() >= 1 && text.GetLineCount() <= length + 1);

  StringSpan spans[16];
  int32_t filled = text.GetLineSpans(16, spans);
  Check(filled >= 0 && filled <= 16);
  for (int32_t i = 0; i < filled; ++i) {
    Check(spans[i].offset >= 0 && spans[i].length >= 0 && spans[i].offset + spans[i].length <= length);
  }

  int32_t tokens = 0;
  for (CQVString token = text.GetFirstToken(delimiters.c_str()); !token.IsEmpty();
       token = text.GetNextToken(delimiters.c_str())) {
    Check(++tokens <= length);
  }

  std::vector<StringSpan> fields;
  int32_t count = SplitString(bytes.c_str(), separator, &fields);
  Check(count == static_cast<int32_t>(fields.size()) && count >= 1);
  char field[64];
  for (const StringSpan& f : fields) {
    Check(f.offset >= 0 && f.length >= 0 && f.offset + f.length <= length);
    char* copied = CopyField(field, sizeof field, bytes.c_str(), f);
    Check((copied != nullptr) == (f.length < static_cast<int32_t>(sizeof field)));
  }

  Check(text.Find(separator) < length);
  Check(text.Find(delimiters.c_str(), 1) < length);
  CQVString changed(text);
  changed.Replace(delimiters.c_str(), "xyz");
  changed.MakeUpper();
  changed.Trim(delimiters.c_str());
  Check(changed.GetLength() <= length * 3);  // each replaced byte becomes at most three
  Check(text.GetLength() == length);         // the original never changes through a copy
  char extension[32];
  GetFileExtension(bytes.c_str(), extension, sizeof extension);
  char joined[260];
  PathJoin(joined, sizeof joined, bytes.c_str(), delimiters.c_str());
  return 0;
}
