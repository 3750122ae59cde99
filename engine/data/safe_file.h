// File steps of the save files that never leave a half-written file under a real name: a file is
// written whole under a temporary name and pushed to the disk before it is renamed over the old one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace save_files {

// folder + '\' + name (the folder may be empty: the name alone).
std::string JoinPath(const std::string& folder, const char* name);

// The temporary name a file is written under before it replaces `name`.
std::string TempName(const char* name);

// Creates or truncates `path`, writes all bytes and flushes them to the disk. On any failure the
// partial file is deleted and the answer is false.
bool WriteCompleteFile(const std::string& path, const void* data, size_t size);

// Renames `from` over `to` (replacing it in one step) and flushes the folder's entries.
bool ReplaceFile(const std::string& folder, const std::string& from, const std::string& to);

// WriteCompleteFile under the temporary name, then ReplaceFile over `name`. On failure the old
// file is untouched and no temporary file is left behind.
bool WriteFileSafely(const std::string& folder, const char* name, const void* data, size_t size);

enum class ReadResult { kOk, kMissing, kCannotOpen, kReadFailed, kTooLarge };
// Reads a whole file of at most `max_size` bytes.
ReadResult ReadSmallFile(const std::string& path, size_t max_size, std::string* out);

}  // namespace save_files
