// flock() conflicts between separate open files even inside one process, which lets a test hold
// the lock and start the application beside it.
#include "platform/system/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/system/user_folders.h"
#include "platform/system/write_failure.h"

namespace plat {

InstanceLock::~InstanceLock() {
  Release();
}

namespace {

// Why the lock's file could not be opened (the open's error number given): what is in its place
// when that is the cause.
std::string OpenFailure(const std::string& path, int error_number) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
      if (n > 0) {
        target[n] = 0;
        return std::string("it is a link to ") + target + ", which cannot be opened: " + ErrorText(error_number);
      }
    }
  }
  return "it cannot be opened: " + ErrorText(error_number);
}

}  // namespace

InstanceLock::Result InstanceLock::Acquire(const char* name) {
  Release();
  failed_file_.clear();
  failure_reason_.clear();
  if (name == nullptr || *name == 0) return Result::kFailed;
  // The name becomes one file name: anything that could leave the folder is replaced.
  std::string file;
  for (const char* p = name; *p != 0; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    file += (c == '/' || c < 0x20 || (p == name && c == '.')) ? '_' : static_cast<char>(c);
  }
  std::string path = GetRuntimeFolder() + "/" + file + ".lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    failed_file_ = path;
    failure_reason_ = OpenFailure(path, errno);
    return Result::kFailed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Result::kAlreadyHeld;
    failed_file_ = path;
    failure_reason_ = "it cannot be locked: " + ErrorText(err);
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
// while it clears it. One that keeps it longer is not waited for (the folder is then used unheld).
void TakeShared(int fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR)) return;
    const timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

FolderHold::~FolderHold() {
  Release();
}

bool FolderHold::Take(const char* folder) {
  Release();
  if (folder == nullptr || *folder == 0) return false;
  fd_ = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return false;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  TakeShared(fd_);
  return false;
}

void FolderHold::Share() {
  // Changing the lock lets go of it for a moment; a process that takes it exclusively then clears
  // the folder before this one writes anything there.
  if (fd_ >= 0) TakeShared(fd_);
}

void FolderHold::Release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace plat
