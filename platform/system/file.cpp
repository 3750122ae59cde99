// POSIX files behind the engine's Windows-style paths.
#include "platform/system/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/system/codepage.h"
#include "platform/system/write_failure.h"

namespace plat {
namespace {

// Guards g_current_folder, which SetCurrentFolder writes and GetCurrentFolder reads from any
// thread.
std::mutex g_folder_mutex;
std::string g_current_folder;  // empty: the process's working folder

// Stays null outside tests; every operation asks Faulted, which answers false while it is null.
std::atomic<FileFaultHook> g_fault_hook{nullptr};
// The error number of the last failed File write or flush (0: none since it was taken), and the
// file it was written to.
// The path lives in a fixed buffer behind a flag rather than a lock, so that a writer in a signal
// handler can note it; whoever finds the flag taken goes without the path.
std::atomic<int> g_write_failure{0};
// Taken by whoever touches g_write_failure_path; a writer that finds it taken leaves the old path,
// and a reader that finds it taken returns no path.
std::atomic_flag g_write_failure_path_busy = ATOMIC_FLAG_INIT;
char g_write_failure_path[4096];

// Copies at most 4095 bytes and ends them with a zero, so a longer path is cut rather than
// overrunning the buffer; `path` need not be zero-terminated.
void StoreWriteFailurePath(const char* path, size_t n) {
  if (g_write_failure_path_busy.test_and_set(std::memory_order_acquire)) return;
  n = std::min(n, sizeof g_write_failure_path - 1);
  if (n > 0) std::memcpy(g_write_failure_path, path, n);
  g_write_failure_path[n] = 0;
  g_write_failure_path_busy.clear(std::memory_order_release);
}

// Finds the file's path through /proc from its descriptor, so File needs to keep no name; readlink
// adds no zero, hence the explicit length. The path goes in before the number that makes a taker
// look for it.
void NoteWriteFailure(int fd, int error_number) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target);
  StoreWriteFailurePath(target, n > 0 ? static_cast<size_t>(n) : 0);
  g_write_failure.store(error_number);
}
// The piece size File::Read uses while a fault hook is set, so the hook can fail a read after some
// pieces have arrived.
constexpr int64_t kFaultHookReadPiece = 4096;

std::mutex g_read_fault_mutex;
// Faults not yet taken, oldest first, each file once. Bounded, as nothing may take them.
std::deque<ReadFault> g_read_faults;
// Caps g_read_faults; NoteReadFault counts further files in g_dropped_read_faults instead of
// keeping them.
constexpr size_t kMaxPendingReadFaults = 64;
// The files noted while the list was full (by a hash of their path, so each counts once): told with
// the last fault taken.
std::set<size_t> g_dropped_read_faults;

// The host path behind an open descriptor, for a read fault's message; empty when the link cannot
// be read.
std::string FdPath(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}
std::atomic<void*> g_fault_context{nullptr};
std::atomic<ReadFailureHook> g_read_failure_hook{nullptr};
std::atomic<void*> g_read_failure_context{nullptr};

}  // namespace

// Passes the context loaded after the hook, so a caller that picks up a new hook gets the context
// set with it or a later one.
bool Faulted(FileOp op, const std::string& path) {
  FileFaultHook hook = g_fault_hook.load();
  return hook != nullptr && hook(op, path.c_str(), g_fault_context.load());
}

bool FileFaultHookSet() {
  return g_fault_hook.load() != nullptr;
}

namespace {

// lstat, so a link whose target is gone still counts as present and is not replaced by a
// case-folded match.
bool HostExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Finds a directory entry of `dir` equal to `name` ignoring ASCII case; empty when none.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  // An empty `dir` is the root, as MapPath clears `out` to empty there.
  DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str());
  if (d == nullptr) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      // With "Save.dat" sought and both "save.dat" and "Save.dat" present, the scan keeps the last
      // folded match until it meets the exact one.
      if (found == name) break;  // an exact match wins over a folded one
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

// The context is stored before the hook, matching Faulted's order of loads.
void SetFileFaultHook(FileFaultHook hook, void* context) {
  g_fault_context.store(context);
  g_fault_hook.store(hook);
}

void SetReadFailureHook(ReadFailureHook hook, void* context) {
  g_read_failure_context.store(context);
  g_read_failure_hook.store(hook);
}

// MapPath runs before the lock is taken because it calls GetCurrentFolder, which takes the same
// lock; a relative path is therefore resolved against the previous current folder. Null or empty
// goes back to the process's working folder.
void SetCurrentFolder(const char* path) {
  std::string mapped = (path == nullptr || *path == 0) ? std::string() : MapPath(path);
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  g_current_folder = mapped;
}

std::string GetCurrentFolder() {
  {
    std::lock_guard<std::mutex> lock(g_folder_mutex);
    if (!g_current_folder.empty()) return g_current_folder;
  }
  // Falls back to "." when getcwd fails, as when the working folder is too long for the buffer.
  char buf[4096];
  if (::getcwd(buf, sizeof buf) != nullptr) return buf;
  return ".";
}

// A worked case: current folder "/game" and "data\..\SAVE.dat" give "/game/data", then ".." pops
// to "/game"; if "/game/SAVE.dat" is absent and "save.dat" is there, the result is
// "/game/save.dat".
std::string MapPath(const char* path) {
  if (path == nullptr) return {};
  std::string in = Cp932ToUtf8Lenient(path);
  for (char& c : in) {
    if (c == '\\') c = '/';
  }
  std::string out;
  size_t pos = 0;
  if (!in.empty() && in[0] == '/') {
    out = "";
    pos = 1;
  } else {
    out = GetCurrentFolder();
    // At the root, `out` is cleared so that joining gives "/x" rather than "//x".
    if (out == "/") out.clear();
  }
  // Once a component is not found, its children cannot exist either, so later components are kept
  // as given without listing folders.
  bool parent_exists = true;
  while (pos <= in.size()) {
    size_t next = in.find('/', pos);
    if (next == std::string::npos) next = in.size();
    std::string comp = in.substr(pos, next - pos);
    pos = next + 1;
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      size_t slash = out.rfind('/');
      // ".." drops the last component; at the root it leaves `out` empty and stays at the root.
      out = (slash == std::string::npos) ? std::string() : out.substr(0, slash);
      continue;
    }
    std::string candidate = out + "/" + comp;
    if (parent_exists && !HostExists(candidate)) {
      std::string match = FindNoCase(out, comp);
      if (!match.empty()) {
        candidate = out + "/" + match;
      } else {
        parent_exists = false;
      }
    }
    out = candidate;
  }
  // An empty result, from "/" or ".." at the root, is the root.
  return out.empty() ? "/" : out;
}

File::~File() {
  Close();
}

File::File(File&& other) noexcept
    : fd_(other.fd_), error_(other.error_), fail_at_(other.fail_at_), fail_error_(other.fail_error_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    error_ = other.error_;
    fail_at_ = other.fail_at_;
    fail_error_ = other.fail_error_;
    other.fd_ = -1;
  }
  return *this;
}

bool File::Open(const char* path, OpenMode mode, bool write) {
  Close();
  error_ = 0;
  fail_at_ = -1;
  if (path == nullptr || *path == 0) return false;
  std::string host = MapPath(path);
  // A hooked open fault leaves error_ at 0.
  if (Faulted(FileOp::kOpen, host)) return false;
  // A read-failure hook that answers true with a negative offset fails the open itself with its
  // error; a non-negative offset leaves fail_at_ set for Read.
  if (ReadFailureHook hook = g_read_failure_hook.load();
      hook != nullptr && hook(host.c_str(), &fail_at_, &fail_error_, g_read_failure_context.load()) && fail_at_ < 0) {
    error_ = fail_error_;
    return false;
  }
  int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  switch (mode) {
    case OpenMode::kOpenExisting:
      break;
    case OpenMode::kCreateAlways:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OpenMode::kOpenAlways:
      flags |= O_CREAT;
      break;
    case OpenMode::kAppend:
      flags |= O_CREAT | O_APPEND;
      break;
  }
  // A mode that may create or truncate the file is opened read-write even when `write` is false.
  if (!write && mode != OpenMode::kOpenExisting) flags = (flags & ~O_RDONLY) | O_RDWR;
  // An existing file is opened without blocking: opening a FIFO for reading would otherwise wait
  // for a writer forever. Only regular files are data.
  if (mode == OpenMode::kOpenExisting) flags |= O_NONBLOCK;
  int fd = ::open(host.c_str(), flags, 0644);
  if (fd < 0) {
    error_ = errno;
    // A missing file or folder is an ordinary answer, not a fault; any other failure to open an
    // existing file is noted for TakeReadFault, a folder with its own reason.
    if (mode == OpenMode::kOpenExisting && errno != ENOENT && errno != ENOTDIR) {
      NoteReadFault(
          host, (errno == EISDIR ? HostReadReason(HostRead::kFolder, 0) : "it cannot be opened: " + ErrorText(errno)));
    }
    return false;
  }
  struct stat st {};
  // An existing file must be regular; the creating modes accept anything but a folder.
  bool usable = ::fstat(fd, &st) == 0 && (mode == OpenMode::kOpenExisting ? S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode));
  if (!usable && mode == OpenMode::kOpenExisting) {
    NoteReadFault(host, HostReadReason(S_ISDIR(st.st_mode) ? HostRead::kFolder : HostRead::kNotRegular, 0));
  }
  // Clears O_NONBLOCK again so that later reads of the regular file wait for data as usual.
  if (usable && mode == OpenMode::kOpenExisting) {
    const int status = ::fcntl(fd, F_GETFL);
    usable = status != -1 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0;
  }
  if (!usable) {
    // A folder reports EISDIR; any other refusal leaves 0, as error() promises.
    error_ = S_ISDIR(st.st_mode) ? EISDIR : 0;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void File::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

int64_t File::Read(void* buffer, int64_t count) {
  if (fd_ < 0 || count < 0 || (buffer == nullptr && count > 0)) return -1;
  // Under a fault hook the read goes in pieces, each one a chance for the hook to fail it, so that
  // a test can make an error strike after some data has come.
  const bool hooked = g_fault_hook.load() != nullptr;
  if (hooked && count == 0 && Faulted(FileOp::kRead, std::string())) return -1;
  int64_t total = 0;
  auto* p = static_cast<char*>(buffer);
  // The position at entry, needed only to measure how far the read-failure hook's offset is.
  const int64_t start = fail_at_ >= 0 ? Tell() : 0;
  while (total < count) {
    int64_t want = hooked ? std::min(count - total, kFaultHookReadPiece) : count - total;
    // With fail_at_ 100, a read of 4096 from offset 0 takes 100 bytes, then `want` is 0 and the
    // read fails with fail_error_.
    if (fail_at_ >= 0) want = std::min(want, fail_at_ - (start + total));
    ssize_t n = -1;
    if (want <= 0) {
      errno = fail_error_;
    } else if (hooked && Faulted(FileOp::kRead, std::string())) {
      errno = EIO;
    } else {
      n = ::read(fd_, p + total, static_cast<size_t>(want));
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      NoteReadFault(FdPath(fd_), "it cannot be read: " + ErrorText(error_));
      // The bytes before the error are no answer: a caller would take them for the whole file.
      return -1;
    }
    // End of file: the count returned is short only here.
    if (n == 0) break;
    total += n;
  }
  return total;
}

int64_t File::Write(const void* buffer, int64_t count) {
  if (fd_ < 0 || count < 0 || (buffer == nullptr && count > 0)) return -1;
  // The hook is asked once per write, not per piece.
  if (g_fault_hook.load() != nullptr && Faulted(FileOp::kWrite, std::string())) return -1;
  int64_t total = 0;
  auto* p = static_cast<const char*>(buffer);
  while (total < count) {
    ssize_t n = ::write(fd_, p + total, static_cast<size_t>(count - total));
    if (n < 0) {
      if (errno == EINTR) continue;
      // Records the error and the file's path for TakeFileWriteFailure before failing.
      NoteWriteFailure(fd_, errno);
      return -1;
    }
    total += n;
  }
  return total;
}

bool File::Seek(int64_t offset, SeekOrigin origin, int64_t* new_position) {
  if (fd_ < 0) return false;
  // Maps SeekOrigin onto the lseek constants; any value other than kBegin or kCurrent seeks from
  // the end.
  int whence = origin == SeekOrigin::kBegin ? SEEK_SET : origin == SeekOrigin::kCurrent ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (r < 0) return false;
  if (new_position != nullptr) *new_position = r;
  return true;
}

int64_t File::Tell() const {
  if (fd_ < 0) return -1;
  // lseek's -1 on failure passes through as the answer.
  return ::lseek(fd_, 0, SEEK_CUR);
}

int64_t File::Size() const {
  if (fd_ < 0) return -1;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

bool File::Flush() {
  if (fd_ < 0) return false;
  if (g_fault_hook.load() != nullptr && Faulted(FileOp::kFlush, std::string())) return false;
  // fsync also brings back errors of earlier buffered writes, so a failed flush is recorded like a
  // failed write.
  if (::fsync(fd_) == 0) return true;
  NoteWriteFailure(fd_, errno);
  return false;
}

void NoteFileWriteFailure(int error_number, const char* path) {
  // An error number of 0 is ignored, so it cannot clear a recorded failure.
  if (error_number == 0) return;
  StoreWriteFailurePath(path, path != nullptr ? std::strlen(path) : 0);
  g_write_failure.store(error_number);
}

std::string TakeFileWriteFailure(std::string* path) {
  // The exchange clears the failure, so each one is taken once; the path is copied only when the
  // buffer is not busy, otherwise `path` stays empty.
  const int error_number = g_write_failure.exchange(0);
  if (path != nullptr) {
    path->clear();
    if (error_number != 0 && !g_write_failure_path_busy.test_and_set(std::memory_order_acquire)) {
      *path = g_write_failure_path;
      g_write_failure_path_busy.clear(std::memory_order_release);
    }
  }
  if (error_number == 0) return {};
  return ErrorText(error_number);
}

std::string ErrorText(int error_number) {
  std::string text = std::generic_category().message(error_number);
  // Lowers the first letter so the text reads inside a sentence, as in "it cannot be read: no such
  // file or directory".
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

bool FileExists(const char* path) {
  struct stat st;
  // Anything but a folder counts, FIFOs and devices included; IsRegularFile below is the narrower
  // test.
  return path != nullptr && ::stat(MapPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsRegularFile(const char* path) {
  struct stat st;
  return path != nullptr && ::stat(MapPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const char* path) {
  struct stat st;
  return path != nullptr && ::stat(MapPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ListFolder(const char* path, std::vector<FolderEntry>* out) {
  out->clear();
  if (path == nullptr) return false;
  const int fd = ::open(MapPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // On success the DIR owns `fd` and closedir closes it; on failure the descriptor is closed here.
  DIR* entries = ::fdopendir(fd);
  if (entries == nullptr) {
    ::close(fd);
    return false;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    FolderEntry e;
    e.name = entry->d_name;
    struct stat st;
    // Not following links, so an entry that is a link reports regular false; when the call fails
    // the entry keeps its defaults.
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      e.regular = S_ISREG(st.st_mode);
      // One second and five nanoseconds gives 1000000005.
      e.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    out->push_back(std::move(e));
  }
  ::closedir(entries);
  return true;
}

int64_t FileSize(const char* path) {
  struct stat st;
  if (path == nullptr || ::stat(MapPath(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return st.st_size;
}

bool MoveFile(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return false;
  std::string a = MapPath(from), b = MapPath(to);
  // A refused source sets errno to EPERM, as the system does for an immutable file; a refused
  // target leaves errno as it was.
  if (Faulted(FileOp::kMoveAway, a)) {
    errno = EPERM;
    return false;
  }
  if (Faulted(FileOp::kMove, b)) return false;
  return ::rename(a.c_str(), b.c_str()) == 0;
}

bool DeleteFile(const char* path, int* error_number) {
  if (error_number != nullptr) *error_number = 0;
  if (path == nullptr) return false;
  std::string host = MapPath(path);
  // A hooked failure leaves `*error_number` at 0.
  if (Faulted(FileOp::kDelete, host)) return false;
  if (::unlink(host.c_str()) == 0) return true;
  if (error_number != nullptr) *error_number = errno;
  return false;
}

CreateFolderResult CreateFolder(const char* path) {
  if (path == nullptr || *path == 0) return CreateFolderResult::kFailed;
  std::string host = MapPath(path);
  if (Faulted(FileOp::kCreateFolder, host)) return CreateFolderResult::kFailed;
  if (::mkdir(host.c_str(), 0755) == 0) return CreateFolderResult::kCreated;
  // An existing entry that is not a folder is a failure, not kAlreadyExists.
  if (errno == EEXIST) {
    struct stat st;
    if (::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return CreateFolderResult::kAlreadyExists;
  }
  return CreateFolderResult::kFailed;
}

bool FlushFolder(const char* path) {
  if (path == nullptr) return false;
  int fd = ::open(MapPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string HostReadReason(HostRead result, uint64_t max_size, int error_number) {
  switch (result) {
    case HostRead::kOk:
    case HostRead::kMissing:
      return {};
    case HostRead::kFolder:
      return "it is a folder";
    case HostRead::kNotRegular:
      return "it is not a regular file (a FIFO, device or socket)";
    case HostRead::kTooLarge:
      return "it is larger than " + std::to_string(max_size) + " bytes";
    case HostRead::kFailed:
      break;
  }
  // kFailed, like any value outside the named cases, ends here: the system's error text when one
  // is known.
  return error_number != 0 ? ErrorText(error_number) : std::string("it cannot be read");
}

HostRead ReadWholeFile(const char* path, uint64_t max_size, std::string* out) {
  if (out == nullptr) return HostRead::kFailed;
  out->clear();
  // An empty path is treated as a missing file and noted nowhere.
  if (path == nullptr || *path == 0) return HostRead::kMissing;
  const std::string host = MapPath(path);
  int error_number = 0;
  const HostRead result = ReadHostFile(host, max_size, out, nullptr, &error_number);
  // Only a file that is there but cannot serve is noted; a missing one is an ordinary answer.
  if (result != HostRead::kOk && result != HostRead::kMissing) {
    NoteReadFault(host, HostReadReason(result, max_size, error_number));
  }
  return result;
}

void NoteReadFault(const std::string& host_path, std::string reason) {
  std::lock_guard<std::mutex> lock(g_read_fault_mutex);
  // A file already waiting is not noted again, and its first reason stands.
  for (const ReadFault& pending : g_read_faults) {
    if (pending.path == host_path) return;
  }
  if (g_read_faults.size() >= kMaxPendingReadFaults) {
    // Files past the cap are kept only as path hashes in a set, so a file noted again is not
    // counted twice.
    g_dropped_read_faults.insert(std::hash<std::string>()(host_path));
    return;
  }
  g_read_faults.push_back({host_path, std::move(reason), 0});
}

bool TakeReadFault(ReadFault* out) {
  std::lock_guard<std::mutex> lock(g_read_fault_mutex);
  if (g_read_faults.empty()) return false;
  // A null `out` forgets the waiting faults and the dropped count together.
  if (out == nullptr) {
    g_read_faults.clear();
    g_dropped_read_faults.clear();
    return true;
  }
  *out = std::move(g_read_faults.front());
  g_read_faults.pop_front();
  // The dropped count travels with the last waiting fault, then starts again from zero.
  if (g_read_faults.empty()) {
    out->more = g_dropped_read_faults.size();
    g_dropped_read_faults.clear();
  }
  return true;
}

HostRead ReadHostFile(const std::string& path, uint64_t max_size, std::string* out, uint64_t* size, int* error_number) {
  out->clear();
  int error = 0;
  if (error_number != nullptr) *error_number = 0;
  if (Faulted(FileOp::kOpen, path)) return HostRead::kFailed;
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is cleared below before
  // reading a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return HostRead::kMissing;
    if (error_number != nullptr) *error_number = errno;
    struct stat st;
    // After a failed open, stat tells a folder or special file from a plain failure.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      return S_ISDIR(st.st_mode) ? HostRead::kFolder : HostRead::kNotRegular;
    }
    return HostRead::kFailed;
  }
  struct stat st;
  HostRead result = HostRead::kOk;
  if (::fstat(fd, &st) != 0) {
    error = errno;
    result = HostRead::kFailed;
  } else if (S_ISDIR(st.st_mode)) {
    result = HostRead::kFolder;
  } else if (!S_ISREG(st.st_mode)) {
    result = HostRead::kNotRegular;
  } else {
    // `size` gets the size even when the file is too large, so the caller can report it.
    if (size != nullptr) *size = static_cast<uint64_t>(st.st_size);
    if (static_cast<uint64_t>(st.st_size) > max_size) result = HostRead::kTooLarge;
  }
  if (result == HostRead::kOk) {
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
      error = errno;
      result = HostRead::kFailed;
    }
  }
  if (result == HostRead::kOk) {
    // The size may change under us; one byte past the limit tells a file that grew too far.
    out->resize(static_cast<size_t>(std::min<uint64_t>(max_size, static_cast<uint64_t>(st.st_size)) + 1));
    size_t got = 0;
    while (got < out->size()) {
      if (g_fault_hook.load() != nullptr && Faulted(FileOp::kRead, path)) {
        result = HostRead::kFailed;
        break;
      }
      ssize_t n = ::read(fd, out->data() + got, out->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = errno;
        result = HostRead::kFailed;
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
      // A file that grew: read on only to find whether it passed the limit.
      if (got == out->size() && got <= max_size) out->resize(std::min<uint64_t>(max_size, got * 2) + 1);
    }
    if (result == HostRead::kOk && got > max_size) result = HostRead::kTooLarge;
    if (result == HostRead::kOk) {
      out->resize(got);
    } else {
      out->clear();
    }
  }
  ::close(fd);
  // Written at the end, so a successful read leaves 0.
  if (error_number != nullptr) *error_number = error;
  return result;
}

void GuardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only a descriptor that F_GETFD reports closed (EBADF) is filled.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null = ::open("/dev/null", O_RDONLY);
    // The open takes the lowest free number, so when it lands on `fd` itself it is kept as is.
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

}  // namespace plat
