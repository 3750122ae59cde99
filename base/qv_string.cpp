/*
 * A reference-counted, copy-on-write byte string. Copies share one _STRING_BUFFER and raise its
 * count. Each writer either copies first through MakeUnique or builds a new buffer, then swaps it
 * in with TakeBuffer, which releases the old one. GetLength recounts with strnlen every time
 * because callers may write through GetBuffer. Scanners step by sjis::CharLength, so matches fall
 * only on character starts, and the line and token cursors carry state between the GetFirst and
 * GetNext calls.
 */
#include "base/qv_string.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "base/sjis_scan.h"

namespace {

// The text of every empty buffer. Writable only because a caller of GetBuffer on an empty string may
// store the terminator; nothing else is ever written to it and it is never freed.
char g_empty_text[1] = {0};

// One below the int32 maximum, so length + 1 still fits. That value is used as the past-the-end
// cursor in GetNextToken and GetNextLine.
constexpr int32_t kMaxLength = std::numeric_limits<int32_t>::max() - 1;

// Longer text is cut to kMaxLength bytes.
int32_t ClampLength(size_t length) {
  return static_cast<int32_t>(std::min<size_t>(length, kMaxLength));
}

}  // namespace

CQVString::_STRING_BUFFER::~_STRING_BUFFER() {
  // The shared empty text is a static array, so only heap text is deleted.
  if (text != g_empty_text) delete[] text;
}

CQVString::_STRING_BUFFER* CQVString::NewBuffer(int32_t capacity) {
  if (capacity <= 0) {
    // Empty strings share one buffer that keeps a reference of its own, so it is never freed: the
    // empty strings made and dropped every frame allocate nothing. Writers copy a shared buffer first.
    static _STRING_BUFFER* const empty = [] {
      auto* buffer = new _STRING_BUFFER;
      buffer->text = g_empty_text;
      return buffer;
    }();
    empty->references.fetch_add(1, std::memory_order_relaxed);
    return empty;
  }
  auto* buffer = new _STRING_BUFFER;
  // The extra byte is the terminator. The value-initialisation zero-fills everything, so a fresh
  // buffer holds empty text and strnlen stays inside capacity + 1.
  buffer->text = new char[static_cast<size_t>(capacity) + 1]();
  buffer->capacity = capacity;
  return buffer;
}

// The buffer gets room for the larger of count and capacity. Its length comes from strnlen, so a
// NUL inside the copied bytes shortens the text: copying all 10 capacity bytes of "ab" gives
// length 2 with capacity 10.
CQVString::_STRING_BUFFER* CQVString::NewBufferFrom(const char* bytes, int32_t count, int32_t capacity) {
  _STRING_BUFFER* buffer = NewBuffer(std::max(count, capacity));
  if (count > 0) {
    std::memcpy(buffer->text, bytes, static_cast<size_t>(count));
    buffer->text[count] = 0;
  }
  buffer->length.store(static_cast<int32_t>(strnlen(buffer->text, static_cast<size_t>(buffer->capacity))),
                       std::memory_order_relaxed);
  return buffer;
}

void CQVString::Release(_STRING_BUFFER* buffer) {
  // acq_rel makes every owner's earlier use visible to the one that deletes. Only the last release
  // frees the buffer.
  if (buffer->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete buffer;
}

// The caller must already hold a reference to `buffer`, either fresh from NewBuffer or counted up.
// This string's reference to the old buffer is dropped.
void CQVString::TakeBuffer(_STRING_BUFFER* buffer) {
  Release(buffer_);
  buffer_ = buffer;
}

CQVString::CQVString() : buffer_(NewBuffer(0)) {}

CQVString::CQVString(const char* text) {
  int32_t length = text == nullptr ? 0 : ClampLength(std::strlen(text));
  buffer_ = NewBufferFrom(text, length, length);
}

CQVString::CQVString(const CQVString& other) : buffer_(other.buffer_) {
  buffer_->references.fetch_add(1, std::memory_order_relaxed);
}

CQVString::~CQVString() {
  Release(buffer_);
}

CQVString& CQVString::operator=(const CQVString& other) {
  // Take the new reference before dropping the old one: self-assignment must not free the buffer.
  other.buffer_->references.fetch_add(1, std::memory_order_relaxed);
  TakeBuffer(other.buffer_);
  ResetCursors();
  return *this;
}

// Unlike operator=, this gives the string a buffer of its own with the other's capacity.
void CQVString::AssignCopy(const CQVString& other) {
  TakeBuffer(NewBufferFrom(other.buffer_->text, other.buffer_->capacity, other.buffer_->capacity));
  ResetCursors();
}

void CQVString::Empty() {
  TakeBuffer(NewBuffer(0));
  ResetCursors();
}

// The current text is discarded, leaving empty text with room for `size` bytes. A size of 0 or
// less gives the shared empty buffer.
bool CQVString::AllocBuffer(int32_t size) {
  TakeBuffer(NewBuffer(size));
  ResetCursors();
  return true;
}

// Always allocates, even for a sole owner, and resets the cursors. So GetBuffer on a shared
// string, and every Replace, ChangeCase and Trim, restarts line and token reading.
bool CQVString::MakeUnique() {
  TakeBuffer(NewBufferFrom(buffer_->text, buffer_->capacity, buffer_->capacity));
  ResetCursors();
  return true;
}

char* CQVString::GetBuffer() {
  // The text is copied only while shared. A caller may write up to capacity bytes and must leave a
  // terminator within capacity + 1.
  if (buffer_->references.load(std::memory_order_acquire) > 1) MakeUnique();
  return buffer_->text;
}

char CQVString::GetAt(int32_t index) const {
  // An index equal to the length answers the terminator, 0.
  if (index < 0 || index > GetLength()) return 0;
  return buffer_->text[index];
}

int32_t CQVString::GetLength() const {
  auto length = static_cast<int32_t>(strnlen(buffer_->text, static_cast<size_t>(buffer_->capacity)));
  buffer_->length.store(length, std::memory_order_relaxed);
  return length;
}

CQVString& CQVString::operator+=(const CQVString& other) {
  if (other.IsEmpty()) return *this;
  if (IsEmpty()) {
    *this = other;
    return *this;
  }
  int32_t own_length = GetLength();
  // other_length is cut so the joined text never exceeds kMaxLength.
  int32_t other_length = std::min(other.GetLength(), kMaxLength - own_length);
  // Capacities add so room left for GetBuffer writers survives: "ab" with capacity 2 plus "cd"
  // with capacity 4 gives capacity 6 and length 4. Past kMaxLength the exact length is used
  // instead. The cursors are kept.
  int64_t capacity = int64_t{buffer_->capacity} + other.buffer_->capacity;
  if (capacity > kMaxLength) capacity = int64_t{own_length} + other_length;
  _STRING_BUFFER* joined = NewBuffer(static_cast<int32_t>(capacity));
  std::memcpy(joined->text, buffer_->text, static_cast<size_t>(own_length));
  std::memcpy(joined->text + own_length, other.buffer_->text, static_cast<size_t>(other_length));
  joined->text[own_length + other_length] = 0;
  joined->length.store(own_length + other_length, std::memory_order_relaxed);
  TakeBuffer(joined);
  return *this;
}

CQVString CQVString::operator+(const CQVString& other) const {
  CQVString result(*this);
  result += other;
  return result;
}

bool CQVString::operator==(const CQVString& other) const {
  bool empty = IsEmpty();
  bool other_empty = other.IsEmpty();
  // Two empty strings are equal whatever their buffers. A shared buffer needs no byte comparison.
  if (empty || other_empty) return empty && other_empty;
  if (buffer_ == other.buffer_) return true;
  return std::strcmp(buffer_->text, other.buffer_->text) == 0;
}

bool CQVString::operator>=(const CQVString& other) const {
  // The empty string sorts before every other. Double-byte lead bytes sort after all ASCII.
  if (other.IsEmpty()) return true;
  if (IsEmpty()) return false;
  return std::strcmp(buffer_->text, other.buffer_->text) >= 0;  // strcmp compares unsigned bytes
}

bool CQVString::EqualsNoCase(const CQVString& other) const {
  // The copies share the originals' buffers until MakeLower gives each its own, so neither operand
  // changes. Only ASCII letters are folded.
  CQVString left(*this);
  CQVString right(other);
  left.MakeLower();
  right.MakeLower();
  return left == right;
}

CQVString CQVString::Left(int32_t count) const {
  if (count <= 0) return CQVString();
  if (count < GetLength()) return CQVString(NewBufferFrom(buffer_->text, count, count));
  // When count reaches the length, the buffer is shared instead of copied.
  return *this;
}

CQVString CQVString::Mid(int32_t from) const {
  int32_t length = GetLength();
  from = std::max(from, 0);
  if (from >= length) return CQVString();
  return CQVString(NewBufferFrom(buffer_->text + from, length - from, length - from));
}

CQVString CQVString::Mid(int32_t from, int32_t count) const {
  int32_t length = GetLength();
  // from is clamped into 0..length and count is cut to what remains. So "abcdef".Mid(4, 10) gives
  // "ef", and a negative count gives empty text.
  from = std::clamp(from, 0, length);
  count = std::min(count, length - from);
  if (count <= 0) return CQVString();
  return CQVString(NewBufferFrom(buffer_->text + from, count, count));
}

int32_t CQVString::Find(char character, int32_t start) const {
  int32_t length = GetLength();
  const char* text = buffer_->text;
  for (int32_t i = std::max(start, 0); i < length;) {
    int32_t n = sjis::CharLength(text + i, text + length);
    // Only one-byte characters are compared, so a second byte equal to `character` is skipped.
    if (n == 1 && text[i] == character) return i;
    i += n;
  }
  return -1;
}

int32_t CQVString::Find(const char* needle, int32_t start) const {
  if (needle == nullptr || *needle == 0) return -1;
  int32_t length = GetLength();
  size_t needle_length = std::strlen(needle);
  const char* text = buffer_->text;
  for (int32_t i = std::max(start, 0); i < length;) {
    // The scan stops once fewer bytes remain than the needle holds.
    if (static_cast<size_t>(length - i) < needle_length) break;
    if (std::memcmp(text + i, needle, needle_length) == 0) return i;
    i += sjis::CharLength(text + i, text + length);
  }
  return -1;
}

int32_t CQVString::Replace(const char* from, const char* to) {
  if (IsEmpty() || from == nullptr || *from == 0) return 0;
  if (to == nullptr) to = "";
  MakeUnique();
  const int32_t length = GetLength();
  const size_t from_length = std::strlen(from);
  const size_t to_length = std::strlen(to);
  const char* text = buffer_->text;
  std::string result;
  int32_t count = 0;
  for (int32_t p = 0; p < length;) {
    // Search resumes just past each match, so matches never overlap: replacing "aa" with "b" in
    // "aaa" gives "ba" with a count of 1. An empty `to` deletes each match.
    int32_t match = Find(from, p);
    if (match < 0) {
      result.append(text + p, static_cast<size_t>(length - p));
      break;
    }
    result.append(text + p, static_cast<size_t>(match - p));
    result.append(to, to_length);
    if (result.size() > static_cast<size_t>(kMaxLength)) return 0;  // too long to hold: leave the text as it was
    p = match + static_cast<int32_t>(from_length);
    ++count;
  }
  auto size = static_cast<int32_t>(result.size());
  TakeBuffer(NewBufferFrom(result.data(), size, size));
  ResetCursors();
  return count;
}

// Leaves line_position_ just past the first LF for GetNextLine. A CR before the LF is dropped.
// Text without an LF comes back shared, with the cursor at the end.
CQVString CQVString::GetFirstLine() {
  int32_t length = GetLength();
  if (length == 0) return CQVString();
  const char* text = buffer_->text;
  const void* lf = std::memchr(text, '\n', static_cast<size_t>(length));
  if (lf == nullptr) {
    line_position_ = length;
    return *this;
  }
  auto end = static_cast<int32_t>(static_cast<const char*>(lf) - text);
  line_position_ = end + 1;
  if (end > 0 && text[end - 1] == '\r') --end;
  return CQVString(NewBufferFrom(text, end, end));
}

CQVString CQVString::GetNextLine() {
  int32_t length = GetLength();
  // A cursor exactly at the length means the last line is used up, so it is pushed past. Thus
  // "a\n" yields "a" and then empty text. Empty text also stands for a blank line: "a\n\nb" yields
  // "a", "", "b" and then empty.
  if (line_position_ == length) ++line_position_;
  if (line_position_ > length || line_position_ < 0) return CQVString();
  const char* text = buffer_->text;
  int32_t start = line_position_;
  const void* lf = std::memchr(text + start, '\n', static_cast<size_t>(length - start));
  if (lf == nullptr) {
    line_position_ = length;
    return CQVString(NewBufferFrom(text + start, length - start, length - start));
  }
  auto end = static_cast<int32_t>(static_cast<const char*>(lf) - text);
  line_position_ = end + 1;
  if (end > start && text[end - 1] == '\r') --end;
  return CQVString(NewBufferFrom(text + start, end - start, end - start));
}

// Counts the LFs plus one: "" gives 1, "a\nb" gives 2 and "a\n" gives 2.
int32_t CQVString::GetLineCount() const {
  int32_t length = GetLength();
  const char* text = buffer_->text;
  int32_t count = 1;
  for (int32_t i = 0; i < length;) {
    if (text[i] == '\n') ++count;
    i += sjis::CharLength(text + i, text + length);
  }
  return count;
}

// The CR of a CRLF is left out of each span, and the piece after the last LF is always added. So
// "a\r\nb" gives {0,1},{3,1} and "a\n" gives {0,1},{2,0}. When max_spans is reached, later lines
// go unreported.
int32_t CQVString::GetLineSpans(int32_t max_spans, StringSpan* spans) const {
  int32_t length = GetLength();
  if (max_spans <= 0 || spans == nullptr || length == 0) return 0;
  const char* text = buffer_->text;
  int32_t filled = 0;
  int32_t line_start = 0;
  for (int32_t i = 0; i < length;) {
    if (text[i] == '\n') {
      int32_t end = i;
      if (end > line_start && text[end - 1] == '\r') --end;
      spans[filled++] = {line_start, end - line_start};
      if (filled == max_spans) return filled;
      line_start = i + 1;
      ++i;
    } else {
      i += sjis::CharLength(text + i, text + length);
    }
  }
  spans[filled++] = {line_start, length - line_start};
  return filled;
}

// Leading delimiters are skipped before the first token is read.
CQVString CQVString::GetFirstToken(const char* delimiters) {
  int32_t length = GetLength();
  const char* text = buffer_->text;
  int32_t position = 0;
  while (position < length) {
    int32_t n = sjis::CharLength(text + position, text + length);
    if (!sjis::InSet(text + position, n, delimiters)) break;
    position += n;
  }
  token_position_ = position;
  return GetNextToken(delimiters);
}

CQVString CQVString::GetNextToken(const char* delimiters) {
  int32_t length = GetLength();
  if (length == 0 || delimiters == nullptr || *delimiters == 0 || token_position_ > length || token_position_ < 0) {
    return CQVString();
  }
  const char* text = buffer_->text;
  const int32_t start = token_position_;
  int32_t end = start;
  while (end < length) {
    int32_t n = sjis::CharLength(text + end, text + length);
    if (sjis::InSet(text + end, n, delimiters)) break;
    end += n;
  }
  // Runs of delimiters are skipped whole, so empty fields are never returned. At the end the
  // cursor goes to length + 1, which makes later calls answer empty. For ",a,,b" with ",", the
  // calls give "a", then "b", then empty text.
  if (end >= length) {
    token_position_ = length + 1;
  } else {
    int32_t next = end;
    while (next < length) {
      int32_t n = sjis::CharLength(text + next, text + length);
      if (!sjis::InSet(text + next, n, delimiters)) break;
      next += n;
    }
    token_position_ = next;
  }
  if (end == start) return CQVString();
  return CQVString(NewBufferFrom(text + start, end - start, end - start));
}

// Output longer than 1023 bytes is cut. A formatting error or empty result empties the string, and
// both outcomes reset the cursors.
CQVString& CQVString::Format(const char* format, ...) {
  char formatted[1024];
  formatted[0] = 0;
  if (format != nullptr && *format != 0) {
    va_list arguments;
    va_start(arguments, format);
    if (std::vsnprintf(formatted, sizeof formatted, format, arguments) < 0) formatted[0] = 0;
    va_end(arguments);
  }
  if (formatted[0] == 0) {
    Empty();
  } else {
    *this = CQVString(formatted);
  }
  return *this;
}

void CQVString::ChangeCase(bool to_upper) {
  if (IsEmpty()) return;
  MakeUnique();
  int32_t length = GetLength();
  char* text = buffer_->text;
  for (int32_t i = 0; i < length;) {
    int32_t n = sjis::CharLength(text + i, text + length);
    // Only one-byte characters change, so a second byte in the letter range keeps its value.
    if (n == 1) {
      char c = text[i];
      if (to_upper && c >= 'a' && c <= 'z') text[i] = static_cast<char>(c - 'a' + 'A');
      if (!to_upper && c >= 'A' && c <= 'Z') text[i] = static_cast<char>(c - 'A' + 'a');
    }
    i += n;
  }
}

void CQVString::MakeLower() {
  ChangeCase(false);
}

void CQVString::MakeUpper() {
  ChangeCase(true);
}

// first and end bracket the first and last characters not in the set. Characters inside that range
// stay, so "  a b  " trimmed of " " gives "a b". Text made only of set characters becomes empty.
CQVString& CQVString::Trim(const char* characters) {
  int32_t length = GetLength();
  const char* text = buffer_->text;
  int32_t first = -1;
  int32_t end = 0;
  for (int32_t i = 0; i < length;) {
    int32_t n = sjis::CharLength(text + i, text + length);
    if (!sjis::InSet(text + i, n, characters)) {
      if (first < 0) first = i;
      end = i + n;
    }
    i += n;
  }
  if (first < 0) {
    Empty();
    return *this;
  }
  MakeUnique();
  char* own = buffer_->text;
  // Offsets found in the old buffer still hold, because MakeUnique copies the same bytes. The
  // capacity is kept.
  std::memmove(own, own + first, static_cast<size_t>(end - first));
  own[end - first] = 0;
  buffer_->length.store(end - first, std::memory_order_relaxed);
  return *this;
}
