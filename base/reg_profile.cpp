/*
 * Stores profile values in the platform registry, in one base key at root_ and base_path_ and,
 * optionally, one sub-key below it; while that sub-key is open, every get, set, count and delete
 * uses it instead. Create, Open and OpenReadOnly each close what was open before opening
 * root_\base_path_\sub_key, so SetRoot has to come first, while nothing is open. Reads fetch the
 * whole value into a byte vector and check its type and size before copying it out. Writes and
 * deletes are refused while nothing is open or the read-only flag is set.
 */
#include "base/reg_profile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

CRegProfile::CRegProfile() = default;

// Keys are closed by the callers, as the class has always asked; holding them costs nothing here.
CRegProfile::~CRegProfile() = default;

// For example, base "Software" with sub-key "Game" gives "Software\Game", and a null or empty
// sub-key gives "Software" alone.
std::string CRegProfile::KeyPath(const char* sub_key) const {
  if (sub_key == nullptr || *sub_key == 0) return base_path_;
  return std::string(base_path_) + "\\" + sub_key;
}

bool CRegProfile::Create(const char* sub_key) {
  // Closing first also drops any open sub-key, so a failed create leaves nothing open.
  Close();
  if (!base_key_.Create(root_, KeyPath(sub_key).c_str())) return false;
  // A created key is writable, and this is the only place that clears the flag.
  read_only_ = false;
  return true;
}

bool CRegProfile::Open(const char* sub_key) {
  Close();
  return base_key_.Open(root_, KeyPath(sub_key).c_str(), true);
}

bool CRegProfile::OpenReadOnly(const char* sub_key) {
  Close();
  if (!base_key_.Open(root_, KeyPath(sub_key).c_str(), false)) return false;
  read_only_ = true;
  return true;
}

bool CRegProfile::Close() {
  sub_key_.reset();
  base_key_.Close();
  return true;
}

bool CRegProfile::GetString(const char* name, char* buffer, uint32_t capacity) {
  if (!base_key_.IsOpen() || buffer == nullptr || capacity == 0) return false;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (!Current()->QueryValue(name, &type, &data) || type != plat::kRegSz) return false;
  // Stored text carries its NUL; anything after the first NUL is not part of it.
  size_t length = 0;
  while (length < data.size() && data[length] != 0) ++length;
  // The text and its NUL must fit, so "abc" needs a capacity of 4; a capacity of 3 returns false
  // and leaves the buffer untouched.
  if (length + 1 > capacity) return false;
  std::memcpy(buffer, data.data(), length);
  buffer[length] = 0;
  return true;
}

bool CRegProfile::GetDWORD(const char* name, uint32_t* value) {
  if (!base_key_.IsOpen() || value == nullptr) return false;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  // The value must be exactly four bytes, read lowest first: stored bytes 10 27 00 00 give 0x2710,
  // which is 10000.
  if (!Current()->QueryValue(name, &type, &data) || type != plat::kRegDword || data.size() != 4) return false;
  *value = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
           (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
  return true;
}

bool CRegProfile::GetBinary(const char* name, void* buffer, uint32_t* size) {
  if (size == nullptr) return false;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (!base_key_.IsOpen() || !Current()->QueryValue(name, &type, &data)) {
    *size = 0;
    return false;
  }
  const uint32_t actual = static_cast<uint32_t>(data.size());
  // A null buffer only asks for the size, whatever the value's type.
  if (buffer == nullptr) {
    *size = actual;
    return true;
  }
  // A buffer that is too small still gets back the size it needs, so the caller can retry.
  if (*size < actual) {
    *size = actual;
    return false;
  }
  // The type is checked only after the size, and a mismatch reports size 0.
  if (type != plat::kRegBinary) {
    *size = 0;
    return false;
  }
  std::memcpy(buffer, data.data(), actual);
  *size = actual;
  return true;
}

bool CRegProfile::SetString(const char* name, const char* text) {
  if (text == nullptr || *text == 0 || !base_key_.IsOpen() || read_only_) return false;
  // The stored length counts the NUL, so "abc" is written as 4 bytes; empty text is refused.
  return Current()->SetValue(name, plat::kRegSz, text, static_cast<uint32_t>(std::strlen(text) + 1));
}

bool CRegProfile::SetDWORD(const char* name, uint32_t value) {
  if (!base_key_.IsOpen() || read_only_) return false;
  // This is the same lowest-byte-first layout that GetDWORD reads back.
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return Current()->SetValue(name, plat::kRegDword, bytes, 4);
}

bool CRegProfile::SetBinary(const char* name, const void* data, uint32_t size) {
  if (!base_key_.IsOpen() || read_only_ || data == nullptr || size == 0) return false;
  return Current()->SetValue(name, plat::kRegBinary, data, size);
}

bool CRegProfile::OpenSubKey(const char* name) {
  // Only one level of sub-key: a second OpenSubKey is refused until CloseSubKey.
  if (!base_key_.IsOpen() || IsSubKeyCurrent()) return false;
  auto key = std::make_unique<plat::RegistryKey>();
  if (!key->OpenSubKey(base_key_, name, true, true)) return false;
  // The key is stored only on success, so a failed open leaves the base key current.
  sub_key_ = std::move(key);
  return true;
}

bool CRegProfile::CloseSubKey() {
  if (!IsSubKeyCurrent()) return false;
  sub_key_.reset();
  return true;
}

bool CRegProfile::SetRoot(plat::RegistryRoot root, const char* base_path) {
  if (base_key_.IsOpen() || base_path == nullptr) return false;
  root_ = root;
  // A longer path is cut to 255 bytes plus the NUL.
  std::snprintf(base_path_, sizeof base_path_, "%s", base_path);
  return true;
}

int CRegProfile::GetSubKeyCount() {
  return base_key_.IsOpen() ? Current()->GetSubKeyCount() : 0;
}

bool CRegProfile::EnumSubKey(int index, char* name, uint32_t capacity) {
  std::string found;
  if (!base_key_.IsOpen() || name == nullptr || capacity == 0 || !Current()->EnumSubKey(index, &found)) return false;
  if (found.size() + 1 > capacity) return false;
  std::memcpy(name, found.c_str(), found.size() + 1);
  return true;
}

bool CRegProfile::DeleteKeyTree(plat::RegistryKey& key) {
  // From the last index to the first, so the remaining indices stay valid while deleting.
  for (int i = key.GetSubKeyCount() - 1; i >= 0; --i) {
    std::string name;
    // A name longer than 260 bytes stops the walk with false, and keys already deleted stay
    // deleted.
    if (!key.EnumSubKey(i, &name) || name.size() > 260) return false;
    plat::RegistryKey child;
    if (!child.OpenSubKey(key, name.c_str(), false, true)) return false;
    if (!DeleteKeyTree(child)) return false;
    child.Close();
    if (!key.DeleteSubKey(name.c_str())) return false;
  }
  return true;
}

bool CRegProfile::DeleteSubKey(const char* name) {
  if (!base_key_.IsOpen() || read_only_ || name == nullptr || *name == 0) return false;
  // The key is looked for under the open sub-key if there is one, else under the base key.
  plat::RegistryKey* current = Current();
  plat::RegistryKey child;
  if (!child.OpenSubKey(*current, name, false, true)) return false;
  if (!DeleteKeyTree(child)) return false;
  child.Close();
  // Everything below the key is already gone, so only an empty key is deleted here.
  return current->DeleteSubKey(name);
}
