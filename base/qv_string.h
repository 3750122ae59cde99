// CQVString: the engine's reference-counted, copy-on-write string of Shift-JIS bytes, with its own
// token and line cursors. Every character scan treats a code-page-932 double-byte character as one.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/string_span.h"

class CQVString {
 public:
  // The shared buffer record. Copies of a string share one; it is written only while unshared.
  struct _STRING_BUFFER {
    virtual ~_STRING_BUFFER();
    char* text = nullptr;  // capacity + 1 bytes, or the shared empty text when capacity is 0
    int32_t capacity = 0;
    // Refreshed by GetLength from the text; atomic because copies on two threads may refresh it.
    std::atomic<int32_t> length{0};
    std::atomic<int32_t> references{1};
  };

  CQVString();
  CQVString(const char* text);  // implicit: texts convert to strings freely
  CQVString(const CQVString& other);
  virtual ~CQVString();
  CQVString& operator=(const CQVString& other);

  void AssignCopy(const CQVString& other);
  void Empty();
  // A private buffer with room for `size` bytes holding the empty text, for writing through GetBuffer.
  bool AllocBuffer(int32_t size);
  bool MakeUnique();
  // Writable text (capacity bytes plus the terminator); detaches a shared buffer first.
  char* GetBuffer();
  const char* GetString() const { return buffer_->text; }
  char GetAt(int32_t index) const;
  int32_t GetLength() const;
  bool IsEmpty() const { return GetLength() == 0; }

  CQVString& operator+=(const CQVString& other);
  CQVString operator+(const CQVString& other) const;

  // Byte-wise (unsigned) comparisons; the empty string sorts before every other text.
  bool operator==(const CQVString& other) const;
  bool operator>=(const CQVString& other) const;
  bool operator<(const CQVString& other) const { return !(*this >= other); }
  bool EqualsNoCase(const CQVString& other) const;

  CQVString Left(int32_t count) const;
  CQVString Mid(int32_t from) const;
  CQVString Mid(int32_t from, int32_t count) const;

  // Byte offset of the first match at or after `start`, or -1.
  int32_t Find(char character, int32_t start = 0) const;
  int32_t Find(const char* text, int32_t start = 0) const;
  // Replaces every occurrence left to right; returns how many were replaced.
  int32_t Replace(const char* from, const char* to);

  // Line walking: line = GetFirstLine(); while (!IsEndOfLines()) { ...; line = GetNextLine(); }
  CQVString GetFirstLine();
  CQVString GetNextLine();
  bool IsEndOfLines() const { return line_position_ > GetLength(); }
  int32_t GetLineCount() const;
  int32_t GetLineSpans(int32_t max_spans, StringSpan* spans) const;

  // Tokens separated by runs of the characters in `delimiters`; an empty token ends the walk.
  CQVString GetFirstToken(const char* delimiters);
  CQVString GetNextToken(const char* delimiters);

  // printf-style, cut to 1023 bytes.
  CQVString& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void MakeLower();
  void MakeUpper();
  CQVString& Trim(const char* characters);

  // Reads a member of an archive (an empty or null archive name reads the member as a plain file).
  bool LoadFromFile(const char* member_name, const char* archive_name);

 private:
  explicit CQVString(_STRING_BUFFER* buffer) : buffer_(buffer) {}
  static _STRING_BUFFER* NewBuffer(int32_t capacity);
  static _STRING_BUFFER* NewBufferFrom(const char* bytes, int32_t count, int32_t capacity);
  static void Release(_STRING_BUFFER* buffer);
  void TakeBuffer(_STRING_BUFFER* buffer);
  void ResetCursors() { token_position_ = line_position_ = 0; }
  void ChangeCase(bool to_upper);

  _STRING_BUFFER* buffer_;
  int32_t token_position_ = 0;
  int32_t line_position_ = 0;
};
