// Preloaded (LD_PRELOAD) into the game or a tool by the file tests. It sees every open, rename and
// unlink the program makes through the C library and, as its environment asks:
//   MORVANE_FILE_LOG=FILE     appends a line for each: "r PATH", "w PATH", "rename FROM TO",
//                             "unlink PATH" (absolute paths), and "read PATH BYTES" when a file
//                             named by MORVANE_FAULT_PATH is closed or the program ends;
//   MORVANE_FAULT_PATH=PATH   the file whose reads are counted, whose stats ("stat PATH") and
//                             opens as a folder ("d PATH": an open with O_DIRECTORY, opendir) are
//                             logged too, and, with MORVANE_FAULT, spoiled:
//   MORVANE_FAULT=eio:N       reads of it fail with EIO once N bytes have come (over all opens);
//   MORVANE_FAULT=eacces      opening it fails with EACCES, as for a file without read permission;
//   MORVANE_KILL_UNDER=DIR    counts the write-related calls on files in DIR (an open for writing,
//   MORVANE_KILL_AT=N         write, fsync, rename, unlink, close of a file open for writing) and
//                             ends the program with SIGKILL just before the Nth; at the end of the
//                             program "calls N" is logged;
//   MORVANE_FSYNC_DELAY_MS=N  every fsync and fdatasync of a file in DIR or of DIR itself takes
//   MORVANE_SLOW_FOLDER=DIR   N ms more, as on a slow disk.
//   MORVANE_FLOCK_NEEDS_WRITE=1 an exclusive flock on a descriptor not open for writing fails
//                             with EBADF, as where flock is made of record locks (an NFS client).
// Written in C without the sanitizers: it also loads into the shell that starts a tool.
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

enum { kMaxFds = 4096, kFaulted = 1, kWriting = 2, kWatched = 4, kSlow = 8 };

static int g_log = -1;
static const char* g_fault_path;
static long long g_eio_after = -1;
static int g_eacces;
static int g_flock_needs_write;
static const char* g_kill_under;
static size_t g_kill_under_length;
static long long g_kill_at;
static long long g_calls;
static long long g_fault_bytes;
static long long g_fsync_delay_ms;
static const char* g_slow_folder;
static size_t g_slow_folder_length;
static unsigned char g_fd_flags[kMaxFds];
static long long g_fd_read[kMaxFds];

static void Log(const char* a, const char* b, const char* c) {
  if (g_log < 0) return;
  char line[3 * PATH_MAX + 16];
  int n = snprintf(line, sizeof line, "%s %s%s%s\n", a, b, c != NULL ? " " : "", c != NULL ? c : "");
  if (n <= 0) return;
  if ((size_t)n >= sizeof line) n = sizeof line - 1;
  syscall(SYS_write, g_log, line, (size_t)n);
}

static void LogFaultBytes(const char* what, long long count) {
  if (g_fault_path == NULL) return;
  char bytes[32];
  snprintf(bytes, sizeof bytes, "%lld", count);
  Log(what, g_fault_path, bytes);
}

__attribute__((constructor)) static void Start(void) {
  const char* log = getenv("MORVANE_FILE_LOG");
  if (log != NULL && *log != 0) g_log = (int)syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  g_fault_path = getenv("MORVANE_FAULT_PATH");
  if (g_fault_path != NULL && *g_fault_path == 0) g_fault_path = NULL;
  const char* fault = getenv("MORVANE_FAULT");
  if (fault != NULL && strncmp(fault, "eio:", 4) == 0) g_eio_after = atoll(fault + 4);
  if (fault != NULL && strcmp(fault, "eacces") == 0) g_eacces = 1;
  g_kill_under = getenv("MORVANE_KILL_UNDER");
  if (g_kill_under != NULL) g_kill_under_length = strlen(g_kill_under);
  const char* at = getenv("MORVANE_KILL_AT");
  if (at != NULL) g_kill_at = atoll(at);
  const char* delay = getenv("MORVANE_FSYNC_DELAY_MS");
  if (delay != NULL) g_fsync_delay_ms = atoll(delay);
  g_slow_folder = getenv("MORVANE_SLOW_FOLDER");
  if (g_slow_folder != NULL) g_slow_folder_length = strlen(g_slow_folder);
  const char* needs_write = getenv("MORVANE_FLOCK_NEEDS_WRITE");
  g_flock_needs_write = needs_write != NULL && strcmp(needs_write, "1") == 0;
}

// A slow disk's flush: the time passes in the kernel, the thread waits on no processor.
static void SlowFlush(int fd) {
  if (g_fsync_delay_ms <= 0 || fd < 0 || fd >= kMaxFds || (g_fd_flags[fd] & kSlow) == 0) return;
  struct timespec left = {(time_t)(g_fsync_delay_ms / 1000), (long)(g_fsync_delay_ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

__attribute__((destructor)) static void End(void) {
  LogFaultBytes("total", g_fault_bytes);
  if (g_kill_under != NULL) {
    char calls[32];
    snprintf(calls, sizeof calls, "%lld", g_calls);
    Log("calls", calls, NULL);
  }
}

// The absolute form of `path` (taken relative to `dirfd`), without resolving links.
static void Absolute(int dirfd, const char* path, char* out, size_t capacity) {
  if (path[0] == '/') {
    snprintf(out, capacity, "%s", path);
    return;
  }
  char base[PATH_MAX] = "";
  if (dirfd == AT_FDCWD) {
    if (getcwd(base, sizeof base) == NULL) base[0] = 0;
  } else {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    const ssize_t n = readlink(link, base, sizeof base - 1);
    base[n > 0 ? n : 0] = 0;
  }
  snprintf(out, capacity, "%s/%s", base, path);
}

static int IsFaultPath(const char* absolute) {
  return g_fault_path != NULL && strcmp(absolute, g_fault_path) == 0;
}

// The slow folder itself ("DIR", "DIR/", "DIR/.") or a file in it.
static int OnSlowFolder(const char* absolute) {
  return g_slow_folder != NULL && strncmp(absolute, g_slow_folder, g_slow_folder_length) == 0 &&
         (absolute[g_slow_folder_length] == 0 || absolute[g_slow_folder_length] == '/');
}

static int UnderKillFolder(const char* absolute) {
  return g_kill_under != NULL && strncmp(absolute, g_kill_under, g_kill_under_length) == 0 &&
         absolute[g_kill_under_length] == '/';
}

// One more write-related call; the one asked for is never made.
static void CountCall(void) {
  if (++g_calls == g_kill_at) raise(SIGKILL);
}

static int (*RealOpenat(void))(int, const char*, int, ...) {
  static int (*real)(int, const char*, int, ...);
  if (real == NULL) real = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
  return real;
}

static int OpenAt(int dirfd, const char* path, int flags, mode_t mode) {
  if (path == NULL) return RealOpenat()(dirfd, path, flags, mode);
  char absolute[PATH_MAX];
  Absolute(dirfd, path, absolute, sizeof absolute);
  const int writing = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
  const int directory = (flags & O_DIRECTORY) != 0;
  const int fault = IsFaultPath(absolute);
  if (!directory) Log(writing ? "w" : "r", absolute, NULL);
  if (directory && fault) Log("d", absolute, NULL);
  if (fault && g_eacces) {
    errno = EACCES;
    return -1;
  }
  if (writing && UnderKillFolder(absolute)) CountCall();
  const int fd = RealOpenat()(dirfd, path, flags, mode);
  if (fd >= 0 && fd < kMaxFds) {
    g_fd_flags[fd] = (unsigned char)((fault ? kWatched | (g_eio_after >= 0 ? kFaulted : 0) : 0) |
                                     (writing && UnderKillFolder(absolute) ? kWriting : 0) |
                                     (OnSlowFolder(absolute) ? kSlow : 0));
    g_fd_read[fd] = 0;
  }
  return fd;
}

#define MODE_ARG(flags)                                        \
  mode_t mode = 0;                                             \
  if (((flags) & O_CREAT) != 0 || ((flags) & O_TMPFILE) == O_TMPFILE) { \
    va_list args;                                              \
    va_start(args, flags);                                     \
    mode = va_arg(args, mode_t);                               \
    va_end(args);                                              \
  }

int open(const char* path, int flags, ...) {
  MODE_ARG(flags);
  return OpenAt(AT_FDCWD, path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  MODE_ARG(flags);
  return OpenAt(AT_FDCWD, path, flags, mode);
}
int openat(int dirfd, const char* path, int flags, ...) {
  MODE_ARG(flags);
  return OpenAt(dirfd, path, flags, mode);
}
int openat64(int dirfd, const char* path, int flags, ...) {
  MODE_ARG(flags);
  return OpenAt(dirfd, path, flags, mode);
}
int __open_2(const char* path, int flags) {
  return OpenAt(AT_FDCWD, path, flags, 0);
}
int __open64_2(const char* path, int flags) {
  return OpenAt(AT_FDCWD, path, flags, 0);
}
int __openat_2(int dirfd, const char* path, int flags) {
  return OpenAt(dirfd, path, flags, 0);
}
int __openat64_2(int dirfd, const char* path, int flags) {
  return OpenAt(dirfd, path, flags, 0);
}
int creat(const char* path, mode_t mode) {
  return OpenAt(AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}
int creat64(const char* path, mode_t mode) {
  return OpenAt(AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

// fopen's own open is inside the C library, out of reach: it is made here through open.
static FILE* OpenStream(const char* path, const char* how) {
  if (path == NULL || how == NULL) {
    errno = EINVAL;
    return NULL;
  }
  int flags = strchr(how, '+') != NULL ? O_RDWR : how[0] == 'r' ? O_RDONLY : O_WRONLY;
  if (how[0] == 'w') flags |= O_CREAT | O_TRUNC;
  if (how[0] == 'a') flags |= O_CREAT | O_APPEND;
  if (strchr(how, 'e') != NULL) flags |= O_CLOEXEC;
  if (strchr(how, 'x') != NULL) flags |= O_EXCL;
  const int fd = OpenAt(AT_FDCWD, path, flags, 0666);
  if (fd < 0) return NULL;
  FILE* f = fdopen(fd, how);
  if (f == NULL) {
    const int error_number = errno;
    close(fd);
    errno = error_number;
  }
  return f;
}

FILE* fopen(const char* path, const char* how) {
  return OpenStream(path, how);
}
FILE* fopen64(const char* path, const char* how) {
  return OpenStream(path, how);
}

static void Forget(int fd) {
  if (fd < 0 || fd >= kMaxFds) return;
  if ((g_fd_flags[fd] & kWatched) != 0) LogFaultBytes("read", g_fd_read[fd]);
  g_fd_flags[fd] = 0;
}

int close(int fd) {
  static int (*real)(int);
  if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "close");
  if (fd >= 0 && fd < kMaxFds && (g_fd_flags[fd] & kWriting) != 0) CountCall();
  Forget(fd);
  return real(fd);
}

// Before a read of a watched descriptor: false (errno EIO) when the fault is due; else the count
// is cut so the fault strikes exactly after its number of bytes.
static int MayRead(int fd, size_t* count) {
  if ((g_fd_flags[fd] & kFaulted) == 0) return 1;
  const long long left = g_eio_after - g_fault_bytes;
  if (left <= 0) {
    errno = EIO;
    return 0;
  }
  if ((long long)*count > left) *count = (size_t)left;
  return 1;
}

static ssize_t Counted(int fd, ssize_t n) {
  if (n > 0) {
    g_fd_read[fd] += n;
    g_fault_bytes += n;
  }
  return n;
}

static int Watched(int fd) {
  return fd >= 0 && fd < kMaxFds && (g_fd_flags[fd] & kWatched) != 0;
}

ssize_t read(int fd, void* buffer, size_t count) {
  static ssize_t (*real)(int, void*, size_t);
  if (real == NULL) real = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
  if (!Watched(fd)) return real(fd, buffer, count);
  return MayRead(fd, &count) ? Counted(fd, real(fd, buffer, count)) : -1;
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static ssize_t (*real)(int, void*, size_t, off_t);
  if (real == NULL) real = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, "pread");
  if (!Watched(fd)) return real(fd, buffer, count, offset);
  return MayRead(fd, &count) ? Counted(fd, real(fd, buffer, count, offset)) : -1;
}

ssize_t write(int fd, const void* buffer, size_t count) {
  static ssize_t (*real)(int, const void*, size_t);
  if (real == NULL) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (fd >= 0 && fd < kMaxFds && (g_fd_flags[fd] & kWriting) != 0) CountCall();
  return real(fd, buffer, count);
}

int fsync(int fd) {
  static int (*real)(int);
  if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  if (fd >= 0 && fd < kMaxFds && (g_fd_flags[fd] & kWriting) != 0) CountCall();
  SlowFlush(fd);
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int);
  if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  if (fd >= 0 && fd < kMaxFds && (g_fd_flags[fd] & kWriting) != 0) CountCall();
  SlowFlush(fd);
  return real(fd);
}

static void NoteRename(int from_dir, const char* from, int to_dir, const char* to) {
  if (from == NULL || to == NULL) return;
  char a[PATH_MAX], b[PATH_MAX];
  Absolute(from_dir, from, a, sizeof a);
  Absolute(to_dir, to, b, sizeof b);
  Log("rename", a, b);
  if (UnderKillFolder(a) || UnderKillFolder(b)) CountCall();
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (real == NULL) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  NoteRename(AT_FDCWD, from, AT_FDCWD, to);
  return real(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static int (*real)(int, const char*, int, const char*);
  if (real == NULL) real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
  NoteRename(from_dir, from, to_dir, to);
  return real(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  static int (*real)(int, const char*, int, const char*, unsigned int);
  if (real == NULL) real = (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
  NoteRename(from_dir, from, to_dir, to);
  return real(from_dir, from, to_dir, to, flags);
}

static void NoteUnlink(int dir, const char* path) {
  if (path == NULL) return;
  char absolute[PATH_MAX];
  Absolute(dir, path, absolute, sizeof absolute);
  Log("unlink", absolute, NULL);
  if (UnderKillFolder(absolute)) CountCall();
}

int unlink(const char* path) {
  static int (*real)(const char*);
  if (real == NULL) real = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
  NoteUnlink(AT_FDCWD, path);
  return real(path);
}

int unlinkat(int dir, const char* path, int flags) {
  static int (*real)(int, const char*, int);
  if (real == NULL) real = (int (*)(int, const char*, int))dlsym(RTLD_NEXT, "unlinkat");
  if ((flags & AT_REMOVEDIR) == 0) NoteUnlink(dir, path);
  return real(dir, path, flags);
}

// A look at the watched file that opens nothing (a stat, an open as a folder): a program that
// meets a folder or a FIFO in a file's place often stops there, and the row must know it came.
static void NoteLook(const char* what, int dirfd, const char* path) {
  if (g_fault_path == NULL || g_log < 0 || path == NULL || path[0] == 0) return;
  char absolute[PATH_MAX];
  Absolute(dirfd, path, absolute, sizeof absolute);
  if (IsFaultPath(absolute)) Log(what, absolute, NULL);
}

#define REAL(name, ret, args)  \
  static ret(*real) args;      \
  if (real == NULL) real = (ret(*) args)dlsym(RTLD_NEXT, name)

int stat(const char* path, struct stat* out) {
  REAL("stat", int, (const char*, struct stat*));
  NoteLook("stat", AT_FDCWD, path);
  return real(path, out);
}
int stat64(const char* path, struct stat64* out) {
  REAL("stat64", int, (const char*, struct stat64*));
  NoteLook("stat", AT_FDCWD, path);
  return real(path, out);
}
int lstat(const char* path, struct stat* out) {
  REAL("lstat", int, (const char*, struct stat*));
  NoteLook("stat", AT_FDCWD, path);
  return real(path, out);
}
int lstat64(const char* path, struct stat64* out) {
  REAL("lstat64", int, (const char*, struct stat64*));
  NoteLook("stat", AT_FDCWD, path);
  return real(path, out);
}
int fstatat(int dirfd, const char* path, struct stat* out, int flags) {
  REAL("fstatat", int, (int, const char*, struct stat*, int));
  NoteLook("stat", dirfd, path);
  return real(dirfd, path, out, flags);
}
int fstatat64(int dirfd, const char* path, struct stat64* out, int flags) {
  REAL("fstatat64", int, (int, const char*, struct stat64*, int));
  NoteLook("stat", dirfd, path);
  return real(dirfd, path, out, flags);
}
int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* out) {
  REAL("statx", int, (int, const char*, int, unsigned int, struct statx*));
  NoteLook("stat", dirfd, path);
  return real(dirfd, path, flags, mask, out);
}
// The entry points of C libraries before 2.33, which programs built against them still call.
int __xstat(int version, const char* path, struct stat* out) {
  REAL("__xstat", int, (int, const char*, struct stat*));
  NoteLook("stat", AT_FDCWD, path);
  return real(version, path, out);
}
int __xstat64(int version, const char* path, struct stat64* out) {
  REAL("__xstat64", int, (int, const char*, struct stat64*));
  NoteLook("stat", AT_FDCWD, path);
  return real(version, path, out);
}
int __lxstat(int version, const char* path, struct stat* out) {
  REAL("__lxstat", int, (int, const char*, struct stat*));
  NoteLook("stat", AT_FDCWD, path);
  return real(version, path, out);
}
int __lxstat64(int version, const char* path, struct stat64* out) {
  REAL("__lxstat64", int, (int, const char*, struct stat64*));
  NoteLook("stat", AT_FDCWD, path);
  return real(version, path, out);
}
int __fxstatat(int version, int dirfd, const char* path, struct stat* out, int flags) {
  REAL("__fxstatat", int, (int, int, const char*, struct stat*, int));
  NoteLook("stat", dirfd, path);
  return real(version, dirfd, path, out, flags);
}
int __fxstatat64(int version, int dirfd, const char* path, struct stat64* out, int flags) {
  REAL("__fxstatat64", int, (int, int, const char*, struct stat64*, int));
  NoteLook("stat", dirfd, path);
  return real(version, dirfd, path, out, flags);
}
int flock(int fd, int operation) {
  REAL("flock", int, (int, int));
  if (g_flock_needs_write && (operation & LOCK_EX) != 0) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
      errno = EBADF;
      return -1;
    }
  }
  return real(fd, operation);
}

// opendir opens inside the C library, out of reach of open above.
DIR* opendir(const char* path) {
  REAL("opendir", DIR*, (const char*));
  NoteLook("d", AT_FDCWD, path);
  return real(path);
}
