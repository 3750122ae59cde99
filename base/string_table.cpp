/*
 * Parse splits the text into lines, splits each line at its first '=', and Set stores the pair,
 * replacing any earlier value for that key.
 */
#include "base/string_table.h"

#include <cstring>

void CStringTable::Parse(const CQVString& text) {
  const CQVString copy(text);
  const char* bytes = copy.GetString();
  const int32_t length = copy.GetLength();
  int32_t start = 0;
  while (start < length) {
    int32_t end = start;
    while (end < length && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    // Only the first '=' of the line is searched for, so "a=b=c" gives key "a" and value "b=c".
    const void* equals = std::memchr(bytes + start, '=', static_cast<size_t>(end - start));
    if (equals != nullptr) {
      auto split = static_cast<int32_t>(static_cast<const char*>(equals) - bytes);
      Set(copy.Mid(start, split - start), copy.Mid(split + 1, end - split - 1));
    }
    // After CR LF, the empty record between the two has no '=' and is skipped.
    start = end + 1;
  }
}

void CStringTable::Set(const CQVString& key, const CQVString& value) {
  entries_[key] = value;
}

const char* CStringTable::Get(const CQVString& key) const {
  auto found = entries_.find(key);
  return found != entries_.end() ? found->second.GetString() : empty_.GetString();
}
