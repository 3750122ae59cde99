// File steps of the save files that never leave a half-written file under a real name: a file is
// written whole under a temporary name and pushed to the disk before it is renamed over the old one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system/atomic_file.h"
#include "platform/system/instance_lock.h"

namespace save_files {

// A writer's turn in the save folder, held while it lives: every write of a save file, read and
// rotation included, runs inside one, so that two processes of the game writing in one folder take
// turns. Another writer's turn is waited for up to kTurnWaitMs.
inline constexpr int kTurnWaitMs = 5000;
class FolderTurn {
 public:
  // False when another process kept the folder for the whole wait; `reason` (optional) then tells
  // it in the boxes' language. A folder that cannot be locked is written without a turn (said once
  // on standard error).
  bool Take(const std::string& folder, std::string* reason = nullptr);

 private:
  plat::FolderTurn turn_;
};
// Test hook: how long a turn is waited for (negative: kTurnWaitMs again).
void SetTurnWaitForTest(int milliseconds);

// folder + '\' + name (the folder may be empty: the name alone).
std::string JoinPath(const std::string& folder, const char* name);

// Renames `from` over `to` (replacing it in one step) and flushes the folder's entries.
bool ReplaceFile(const std::string& folder, const std::string& from, const std::string& to);

// Starts writing `data` as the new content of the engine path `path` through the atomic writer;
// the caller commits it (or drops it, leaving the old file as it was).
bool BeginSafeWrite(plat::AtomicFileWriter* writer, const std::string& path, const void* data, size_t size);

// Writes `name` in `folder` whole through the atomic writer. On failure the old file is untouched,
// no temporary file is left behind and `reason` (optional) tells why (WriterFailureReason).
bool WriteFileSafely(const std::string& folder, const char* name, const void* data, size_t size,
                     std::string* reason = nullptr);

enum class ReadResult { kOk, kMissing, kCannotOpen, kReadFailed, kTooLarge };
// Reads a whole file of at most `max_size` bytes; `error_number` (optional) gets the system's
// error of a failed open or read.
ReadResult ReadSmallFile(const std::string& path, size_t max_size, std::string* out, int* error_number = nullptr);

// Whether `path` is a symbolic link that leads to nothing (its target not there, as in a folder not
// mounted yet, or a loop of links): the player's file out of reach, not a missing one. `reason`
// (optional) gets why, in the boxes' language, naming where the link points.
bool IsLinkToNothing(const std::string& path, std::string* reason = nullptr);

// Why `path` could not be read or written, in the boxes' language: a link to nothing as such, else
// the system's text for `error_number`, else what stands there in place of a file.
std::string FailureReason(const std::string& path, int error_number);
// Why a writer of `path` failed or refused it.
std::string WriterFailureReason(const plat::AtomicFileWriter& writer, const std::string& path);
// A box's `message` followed by the file it concerns (as the system names it) and `reason`.
std::string FailureBoxText(const char* message, const std::string& path, const std::string& reason);

}  // namespace save_files
