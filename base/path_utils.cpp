/*
 * Shift-JIS aware path and field helpers. Each scan steps with sjis::CharLength, so a second byte
 * equal to '\', '/', ':', '.' or a separator is never mistaken for that ASCII character. Results
 * are first built in a std::string and then handed to CopyOut. CopyOut does the size check and
 * allows the output buffer to overlap the inputs.
 */
#include "base/path_utils.h"

#include <cstring>
#include <limits>
#include <string>

#include "base/sjis_scan.h"
#include "platform/system/file.h"

namespace {

// A separator must be a whole one-byte character; `length` is that character's byte count.
bool IsSeparator(const char* p, int32_t length) {
  return length == 1 && (*p == '\\' || *p == '/');
}

// Whether the last character (not merely the last byte: 0x5C is also a second byte) is a backslash.
bool EndsWithBackslash(const char* text) {
  bool last_is_backslash = false;
  for (const char* p = text; *p != 0;) {
    int32_t n = sjis::CharLength(p);
    last_is_backslash = n == 1 && *p == '\\';
    p += n;
  }
  return last_is_backslash;
}

// Offset of the last folder separator ('\' or '/'), or -1.
ptrdiff_t LastSeparator(const char* path) {
  ptrdiff_t last = -1;
  for (const char* p = path; *p != 0;) {
    int32_t n = sjis::CharLength(p);
    if (IsSeparator(p, n)) last = p - path;
    p += n;
  }
  return last;
}

// Room is needed for the terminator too: a 5-byte text needs out_size of at least 6. On refusal
// `out` is not touched.
char* CopyOut(char* out, size_t out_size, const std::string& text) {
  if (out == nullptr || text.size() >= out_size) return nullptr;
  std::memmove(out, text.data(), text.size());  // the text may have been built from `out` itself
  out[text.size()] = 0;
  return out;
}

}  // namespace

char* PathJoin(char* out, size_t out_size, const char* directory, const char* file_name) {
  if (out == nullptr) return nullptr;
  if (directory == nullptr) directory = "";
  if (file_name == nullptr) file_name = "";
  // With no directory, the file name is copied as given, keeping any leading backslash.
  if (*directory == 0) return CopyOut(out, out_size, file_name);
  std::string joined(directory);
  if (EndsWithBackslash(directory)) joined.pop_back();
  // Only one backslash is dropped from each side, so "data\" plus "\bg.fpk" gives "data\bg.fpk".
  if (*file_name == '\\') ++file_name;
  joined += '\\';
  joined += file_name;
  return CopyOut(out, out_size, joined);
}

// A separator or ':' cancels any dot seen before it, so only a dot in the last component counts.
// For example, "a.b\c" gives empty text, "x.tar.gz" gives ".gz" and "name." gives ".".
char* GetFileExtension(const char* path, char* out, size_t out_size) {
  if (out == nullptr) return nullptr;
  if (path == nullptr) path = "";
  const char* extension = nullptr;
  const char* p = path;
  while (*p != 0) {
    int32_t n = sjis::CharLength(p);
    if (IsSeparator(p, n) || (n == 1 && *p == ':')) {
      extension = nullptr;
    } else if (n == 1 && *p == '.') {
      extension = p;
    }
    p += n;
  }
  return CopyOut(out, out_size, extension != nullptr ? std::string(extension, p) : std::string());
}

// The folder itself is tried first. Only on failure are the parents built recursively, followed by
// one more try.
bool CreateDirectoryTree(const char* path) {
  if (path == nullptr || *path == 0) return false;
  if (plat::CreateFolder(path) != plat::CreateFolderResult::kFailed) return true;
  ptrdiff_t separator = LastSeparator(path);
  // No separator (-1) or a separator at the very start (0) leaves no parent to create, which ends
  // the recursion. For "a\b\c", "a\b" is tried next and then "a".
  if (separator <= 0) return false;
  std::string parent(path, static_cast<size_t>(separator));
  if (!CreateDirectoryTree(parent.c_str())) return false;
  return plat::CreateFolder(path) != plat::CreateFolderResult::kFailed;
}

int32_t SplitString(const char* text, char separator, std::vector<StringSpan>* spans) {
  if (spans == nullptr) return 0;
  spans->clear();
  if (text == nullptr) return 0;
  size_t length = std::strlen(text);
  // Offsets are stored as int32_t, so longer text is refused with no fields.
  if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  int32_t field_start = 0;
  for (int32_t i = 0; text[i] != 0;) {
    int32_t n = sjis::CharLength(text + i);
    if (n == 1 && text[i] == separator) {
      spans->push_back({field_start, i - field_start});
      field_start = i + 1;
    }
    i += n;
  }
  // Text that is empty or ends with the separator still yields a final, possibly empty field. For
  // example, "a,,b" split at ',' gives {0,1}, {2,0} and {3,1}.
  spans->push_back({field_start, static_cast<int32_t>(length) - field_start});
  return static_cast<int32_t>(spans->size());
}

char* CopyField(char* out, size_t out_size, const char* text, const StringSpan& span) {
  if (out == nullptr || text == nullptr || span.offset < 0 || span.length < 0) return nullptr;
  size_t end = static_cast<size_t>(span.offset) + static_cast<size_t>(span.length);
  // strnlen finds a terminator before the span's end when the span reaches past the text. The span
  // length must also leave room for the terminator in `out`.
  if (static_cast<size_t>(span.length) >= out_size || strnlen(text, end) < end) return nullptr;
  std::memmove(out, text + span.offset, static_cast<size_t>(span.length));
  out[span.length] = 0;
  return out;
}
