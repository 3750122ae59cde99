/*
 * Creates non-regular files for reader and writer tests, gathers the names of table rows whose
 * setup failed, and runs a test body as an unprivileged user. MakeOddFile returns the system
 * call's result and leaves errno as the failing call set it. When no reason is given,
 * TableRows::Made reads that errno, so it must be called straight after the setup. END_TABLE_ROWS
 * then turns ran() and skipped() into a failure or a skip.
 */
#include "tests/support/odd_files.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace testing_support {

const char* OddFileName(OddFile kind) {
  switch (kind) {
    case OddFile::kFifo:
      return "FIFO";
    case OddFile::kCharacterDevice:
      return "character device";
    case OddFile::kLinkToZero:
      return "link to /dev/zero";
    case OddFile::kLinkToFifo:
      return "link to a FIFO";
    case OddFile::kSocket:
      return "socket";
    case OddFile::kFolder:
      return "folder";
    case OddFile::kHugeFile:
      return "huge file";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

bool MakeOddFile(OddFile kind, const std::string& path) {
  switch (kind) {
    case OddFile::kFifo:
      return ::mkfifo(path.c_str(), 0644) == 0;
    case OddFile::kCharacterDevice:
      return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
    case OddFile::kLinkToZero:
      return ::symlink("/dev/zero", path.c_str()) == 0;
    case OddFile::kLinkToFifo:
      // If the FIFO cannot be made, no link is attempted.
      return MakeOddFile(OddFile::kFifo, path + ".fifo") && ::symlink((path + ".fifo").c_str(), path.c_str()) == 0;
    case OddFile::kSocket: {
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      // sun_path needs room for the closing null, which the zeroed address supplies after the
      // copy.
      if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
      }
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0) return false;
      path.copy(address.sun_path, path.size());
      const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      // errno is kept across close so the caller sees bind's error.
      const int error = errno;
      ::close(fd);
      errno = error;
      return ok;
    }
    case OddFile::kFolder:
      return ::mkdir(path.c_str(), 0755) == 0;
    case OddFile::kHugeFile: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) return false;
      // 4 << 30 is 4294967296 bytes, set by length alone without writing any data.
      const bool ok = ::ftruncate(fd, off_t{4} << 30) == 0;
      const int error = errno;
      ::close(fd);
      errno = error;
      return ok;
    }
  }
  errno = EINVAL;
  return false;
}

bool TableRows::Made(const std::string& row, bool made, const char* why) {
  if (made) {
    ++ran_;
  } else {
    // Reasons are joined with "; ", as in "a (Permission denied); b (Operation not permitted)".
    skipped_ += (skipped_.empty() ? "" : "; ") + row + " (" + (why != nullptr ? why : std::strerror(errno)) + ")";
  }
  return made;
}

bool RunUnprivileged(const std::function<void()>& body, std::string* why) {
  if (::geteuid() != 0) {
    body();
    return true;
  }
  // Flushed before fork so the child does not write the parent's buffered output a second time.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    *why = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    // nobody and nogroup; the supplementary groups go first, while that is still allowed.
    constexpr uid_t kNobody = 65534;
    // Supplementary groups are dropped first, because they cannot be changed once the user is no
    // longer root. Exit code 125 tells the parent that the switch failed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(125);
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit skips the child's exit handlers; the exit code carries whether any expectation failed
    // in the child.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      *why = std::string("waitpid: ") + std::strerror(errno);
      return false;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 125) {
    *why = "this process cannot become the user nobody";
    return false;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the part run as nobody failed (its messages above)";
  return true;
}

}  // namespace testing_support
