// The values file holds one line per value: type, name and data, each written in hexadecimal, so
// any name or data survives and a damaged line is simply skipped. Writes replace the file whole
// through the atomic writer.
#include "platform/system/registry.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <sstream>

#include "platform/system/atomic_file.h"
#include "platform/system/file.h"
#include "platform/system/user_folders.h"
#include "platform/system/write_failure.h"

namespace plat {
namespace {

// Each key is a folder and its values live in this file inside it; SubKeyNames lists only folders,
// so the file never shows up as a subkey.
constexpr char kValuesFile[] = ".values";

std::string Hex(const void* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  // Empty bytes are written as "-" so every line keeps three fields for the >> reads; Unhex turns
  // "-" back into nothing. Bytes 0x0A 0xFF give "0aff".
  return out.empty() ? "-" : out;
}

bool Unhex(const std::string& text, std::vector<uint8_t>* out) {
  out->clear();
  if (text == "-") return true;
  // An odd length or a non-hex digit rejects the field, and ReadValues then skips the whole line.
  if (text.size() % 2 != 0) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

struct Value {
  uint32_t type;
  std::string name;
  std::vector<uint8_t> data;
};

// Far more than any key holds; a values file past it is no file this store wrote.
constexpr uint64_t kMaxValuesFileSize = 1 << 20;

std::mutex g_fault_mutex;
RegistryFileFault g_fault;

// Only the latest fault is kept, each call overwriting the last; `otherwise` replaces the reason
// only for a failure that carries no error number.
void NoteFault(const std::string& path, HostRead kind, uint64_t max_size, int error_number,
               const char* otherwise = nullptr) {
  std::lock_guard<std::mutex> lock(g_fault_mutex);
  g_fault.path = path;
  g_fault.reason = kind == HostRead::kFailed && error_number == 0 && otherwise != nullptr
                       ? otherwise
                       : HostReadReason(kind, max_size, error_number);
  g_fault.kind = kind;
  g_fault.max_size = max_size;
  g_fault.error_number = error_number;
}

// Read as every small file is: only a regular file, never waiting on a FIFO, within the limit.
// False (with the fault noted) when the file is there but cannot serve; a missing file holds no
// values.
bool ReadValues(const std::string& folder, std::vector<Value>* values) {
  values->clear();
  const std::string path = folder + "/" + kValuesFile;
  std::string text;
  int error_number = 0;
  const HostRead read = ReadHostFile(path, kMaxValuesFileSize, &text, nullptr, &error_number);
  // A missing file reads as an empty list, so the first SetValue of a key creates it.
  if (read == HostRead::kMissing) return true;
  if (read != HostRead::kOk) {
    NoteFault(path, read, kMaxValuesFileSize, error_number);
    return false;
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string type, name, data;
    // Lines with fewer than three fields are skipped; any fields after the third are ignored.
    if (!(fields >> type >> name >> data)) continue;
    Value v;
    std::vector<uint8_t> name_bytes;
    char* end = nullptr;
    v.type = static_cast<uint32_t>(std::strtoul(type.c_str(), &end, 10));
    // The type must be all decimal digits: "12x" or an empty number skips the line.
    if (end == type.c_str() || *end != 0 || !Unhex(name, &name_bytes) || !Unhex(data, &v.data)) continue;
    v.name.assign(name_bytes.begin(), name_bytes.end());
    values->push_back(std::move(v));
  }
  return true;
}

bool WriteValues(const std::string& folder, const std::vector<Value>& values) {
  const std::string path = folder + "/" + kValuesFile;
  std::string text;
  for (const Value& v : values) {
    // Type 1, name "ab" and data 01 02 are written as "1 6162 0102".
    text += std::to_string(v.type) + ' ' + Hex(v.name.data(), v.name.size()) + ' ' + Hex(v.data.data(), v.data.size()) +
            '\n';
  }
  int failure = 0;
  WriteRefusal refusal = WriteRefusal::kNone;
  if (WriteFileAtomically(path.c_str(), text.data(), text.size(), &failure, &refusal)) return true;
  // Write refusals are filed under the read kinds, so TakeRegistryFileFault reports reads and
  // writes alike.
  switch (refusal) {
    case WriteRefusal::kFolder:
      NoteFault(path, HostRead::kFolder, 0, 0);
      break;
    case WriteRefusal::kNotRegular:
      NoteFault(path, HostRead::kNotRegular, 0, 0);
      break;
    default:
      NoteFault(path, HostRead::kFailed, 0, failure, "it cannot be written");
      break;
  }
  return false;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

// stat follows links, so a link to a folder counts as a subkey; the names are sorted because
// readdir's order is unspecified, which keeps EnumSubKey's indexes steady while the folder is
// unchanged.
std::vector<std::string> SubKeyNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat st;
    if (::stat((folder + "/" + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// A key name may not be empty, may not be "." or "..", and holds no '/'.
bool ValidKeyName(const std::string& name) {
  // This keeps each path part inside its parent folder.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The existing sub-folder named like `name` without regard to case; empty when none.
std::string FindSubKey(const std::string& folder, const std::string& name) {
  std::string found;
  for (const std::string& n : SubKeyNames(folder)) {
    // An exact match wins; otherwise the first case-blind match in byte order: with "Foo" and
    // "foo" present, "FOO" finds "Foo".
    if (n == name) return n;
    if (found.empty() && EqualNoCase(n, name)) found = n;
  }
  return found;
}

}  // namespace

// Taking the fault clears it; a null `out` only clears it. False when none was noted.
bool TakeRegistryFileFault(RegistryFileFault* out) {
  std::lock_guard<std::mutex> lock(g_fault_mutex);
  if (g_fault.path.empty()) return false;
  if (out != nullptr) *out = g_fault;
  g_fault = {};
  return true;
}

// kUsers lives under the system configuration folder, any other root under the user's; an empty
// result, when the user's folder is unknown, makes OpenPath fail.
std::string RegistryRootFolder(RegistryRoot root) {
  if (root == RegistryRoot::kUsers) return GetSystemConfigFolder() + "/morvane/registry/HKEY_USERS";
  std::string config;
  if (!GetUserConfigFolder(&config)) return {};
  return config + "/morvane/registry/HKEY_CURRENT_USER";
}

bool RegistryKey::OpenPath(const std::string& base_folder, const char* path, bool create, bool writable) {
  Close();
  if (base_folder.empty()) return false;
  std::string folder = base_folder;
  // Only the root's folders are made here; each path part below is made on its own by mkdir.
  if (create && !CreateFolderTree(folder)) return false;
  std::string rest = path != nullptr ? path : "";
  size_t pos = 0;
  // The `<=` lets the last part be read; empty parts are skipped, so "Software\\Game\\" and
  // doubled backslashes open the same key.
  while (pos <= rest.size()) {
    size_t next = rest.find('\\', pos);
    if (next == std::string::npos) next = rest.size();
    std::string name = rest.substr(pos, next - pos);
    pos = next + 1;
    if (name.empty()) continue;
    if (!ValidKeyName(name)) return false;
    std::string match = FindSubKey(folder, name);
    if (match.empty()) {
      if (!create) return false;
      // EEXIST is accepted; when what stands there is no folder, a later mkdir or the final stat
      // fails.
      if (::mkdir((folder + "/" + name).c_str(), 0755) != 0 && errno != EEXIST) return false;
      match = name;
    }
    folder += "/" + match;
  }
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  folder_ = folder;
  // Create always passes true here, while Open keeps the flag the caller gave.
  writable_ = writable;
  return true;
}

bool RegistryKey::Open(RegistryRoot root, const char* path, bool writable) {
  return OpenPath(RegistryRootFolder(root), path, false, writable);
}

bool RegistryKey::Create(RegistryRoot root, const char* path) {
  return OpenPath(RegistryRootFolder(root), path, true, true);
}

bool RegistryKey::OpenSubKey(const RegistryKey& parent, const char* name, bool create, bool writable) {
  if (!parent.IsOpen() || name == nullptr || *name == 0) return false;
  // Creating needs a writable parent; opening an existing subkey keeps the caller's own
  // `writable`.
  if (create && !parent.writable_) return false;
  std::string base = parent.folder_;
  // The name may hold backslashes, opening several levels down in one call.
  return OpenPath(base, name, create, writable);
}

// Closing only forgets the folder; no handle is held between calls.
void RegistryKey::Close() {
  folder_.clear();
  writable_ = false;
}

std::string RegistryKey::ValuesFile() const {
  return IsOpen() ? folder_ + "/" + kValuesFile : std::string();
}

// The file is read afresh on each query; a null name matches the value with the empty name.
bool RegistryKey::QueryValue(const char* name, uint32_t* type, std::vector<uint8_t>* data) const {
  if (!IsOpen()) return false;
  std::string want = name != nullptr ? name : "";
  std::vector<Value> values;
  if (!ReadValues(folder_, &values)) return false;
  for (Value& v : values) {
    if (!EqualNoCase(v.name, want)) continue;
    if (type != nullptr) *type = v.type;
    if (data != nullptr) *data = std::move(v.data);
    return true;
  }
  return false;
}

bool RegistryKey::SetValue(const char* name, uint32_t type, const void* data, uint32_t size) {
  // Null data is allowed only with a size of 0, which stores an empty value.
  if (!IsOpen() || !writable_ || (data == nullptr && size > 0)) return false;
  std::string want = name != nullptr ? name : "";
  std::vector<Value> values;
  // A values file that cannot be read is not replaced: what it holds is unknown.
  if (!ReadValues(folder_, &values)) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  auto it = std::find_if(values.begin(), values.end(), [&](const Value& v) { return EqualNoCase(v.name, want); });
  // A new value keeps the caller's spelling of its name; an existing one keeps its stored spelling
  // (set "VOLUME" over "Volume" and the name stays "Volume") while its type and data are replaced.
  if (it == values.end()) it = values.insert(values.end(), Value{type, want, {}});
  it->type = type;
  it->data.assign(bytes, bytes + size);
  // The whole list is written back, each other value unchanged.
  return WriteValues(folder_, values);
}

int RegistryKey::GetSubKeyCount() const {
  // Counting and enumerating read the folder again on each call.
  return IsOpen() ? static_cast<int>(SubKeyNames(folder_).size()) : 0;
}

bool RegistryKey::EnumSubKey(int index, std::string* name) const {
  if (!IsOpen() || index < 0 || name == nullptr) return false;
  std::vector<std::string> names = SubKeyNames(folder_);
  if (static_cast<size_t>(index) >= names.size()) return false;
  *name = names[static_cast<size_t>(index)];
  return true;
}

bool RegistryKey::DeleteSubKey(const char* name) {
  if (!IsOpen() || !writable_ || name == nullptr || !ValidKeyName(name)) return false;
  std::string match = FindSubKey(folder_, name);
  if (match.empty()) return false;
  std::string folder = folder_ + "/" + match;
  // Only a key with no subkeys is deleted; its values file goes first so rmdir can succeed, and
  // any other file left in the folder makes rmdir fail.
  if (!SubKeyNames(folder).empty()) return false;
  ::unlink((folder + "/" + kValuesFile).c_str());
  return ::rmdir(folder.c_str()) == 0;
}

}  // namespace plat
