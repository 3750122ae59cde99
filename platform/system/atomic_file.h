// The one writer of every file the game and its tools write: the new content goes under a unique
// temporary name in the target's folder (created exclusively, never through a link), is pushed to
// the disk and renamed over the target only by Commit, so the old file stays whole until then.
// It keeps its paths in fixed buffers and allocates nothing, so the crash report can use it from
// inside a signal handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace plat {

// Why a target was refused before anything was written.
enum class WriteRefusal {
  kNone,
  kFolder,      // the target is a folder
  kNotRegular,  // a FIFO, device or socket (or a link to one)
  kInput,       // the same file (device and inode) as a file noted with NoteInputFile
  kTooLong,     // the path does not fit the writer's buffers
  kTooLarge,    // CopyExisting: the old content is larger than allowed
};

class AtomicFileWriter {
 public:
  static constexpr size_t kPathCapacity = 4096;

  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // `target` is a host path. A symbolic link to a regular file is written through (the file it
  // names is replaced); a link that leads nowhere is replaced itself. A target that exists and is
  // no regular file, or (with `refuse_inputs`) that is a noted input, is refused (refusal() tells
  // why).
  bool Begin(const char* target, bool refuse_inputs = false);
  // Copies the target's present content (at most `max_size` bytes) into the temporary, for a
  // writer that adds to a file; nothing when there is no target yet.
  bool CopyExisting(uint64_t max_size);
  bool Write(const void* data, size_t size);
  // Pushes the temporary to the disk and closes it, keeping it for Commit: a caller that writes
  // many files before replacing any holds no descriptor for each.
  bool Finish();
  // Flushes (unless Finish did), checks the target once more (something may have taken its name since Begin) and
  // renames the temporary over it. On any failure the temporary is removed and the target is
  // left as it was.
  bool Commit();
  // Drops the temporary; the target stays as it was.
  void Abandon();

  bool active() const { return fd_ >= 0; }
  // The system's error number of the step that failed (EFBIG past the file-size limit, ENOSPC on
  // a full disk, EACCES in a read-only folder); 0 for a refusal or a test hook's failure.
  int failure() const { return failure_; }
  WriteRefusal refusal() const { return refusal_; }
  // The file that is replaced (the end of the links the target named).
  const char* target() const { return target_; }
  // The temporary's path while there is one (empty before Begin and after Commit or Abandon).
  const char* temporary() const { return temp_; }

 private:
  bool Fail(int error_number);
  bool Refuse(WriteRefusal why);

  int fd_ = -1;
  int failure_ = 0;
  bool refuse_inputs_ = false;
  WriteRefusal refusal_ = WriteRefusal::kNone;
  char target_[kPathCapacity] = {};
  char temp_[kPathCapacity] = {};
};

// How many writes any writer of this process has begun (Begin called), for the game's own account
// of what it did after a request to end. Safe from any thread.
uint64_t WritesBegun();

// What an existing file at `host_path` would make a writer do (kNone: writable or absent).
WriteRefusal CheckWriteTarget(const char* host_path, bool refuse_inputs);

// Notes a file this process has read, so that no writer that refuses inputs replaces it (by
// device and inode, whatever the names). Safe from any thread.
void NoteInputFile(const char* host_path);

// True when `name` (a file name without folder) has the form of the writer's temporaries: a dot,
// the target's name (its first 200 bytes), a dot and 16 hexadecimal digits. `target` (optional)
// gets the target's name as it stands there.
bool IsWriterTemporary(std::string_view name, std::string_view* target = nullptr);

// True when `name` is exactly the name the writer gives a temporary of the target `target_name`
// (a file name without folder): a dot, the target's name (its first 200 bytes), a dot and 16
// hexadecimal digits.
bool IsWriterTemporaryOf(std::string_view name, std::string_view target_name);

// Removes from `folder` the temporaries a killed writer left: regular files named as
// IsWriterTemporary says whose target name `wanted` accepts, never through a link, the folder
// itself included. The caller names its own files: the form alone is no proof, any file may have
// it. Answers how many were removed.
size_t RemoveStaleTemporaries(const char* folder, const std::function<bool(std::string_view target)>& wanted);

// 64 bits no other process can foresee (time, process, a count of calls and `salt`, mixed): for
// names made beside a file that must not be planted ahead of their maker.
uint64_t UnforeseeableBits(uint64_t salt = 0);

// Pushes the folder that holds `path` to the disk, so the renames and removals made in it last.
void FlushFolderOf(const char* path);

// Writes `size` bytes as the whole new content of `host_path`; errors as the writer's.
bool WriteFileAtomically(const char* host_path, const void* data, size_t size, int* failure = nullptr,
                         WriteRefusal* refusal = nullptr);

}  // namespace plat
