// flock() conflicts between separate open files even inside one process, which lets a test hold
// the lock and start the application beside it.
#include "platform/system/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/system/user_folders.h"
#include "platform/system/write_failure.h"

namespace plat {

InstanceLock::~InstanceLock() {
  Release();
}

void InstanceLock::Fail(const std::string& path, Failure failure, int error_number) {
  failed_file_ = path;
  failure_ = failure;
  failure_error_ = error_number;
}

InstanceLock::Result InstanceLock::Acquire(const char* name) {
  Release();
  failed_file_.clear();
  failure_ = Failure::kNone;
  failure_error_ = 0;
  in_the_way_ = false;
  link_target_.clear();
  if (name == nullptr || *name == 0) return Result::kFailed;
  // The name becomes one file name: anything that could leave the folder is replaced.
  std::string file;
  for (const char* p = name; *p != 0; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    file += (c == '/' || c < 0x20 || (p == name && c == '.')) ? '_' : static_cast<char>(c);
  }
  std::string folder, refused;
  if (!GetRuntimeFolder(&folder, &refused)) {
    Fail(refused.empty() ? std::string() : refused + "/" + file + ".lock", Failure::kNoOwnFolder, 0);
    return Result::kFailed;
  }
  std::string path = folder + "/" + file + ".lock";
  // Never through a link: one that leads nowhere would have the file made wherever it points.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error_number = errno;
    struct stat st {};
    const bool there = ::lstat(path.c_str(), &st) == 0;
    if (there && S_ISDIR(st.st_mode)) {
      Fail(path, Failure::kFolder, error_number);
    } else if (there && S_ISLNK(st.st_mode)) {
      Fail(path, Failure::kLink, error_number);
      char target[4096];
      const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
      if (n > 0) link_target_.assign(target, static_cast<size_t>(n));
    } else {
      Fail(path, Failure::kCannotOpen, error_number);
      in_the_way_ = there;
    }
    return Result::kFailed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Result::kAlreadyHeld;
    Fail(path, Failure::kCannotLock, err);
    return Result::kFailed;
  }
  fd_ = fd;
  return Result::kAcquired;
}

void InstanceLock::Release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

namespace {

// A shared hold, waited for a moment at most: another process holds the folder exclusively only
// while it clears it. 0 when held; else the error, EWOULDBLOCK when it keeps it longer (the
// folder is then used unheld).
int TakeShared(int fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    const timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  return EWOULDBLOCK;
}

// Each kind of unheld folder is said once per run: the player of a folder on a file system
// without locks would otherwise read it at every save.
void SayOnce(std::atomic<bool>* said, const std::string& folder, const std::string& what) {
  if (said->exchange(true)) return;
  std::fprintf(stderr, "morvane: %s: %s\n", folder.c_str(), what.c_str());
}
std::atomic<bool> g_said_not_held{false};
std::atomic<bool> g_said_no_turns{false};

// A lock file of the folder, made when missing, open for writing: where flock is made of record
// locks (an NFS client) an exclusive lock needs that. One another user made, which this one may
// not write, is opened read-only and serves where the locks allow it. Never through a link, and
// not blocking on a FIFO someone put there.
int OpenLockFile(const std::string& path) {
  constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const int fd = ::open(path.c_str(), O_RDWR | kFlags, 0644);
  if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) return fd;
  return ::open(path.c_str(), O_RDONLY | kFlags, 0644);
}

std::string LockFilePath(const char* folder, const char* name) {
  std::string path = folder != nullptr ? folder : "";
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

bool IsWouldBlock(int error_number) {
  return error_number == EWOULDBLOCK || error_number == EAGAIN;
}

void SayNotHeld(const std::string& folder, int error_number) {
  SayOnce(&g_said_not_held, folder,
          IsWouldBlock(error_number)
              ? "another process of the game kept this folder to itself for more than a second; this run goes on "
                "without holding it, so a start beside it may clear its half-written files"
              : "this folder cannot be held (" + ErrorText(error_number) +
                    "); what a killed write leaves in it is not cleared, and a start beside this run may clear its "
                    "half-written files");
}

}  // namespace

FolderHold::~FolderHold() {
  Release();
}

bool FolderHold::Take(const char* folder) {
  Release();
  if (folder == nullptr || *folder == 0) return false;
  folder_ = folder;
  fd_ = OpenLockFile(LockFilePath(folder, kFolderHoldFile));
  if (fd_ < 0) {
    SayNotHeld(folder_, errno);
    return false;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  int error_number = errno;
  // A file system without locks: nothing is cleared, and nothing can tell this run is there.
  if (IsWouldBlock(error_number)) error_number = TakeShared(fd_);
  if (error_number != 0) SayNotHeld(folder_, error_number);
  return false;
}

void FolderHold::Share() {
  // Changing the lock lets go of it for a moment; a process that takes it exclusively then clears
  // the folder before this one writes anything there.
  if (fd_ < 0) return;
  if (const int error_number = TakeShared(fd_); error_number != 0) SayNotHeld(folder_, error_number);
}

void FolderHold::Release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FolderTurn::~FolderTurn() {
  Release();
}

FolderTurn::Result FolderTurn::Take(const char* folder, int wait_ms) {
  Release();
  error_ = 0;
  const std::string path = LockFilePath(folder, kFolderTurnFile);
  fd_ = OpenLockFile(path);
  if (fd_ < 0) {
    error_ = errno;
    // A folder that is not there takes no save either: its write fails and is told on its own.
    if (error_ != ENOENT) {
      SayOnce(&g_said_no_turns, path,
              "the saves of this folder are written without taking turns with other processes of the game (" +
                  ErrorText(error_) + ")");
    }
    return Result::kUnheld;
  }
  // Waits in short steps: a writer holds the turn for a few file operations.
  timespec pause{0, 1000 * 1000};
  for (int64_t waited_ns = 0;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return Result::kHeld;
    const int error_number = errno;
    if (error_number == EINTR) continue;
    if (!IsWouldBlock(error_number)) {
      error_ = error_number;
      Release();
      SayOnce(&g_said_no_turns, path,
              "the saves of this folder are written without taking turns with other processes of the game (" +
                  ErrorText(error_) + ")");
      return Result::kUnheld;
    }
    if (waited_ns >= static_cast<int64_t>(wait_ms) * 1000 * 1000) break;
    ::nanosleep(&pause, nullptr);
    waited_ns += pause.tv_nsec;
    if (pause.tv_nsec < 20 * 1000 * 1000) pause.tv_nsec *= 2;
  }
  error_ = EWOULDBLOCK;
  Release();
  return Result::kBusy;
}

void FolderTurn::Release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace plat
