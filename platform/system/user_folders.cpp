// XDG folders. Relative values of the XDG variables are invalid by the XDG rules and ignored.
#include "platform/system/user_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/system/file.h"
#include "platform/system/write_failure.h"

namespace plat {
namespace {

bool AbsoluteEnv(const char* name, std::string* out) {
  const char* v = std::getenv(name);
  if (v == nullptr || v[0] != '/') return false;
  *out = v;
  return true;
}

bool Home(std::string* out) {
  return AbsoluteEnv("HOME", out);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents".
bool ReadUserDirsEntry(const std::string& file, const std::string& key, std::string* out) {
  // A few hundred bytes as the desktop writes it; a FIFO, device or huge file in its place is
  // passed over (and named) rather than waited on or read without end.
  constexpr uint64_t kMaxUserDirsSize = 64 << 10;
  std::string text;
  const HostRead read = ReadHostFile(file, kMaxUserDirsSize, &text);
  if (read != HostRead::kOk) {
    if (read != HostRead::kMissing) {
      std::fprintf(stderr, "%s passed over: %s\n", file.c_str(), HostReadReason(read, kMaxUserDirsSize).c_str());
    }
    return false;
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    if (line.compare(start, key.size() + 1, key + "=") != 0) continue;
    std::string value = line.substr(start + key.size() + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) {
      std::string home;
      if (!Home(&home)) return false;
      value = home + value.substr(5);
    }
    if (value.empty() || value[0] != '/') return false;
    *out = value;
    return true;
  }
  return false;
}

// A folder (not a link to one) that this user owns and nobody else may enter.
bool IsOwnPrivateFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The folders a user's cache may still lack are made for this user alone, as the XDG rules ask.
bool MakePrivateFolderTree(const std::string& path) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    if (::mkdir(path.substr(0, pos).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return IsFolder(path);
}

}  // namespace

bool GetAppDataFolder(std::string* out) {
  if (AbsoluteEnv("XDG_DATA_HOME", out)) return true;
  std::string home;
  if (!Home(&home)) return false;
  *out = home + "/.local/share";
  return true;
}

bool GetUserConfigFolder(std::string* out) {
  if (AbsoluteEnv("XDG_CONFIG_HOME", out)) return true;
  std::string home;
  if (!Home(&home)) return false;
  *out = home + "/.config";
  return true;
}

bool GetDocumentsFolder(std::string* out) {
  std::string config;
  if (GetUserConfigFolder(&config) && ReadUserDirsEntry(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR", out)) {
    return true;
  }
  std::string home;
  if (!Home(&home)) return false;
  *out = home + "/Documents";
  return true;
}

std::string GetSystemConfigFolder() {
  std::string folder;
  if (AbsoluteEnv("MORVANE_SYSTEM_CONFIG", &folder)) return folder;
  return "/etc";
}

bool GetRuntimeFolder(std::string* out, std::string* refused) {
  if (refused != nullptr) refused->clear();
  std::string folder;
  // The session's runtime folder is the user's to choose, but one that another user owns or may
  // write in (a shared temporary folder given as XDG_RUNTIME_DIR) lets them plant the lock first.
  if (AbsoluteEnv("XDG_RUNTIME_DIR", &folder)) {
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      if (st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
        *out = folder;
        return true;
      }
      std::fprintf(stderr, "morvane: XDG_RUNTIME_DIR %s passed over: another user owns it or may write in it\n",
                   folder.c_str());
    }
  }
  // Anyone may make a name in the temporary folder: what stands at ours serves only when it is a
  // folder of this user's alone, as the runtime folder would be.
  const char* tmp = std::getenv("TMPDIR");
  folder = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/morvane-" + std::to_string(::getuid());
  const int made = ::mkdir(folder.c_str(), 0700) == 0 ? 0 : errno;
  if (IsOwnPrivateFolder(folder)) {
    *out = folder;
    return true;
  }
  std::fprintf(stderr, "morvane: %s passed over: %s\n", folder.c_str(),
               made != 0 && made != EEXIST ? ("it cannot be made: " + ErrorText(made)).c_str()
                                           : "it is not a folder of this user's alone");
  if (refused != nullptr) *refused = folder;
  std::string cache;
  if (!AbsoluteEnv("XDG_CACHE_HOME", &cache)) {
    if (!Home(&cache)) return false;
    cache += "/.cache";
  }
  folder = cache + "/morvane";
  if (!MakePrivateFolderTree(folder) || !IsOwnPrivateFolder(folder)) {
    std::fprintf(stderr, "morvane: %s passed over: it is not a folder of this user's alone\n", folder.c_str());
    return false;
  }
  *out = folder;
  return true;
}

bool CreateFolderTree(const std::string& host_path) {
  if (host_path.empty()) return false;
  for (size_t pos = 1; pos <= host_path.size(); ++pos) {
    if (pos != host_path.size() && host_path[pos] != '/') continue;
    std::string part = host_path.substr(0, pos);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return IsFolder(host_path);
}

bool IsFolderWritable(const std::string& host_path) {
  if (!IsFolder(host_path)) return false;
  std::string probe = host_path + "/.morvane-write-probe-" + std::to_string(::getpid());
  if (Faulted(FileOp::kOpen, probe)) return false;
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool FolderHasEntries(const std::string& host_path) {
  DIR* dir = ::opendir(host_path.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace plat
