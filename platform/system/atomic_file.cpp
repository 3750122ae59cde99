// Only system calls that are safe in a signal handler are used on the writing path (open, read,
// write, fsync, rename, unlink, stat, readlink); names are built in the writer's own buffers.
#include "platform/system/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/system/file.h"
#include "platform/system/write_failure.h"

namespace plat {
namespace {

// Upper bound on links followed in ResolveLinks. A cycle such as a -> b -> a stops after 40 hops
// with ELOOP.
constexpr int kMaxLinks = 40;
// Begin tries up to this many temporary names, and only while creation fails with EEXIST or EINTR.
// After the last try it fails with EEXIST.
constexpr int kNameTries = 64;
// The temporary adds a dot, a dot and 16 digits to the target's name; a longer base is cut.
constexpr size_t kMaxTempBase = 200;
// Sixteen hex digits hold all 64 random bits at 4 bits per digit. IsWriterTemporary depends on
// this exact count to recognise a temporary name.
constexpr size_t kTempDigits = 16;

// Begin counts every call here, including calls that then fail or refuse. A relaxed atomic is
// enough because only the running total is read.
std::atomic<uint64_t> g_writes_begun{0};

// FileFaultHookSet is checked first, so Faulted is consulted only when a fault hook is installed.
bool HookFails(FileOp op, const char* path) {
  return FileFaultHookSet() && Faulted(op, path);
}

// Files this process read: a list that only grows, pushed without a lock so a signal handler can
// walk it.
struct InputNode {
  dev_t device;
  ino_t inode;
  InputNode* next;
};
// Head of the read-files list. Nodes are never removed or freed, so a walker holding a node
// pointer never reaches freed memory.
std::atomic<InputNode*> g_inputs{nullptr};

// Files match by device and inode, so the same file reached through another name or a link still
// counts as read.
bool IsInput(const struct stat& st) {
  for (InputNode* n = g_inputs.load(std::memory_order_acquire); n != nullptr; n = n->next) {
    if (n->device == st.st_dev && n->inode == st.st_ino) return true;
  }
  return false;
}

// Writes a_length bytes of a, then all of b including its terminator. memmove is used because
// ResolveLinks passes the same buffer as out and a. The capacity includes the terminator: a 3-byte
// a and a 2-byte b need 6. On false, out is left untouched.
bool Copy(char* out, size_t capacity, const char* a, size_t a_length, const char* b) {
  const size_t b_length = std::strlen(b);
  if (a_length + b_length + 1 > capacity) return false;
  std::memmove(out, a, a_length);
  std::memcpy(out + a_length, b, b_length + 1);
  return true;
}

// Returns the length up to and including the last slash: "d/f" gives 2, "/f" gives 1, and "f"
// gives 0.
size_t FolderLength(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? 0 : static_cast<size_t>(slash - path) + 1;
}

// Follows `path`'s links to the file they end at. A link that leads nowhere is kept itself (the
// writer replaces it rather than creating a file wherever it points). False for a loop of links.
bool ResolveLinks(const char* path, char* out, size_t capacity) {
  char current[AtomicFileWriter::kPathCapacity];
  char link[AtomicFileWriter::kPathCapacity];
  if (!Copy(current, sizeof current, path, std::strlen(path), "")) return false;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st;
    if (::lstat(current, &st) != 0 || !S_ISLNK(st.st_mode)) {
      // A second lstat decides which path to return. If current exists (a file, or any other
      // non-link), current is returned. If the first name itself is missing, path and current are
      // the same. If a followed link leads to nothing, the original path is returned, so the
      // rename replaces that first link instead of creating the missing file.
      const bool ends_at_file = ::lstat(current, &st) == 0 || hop == 0;
      return Copy(out, capacity, ends_at_file ? current : path, std::strlen(ends_at_file ? current : path), "");
    }
    // readlink does not add a terminator. Reading at most one byte less than the buffer leaves
    // room for the 0 written next. An empty or failed read ends resolution.
    const ssize_t n = ::readlink(current, link, sizeof link - 1);
    if (n <= 0) return false;
    link[n] = 0;
    // A relative link target is resolved against the link's own folder: current "d/x" with target
    // "y" becomes "d/y". An absolute target replaces the whole path.
    const size_t keep = link[0] == '/' ? 0 : FolderLength(current);
    if (!Copy(current, sizeof current, current, keep, link)) return false;
  }
  // ELOOP is set here so Begin reports it as the failure.
  errno = ELOOP;
  return false;
}

// Scrambles all 64 bits, so close inputs (successive counter values, nearby times) give unrelated
// outputs.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A name nobody can foresee: another process cannot plant anything there ahead of the writer (and
// the exclusive create would refuse it if it did).
void TempName(const char* target, char* out, size_t capacity) {
  // The salt is the output buffer's address, which differs between writer objects that are live at
  // the same time.
  uint64_t bits = UnforeseeableBits(reinterpret_cast<uintptr_t>(out));
  const size_t folder = FolderLength(target);
  size_t base = std::strlen(target) - folder;
  // The base is cut at 200 characters, so the name part of a temporary is at most 200 + 2 dots +
  // 16 digits = 218 characters.
  if (base > kMaxTempBase) base = kMaxTempBase;
  size_t at = 0;
  // put stops storing once only the terminator's byte is left, so output that is too long is cut
  // short rather than written past the buffer.
  auto put = [&](char c) {
    if (at + 1 < capacity) out[at++] = c;
  };
  for (size_t i = 0; i < folder; ++i) put(target[i]);
  put('.');
  for (size_t i = 0; i < base; ++i) put(target[folder + i]);
  put('.');
  static constexpr char kDigits[] = "0123456789abcdef";
  // The lowest nibble comes first. Sixteen digits consume all 64 bits of the value.
  for (size_t i = 0; i < kTempDigits; ++i, bits >>= 4) put(kDigits[bits & 15]);
  out[at] = 0;
}

}  // namespace

// Mixes monotonic time, the process id, a process-wide counter and the salt. The counter makes two
// calls within the same clock tick still differ.
uint64_t UnforeseeableBits(uint64_t salt) {
  static std::atomic<uint64_t> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return Mix(static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
             (static_cast<uint64_t>(::getpid()) << 44) ^ Mix(counter.fetch_add(1)) ^ salt);
}

// Syncs the folder so that a rename or unlink done inside it is on disk. A bare file name uses "."
// as its folder. Errors are ignored.
void FlushFolderOf(const char* path) {
  char folder[AtomicFileWriter::kPathCapacity];
  const size_t length = FolderLength(path);
  if (length == 0) {
    Copy(folder, sizeof folder, ".", 1, "");
  } else if (!Copy(folder, sizeof folder, path, length, "")) {
    return;
  }
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// stat follows links. A missing target returns kNone, so a new file may be created there.
WriteRefusal CheckWriteTarget(const char* host_path, bool refuse_inputs) {
  struct stat st;
  if (::stat(host_path, &st) != 0) return WriteRefusal::kNone;  // missing, or a link to nothing
  if (S_ISDIR(st.st_mode)) return WriteRefusal::kFolder;
  if (!S_ISREG(st.st_mode)) return WriteRefusal::kNotRegular;
  if (refuse_inputs && IsInput(st)) return WriteRefusal::kInput;
  return WriteRefusal::kNone;
}

// A file already in the list is skipped. On failure, compare_exchange_weak reloads node->next with
// the current head, so the loop retries until the node is pushed on top.
void NoteInputFile(const char* host_path) {
  struct stat st;
  if (host_path == nullptr || ::stat(host_path, &st) != 0) return;
  if (IsInput(st)) return;
  auto* node = new InputNode{st.st_dev, st.st_ino, g_inputs.load()};
  while (!g_inputs.compare_exchange_weak(node->next, node, std::memory_order_release)) {
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  Abandon();
}

// Error 0 is used for hook-injected faults. Fail records and reports the error, then removes the
// temporary. It always returns false so callers can return its result directly.
bool AtomicFileWriter::Fail(int error_number) {
  failure_ = error_number;
  NoteFileWriteFailure(error_number, target_[0] != 0 ? target_ : nullptr);
  Abandon();
  return false;
}

// A refusal is recorded apart from failure_ and is not reported as a write failure.
bool AtomicFileWriter::Refuse(WriteRefusal why) {
  refusal_ = why;
  Abandon();
  return false;
}

uint64_t WritesBegun() {
  return g_writes_begun.load(std::memory_order_relaxed);
}

bool AtomicFileWriter::Begin(const char* target, bool refuse_inputs) {
  // Any earlier unfinished temporary is removed and all results are reset, so one writer can be
  // reused for several files.
  Abandon();
  g_writes_begun.fetch_add(1, std::memory_order_relaxed);
  refuse_inputs_ = refuse_inputs;
  failure_ = 0;
  refusal_ = WriteRefusal::kNone;
  target_[0] = 0;
  if (target == nullptr || *target == 0) return Fail(ENOENT);
  // Requires the target's length plus 50 to stay below kPathCapacity. The temporary adds at most
  // 18 characters, so its name always fits without being cut.
  if (std::strlen(target) + kMaxTempBase / 4 >= kPathCapacity) return Refuse(WriteRefusal::kTooLong);
  if (!ResolveLinks(target, target_, sizeof target_)) return Fail(errno != 0 ? errno : ENAMETOOLONG);
  // The file the links lead to needs room for its temporary's name too.
  if (std::strlen(target_) + kMaxTempBase / 4 >= kPathCapacity) return Refuse(WriteRefusal::kTooLong);
  if (const WriteRefusal why = CheckWriteTarget(target_, refuse_inputs_); why != WriteRefusal::kNone)
    return Refuse(why);
  struct stat old;
  // Checked before the temporary exists, so the existing file's permission bits can be copied to
  // the new one.
  const bool replaces = ::stat(target_, &old) == 0;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    TempName(target_, temp_, sizeof temp_);
    if (HookFails(FileOp::kOpen, temp_)) {
      temp_[0] = 0;
      return Fail(0);
    }
    // Never through a link, never onto anything already there.
    fd_ = ::open(temp_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    const int error_number = errno;
    temp_[0] = 0;
    // EEXIST tries a fresh name and EINTR retries. Any other error ends Begin.
    if (error_number != EEXIST && error_number != EINTR) return Fail(error_number);
  }
  if (fd_ < 0) return Fail(EEXIST);
  // The new file keeps the permissions the player gave the old one.
  if (replaces) ::fchmod(fd_, old.st_mode & 0777);
  return true;
}

bool AtomicFileWriter::CopyExisting(uint64_t max_size) {
  if (fd_ < 0) return false;
  // Not blocking: a FIFO put in its place since Begin must not hold the writer.
  const int in = ::open(target_, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  // A missing target counts as success with nothing copied.
  if (in < 0) return errno == ENOENT ? true : Fail(errno);
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return Refuse(WriteRefusal::kNotRegular);
  }
  char buffer[4096];
  uint64_t copied = 0;
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error_number = errno;
      ::close(in);
      return Fail(error_number);
    }
    if (n == 0) break;
    copied += static_cast<uint64_t>(n);
    // The size is checked after each 4096-byte read. Example: with max_size 10000, a 10001-byte
    // file is refused on its third read, once copied reaches 10001.
    if (copied > max_size) {
      ::close(in);
      return Refuse(WriteRefusal::kTooLarge);
    }
    if (!Write(buffer, static_cast<size_t>(n))) {
      ::close(in);
      // Write has already called Fail, so the error is already recorded.
      return false;
    }
  }
  ::close(in);
  return true;
}

bool AtomicFileWriter::Write(const void* data, size_t size) {
  if (fd_ < 0) return false;
  // The fault hook is consulted once per Write call, not once per system write.
  if (HookFails(FileOp::kWrite, temp_)) return Fail(0);
  const auto* p = static_cast<const char*>(data);
  // Loops over partial writes until every byte is written.
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFileWriter::Finish() {
  if (fd_ < 0) return false;
  if (HookFails(FileOp::kFlush, temp_)) return Fail(0);
  // fsync runs before close, so the data is on disk before Commit renames the file over the
  // target.
  if (::fsync(fd_) != 0) return Fail(errno);
  const int fd = fd_;
  // fd_ is cleared before close, so Abandon never closes the descriptor a second time even when
  // close fails.
  fd_ = -1;
  if (::close(fd) != 0) return Fail(errno);
  return true;
}

bool AtomicFileWriter::Commit() {
  if (fd_ >= 0 && !Finish()) return false;
  if (temp_[0] == 0) return false;  // never begun, or already failed
  // The target is checked again because it may have changed since Begin.
  if (const WriteRefusal why = CheckWriteTarget(target_, refuse_inputs_); why != WriteRefusal::kNone)
    return Refuse(why);
  if (HookFails(FileOp::kMove, target_)) return Fail(0);
  // rename replaces the target in one step. temp_ is cleared only after it succeeds, so a failure
  // here still lets Abandon unlink the temporary.
  if (::rename(temp_, target_) != 0) return Fail(errno);
  temp_[0] = 0;
  FlushFolderOf(target_);
  return true;
}

// Safe to call repeatedly: both fields are reset after use.
void AtomicFileWriter::Abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (temp_[0] != 0) {
    ::unlink(temp_);
    temp_[0] = 0;
  }
}

bool IsWriterTemporary(std::string_view name, std::string_view* target) {
  // The shortest match is 19 characters: a dot, a one-character base, a dot and 16 digits.
  // Example: ".save.dat.0123456789abcdef" gives the base "save.dat". Only lowercase hex digits
  // match, as TempName writes them.
  if (name.size() < kTempDigits + 3 || name.front() != '.') return false;
  const size_t dot = name.size() - kTempDigits - 1;
  if (name[dot] != '.') return false;
  for (size_t i = dot + 1; i < name.size(); ++i) {
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return false;
  }
  const std::string_view base = name.substr(1, dot - 1);
  if (base.empty() || base.size() > kMaxTempBase || base.find('/') != std::string_view::npos) return false;
  if (target != nullptr) *target = base;
  return true;
}

bool IsWriterTemporaryOf(std::string_view name, std::string_view target_name) {
  std::string_view base;
  // The target name is cut to 200 characters, as TempName cuts it, so the temporaries of long
  // names still match.
  return IsWriterTemporary(name, &base) && base == target_name.substr(0, kMaxTempBase);
}

// Removes matching temporaries that are regular files, checked without following links. The wanted
// callback decides by base name. The return value is the number removed, and 0 when the folder
// cannot be opened.
size_t RemoveStaleTemporaries(const char* folder, const std::function<bool(std::string_view target)>& wanted) {
  if (!wanted) return 0;
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  DIR* entries = ::fdopendir(fd);
  if (entries == nullptr) {
    ::close(fd);
    return 0;
  }
  size_t removed = 0;
  while (const dirent* entry = ::readdir(entries)) {
    std::string_view base;
    if (!IsWriterTemporary(entry->d_name, &base) || !wanted(base)) continue;
    struct stat st;
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(fd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(entries);
  // Appending "/." makes FolderLength keep "folder/": "saves" becomes "saves/.", and FlushFolderOf
  // opens "saves/".
  if (removed > 0) FlushFolderOf((std::string(folder) + "/.").c_str());
  return removed;
}

// A one-shot write: Begin, Write, Commit. The failure and refusal outputs are filled even on
// success, where they read 0 and kNone.
bool WriteFileAtomically(const char* host_path, const void* data, size_t size, int* failure, WriteRefusal* refusal) {
  AtomicFileWriter writer;
  const bool ok = writer.Begin(host_path) && writer.Write(data, size) && writer.Commit();
  if (failure != nullptr) *failure = writer.failure();
  if (refusal != nullptr) *refusal = writer.refusal();
  return ok;
}

}  // namespace plat
