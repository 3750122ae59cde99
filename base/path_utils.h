// Path and field helpers over Shift-JIS text: joining, extensions, folder trees and separator-delimited
// fields. Paths use '\' as in the game's data; the platform layer maps them to host paths. Every helper
// that writes into a caller's buffer takes its size and fails rather than write past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/string_span.h"

// "directory\file_name" in `out`, with one backslash between (a trailing one on the directory and a
// leading one on the file name are dropped first); an empty or null directory gives the file name
// alone. Null when `out` is null or the result does not fit; `out` is then left alone.
char* PathJoin(char* out, size_t out_size, const char* directory, const char* file_name);

// The extension of the last path component including its dot (".ogg"), or the empty text. Null when
// `out` is null or too small.
char* GetFileExtension(const char* path, char* out, size_t out_size);

// Creates the folder and every missing parent; true also when it already exists.
bool CreateDirectoryTree(const char* path);

// Replaces `spans` by one span per field of `text` split at `separator` (a double-byte character never
// splits); the part after the last separator is always a field. Returns the number of fields.
int32_t SplitString(const char* text, char separator, std::vector<StringSpan>* spans);

// The bytes of `span` inside `text`, terminated, in `out`. Null when `out` is null or too small or the
// span lies outside the text.
char* CopyField(char* out, size_t out_size, const char* text, const StringSpan& span);
