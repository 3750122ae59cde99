// Files and paths as the engine sees them: names use '\' or '/' as separators and each
// component is found without regard to ASCII letter case. Paths are Shift-JIS (code page 932).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum class OpenMode {
  kOpenExisting,  // fail when the file does not exist
  kCreateAlways,  // create or truncate
  kOpenAlways,    // open, creating when missing
  kAppend,        // open always, position at the end
};

enum class SeekOrigin { kBegin = 0, kCurrent = 1, kEnd = 2 };

// An open file. Not copyable; movable. Reads are shared (other readers may open the same file).
class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Opens for reading (write = false) or reading and writing.
  bool Open(const char* path, OpenMode mode, bool write);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // Bytes read or written, or -1 on failure (also when it comes after some bytes). Short reads
  // happen only at the end of the file.
  int64_t Read(void* buffer, int64_t count);
  int64_t Write(const void* buffer, int64_t count);
  // Moves the position; false when the target would be negative or the call fails.
  bool Seek(int64_t offset, SeekOrigin origin, int64_t* new_position = nullptr);
  int64_t Tell() const;
  int64_t Size() const;
  // Pushes written data to the disk (fsync).
  bool Flush();
  // The system's error number of the last Open or Read that failed (0: none, or a refusal of a
  // file that is no regular one).
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  // Set by the read-failure test hook: reads stop with `fail_error_` at this offset.
  int64_t fail_at_ = -1;
  int fail_error_ = 0;
};

// Maps an engine path to the host path: separators become '/', relative paths start at the
// current folder (SetCurrentFolder), and every existing component is matched without regard to
// ASCII case. Components that do not exist are kept as given (so files can be created).
std::string MapPath(const char* path);

// The folder relative paths start from. Starts as the process's working folder.
void SetCurrentFolder(const char* path);
std::string GetCurrentFolder();

bool FileExists(const char* path);
bool FolderExists(const char* path);
// True for a plain file (not a folder, FIFO, device or socket).
bool IsRegularFile(const char* path);
int64_t FileSize(const char* path);               // -1 when missing
bool MoveFile(const char* from, const char* to);  // replaces an existing target
// `error_number` (optional) gets the system's error of a delete that failed (0 for a fault
// hook's).
bool DeleteFile(const char* path, int* error_number = nullptr);
// One entry of a folder: its name as the folder spells it, whether it is a plain file (a link is
// not), and when its content was last written (nanoseconds since the epoch).
struct FolderEntry {
  std::string name;
  bool regular = false;
  int64_t modified_ns = 0;
};
// The entries of a folder (an engine path), without "." and ".."; false when it cannot be read.
bool ListFolder(const char* path, std::vector<FolderEntry>* out);
// Creates one folder; its parent must exist.
enum class CreateFolderResult { kCreated, kAlreadyExists, kFailed };
CreateFolderResult CreateFolder(const char* path);
// Flushes a folder's entries to the disk (after a rename into it).
bool FlushFolder(const char* path);

enum class HostRead { kOk, kMissing, kFolder, kNotRegular, kTooLarge, kFailed };
// Why a read was refused, for a message that names the file: "it is a folder" and so on; empty
// for kOk and kMissing.
std::string HostReadReason(HostRead result, uint64_t max_size, int error_number = 0);

// Reads a whole regular file of at most `max_size` bytes (an engine path), as ReadHostFile does.
// A file that is there but cannot serve is noted for TakeReadFault.
HostRead ReadWholeFile(const char* path, uint64_t max_size, std::string* out);

// The files reads found and could not use, since they were taken, oldest first and each file once:
// one that is there but is no regular file, cannot be opened or fails part-way (File::Open for an
// existing file, File::Read, ReadWholeFile), with its host path and the reason. Each call takes
// one; false when there is none. `out` null forgets them all. At most 64 wait to be taken: the
// files found beyond them are counted, not kept, and the last fault taken says how many.
struct ReadFault {
  std::string path;
  std::string reason;
  size_t more = 0;  // further files that could not be used, not kept (on the last fault taken)
};
bool TakeReadFault(ReadFault* out);
// Notes a file a reader of its own refused (one too large for it), for TakeReadFault.
void NoteReadFault(const std::string& host_path, std::string reason);

// Host paths (UTF-8, '/' separated, taken as they stand), for the command-line tools whose
// arguments name files of this machine rather than game data.
// Reads a whole regular file of at most `max_size` bytes. A FIFO or device is refused without
// waiting on it; `size` (optional) gets the file's size when it is known, `error_number` (optional)
// the system's error of a failed open or read (0 when none is known).
HostRead ReadHostFile(const std::string& path, uint64_t max_size, std::string* out, uint64_t* size = nullptr,
                      int* error_number = nullptr);

// Gives each closed standard stream (0, 1, 2) a read-only /dev/null, so files the process opens
// later never take their numbers and writes to a closed output still fail.
void GuardStandardStreams();

}  // namespace plat

namespace plat {

// Test hook: lets a test make chosen file operations fail (to prove that no data is lost when a
// disk fills or a write is cut short). Returning true makes the operation fail. While a hook is
// set, File::Read asks it before each piece of 4096 bytes, so a read can fail part-way. A rename
// asks kMoveAway with its source (as a file that may not be moved, immutable, refuses it), then
// kMove with its target.
enum class FileOp { kOpen, kRead, kWrite, kFlush, kMove, kDelete, kCreateFolder, kMoveAway };
using FileFaultHook = bool (*)(FileOp op, const char* host_path, void* context);
void SetFileFaultHook(FileFaultHook hook, void* context);
// For the platform's own file work outside this module: true when the hook fails the operation.
bool Faulted(FileOp op, const std::string& host_path);
// True while a hook is set (asked first where building the path's text would cost).
bool FileFaultHookSet();

// Test hook: fails reading a file as a failing disk or a refused permission does. Asked when a
// File opens `host_path`; returning true with `*fail_at` >= 0 makes every read stop with
// `*error_number` once it reaches that byte offset (the bytes before it are read), with
// `*fail_at` < 0 the open itself fails with it.
using ReadFailureHook = bool (*)(const char* host_path, int64_t* fail_at, int* error_number, void* context);
void SetReadFailureHook(ReadFailureHook hook, void* context);

}  // namespace plat
