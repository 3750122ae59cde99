// flock() conflicts between separate open files even inside one process, which lets a test hold
// the lock and start the application beside it.
#include "platform/system/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/system/user_folders.h"

namespace plat {

InstanceLock::~InstanceLock() {
  Release();
}

InstanceLock::Result InstanceLock::Acquire(const char* name) {
  Release();
  if (name == nullptr || *name == 0) return Result::kFailed;
  // The name becomes one file name: anything that could leave the folder is replaced.
  std::string file;
  for (const char* p = name; *p != 0; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    file += (c == '/' || c < 0x20 || (p == name && c == '.')) ? '_' : static_cast<char>(c);
  }
  std::string path = GetRuntimeFolder() + "/" + file + ".lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Result::kFailed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? Result::kAlreadyHeld : Result::kFailed;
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

}  // namespace plat
