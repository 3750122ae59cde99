#include "engine/data/safe_file.h"

#include "platform/system/file.h"

namespace save_files {

std::string JoinPath(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  if (folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

std::string TempName(const char* name) {
  return std::string(name) + ".tmp";
}

bool WriteCompleteFile(const std::string& path, const void* data, size_t size) {
  plat::File file;
  if (!file.Open(path.c_str(), plat::OpenMode::kCreateAlways, true)) {
    plat::DeleteFile(path.c_str());
    return false;
  }
  const bool ok = file.Write(data, static_cast<int64_t>(size)) == static_cast<int64_t>(size) && file.Flush();
  file.Close();
  if (!ok) plat::DeleteFile(path.c_str());
  return ok;
}

bool ReplaceFile(const std::string& folder, const std::string& from, const std::string& to) {
  if (!plat::MoveFile(from.c_str(), to.c_str())) return false;
  return plat::FlushFolder(folder.empty() ? "." : folder.c_str());
}

bool WriteFileSafely(const std::string& folder, const char* name, const void* data, size_t size) {
  const std::string temp = JoinPath(folder, TempName(name).c_str());
  if (!WriteCompleteFile(temp, data, size)) return false;
  if (!ReplaceFile(folder, temp, JoinPath(folder, name))) {
    plat::DeleteFile(temp.c_str());  // harmless when the rename itself went through
    return false;
  }
  return true;
}

ReadResult ReadSmallFile(const std::string& path, size_t max_size, std::string* out) {
  out->clear();
  plat::File file;
  if (!file.Open(path.c_str(), plat::OpenMode::kOpenExisting, false)) {
    // Only a plain file is the player's data that could not be read; anything else in its place
    // (a FIFO, a device) counts as no file.
    return plat::IsRegularFile(path.c_str()) ? ReadResult::kCannotOpen : ReadResult::kMissing;
  }
  const int64_t size = file.Size();
  if (size < 0) return ReadResult::kReadFailed;
  if (static_cast<uint64_t>(size) > max_size) return ReadResult::kTooLarge;
  out->resize(static_cast<size_t>(size));
  if (file.Read(out->data(), size) != size) {
    out->clear();
    return ReadResult::kReadFailed;
  }
  return ReadResult::kOk;
}

}  // namespace save_files
