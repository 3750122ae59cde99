// The registry store: keys are folders, matched without regard to letter case, and each key's
// values live in one file inside its folder. HKEY_CURRENT_USER is kept under the user's
// configuration folder, HKEY_USERS under the system configuration folder. Values are typed, so
// a number read where text is expected fails, as the engine expects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/file.h"

namespace plat {

enum class RegistryRoot { kCurrentUser, kUsers };

enum RegistryType : uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
};

// A key's values file that is there but cannot serve (a FIFO, device or folder in its place, too
// large, unreadable or unwritable): its values read as missing and writes to it fail, and the
// last such file is kept here with the reason (UTF-8), for a message that names it.
struct RegistryFileFault {
  std::string path;
  std::string reason;
  // The reason's kind, for a message in another language: kFolder, kNotRegular, kTooLarge (past
  // `max_size` bytes) or kFailed (`error_number` the system's error, 0 when it gave none).
  HostRead kind = HostRead::kFailed;
  uint64_t max_size = 0;
  int error_number = 0;
};
// False when no values file failed since the last call.
bool TakeRegistryFileFault(RegistryFileFault* out);

// The host folder that holds a root's keys.
std::string RegistryRootFolder(RegistryRoot root);

class RegistryKey {
 public:
  // Opens an existing key (false when missing); `path` separates its keys with '\'.
  bool Open(RegistryRoot root, const char* path, bool writable);
  // Opens a key, creating it and its missing parents.
  bool Create(RegistryRoot root, const char* path);
  // Opens or creates a sub-key of this key.
  bool OpenSubKey(const RegistryKey& parent, const char* name, bool create, bool writable);
  void Close();
  bool IsOpen() const { return !folder_.empty(); }
  // The host path of the file that holds the key's values (empty while closed).
  std::string ValuesFile() const;

  bool QueryValue(const char* name, uint32_t* type, std::vector<uint8_t>* data) const;
  bool SetValue(const char* name, uint32_t type, const void* data, uint32_t size);

  int GetSubKeyCount() const;
  // Sub-keys in name order.
  bool EnumSubKey(int index, std::string* name) const;
  // Deletes a sub-key that has no sub-keys of its own.
  bool DeleteSubKey(const char* name);

 private:
  bool OpenPath(const std::string& base_folder, const char* path, bool create, bool writable);

  std::string folder_;
  bool writable_ = false;
};

}  // namespace plat
