#include "engine/data/safe_file.h"

#include "platform/system/file.h"

namespace save_files {

std::string JoinPath(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  if (folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

bool ReplaceFile(const std::string& folder, const std::string& from, const std::string& to) {
  if (!plat::MoveFile(from.c_str(), to.c_str())) return false;
  return plat::FlushFolder(folder.empty() ? "." : folder.c_str());
}

bool BeginSafeWrite(plat::AtomicFileWriter* writer, const std::string& path, const void* data, size_t size) {
  return writer->Begin(plat::MapPath(path.c_str()).c_str()) && writer->Write(data, size);
}

bool WriteFileSafely(const std::string& folder, const char* name, const void* data, size_t size) {
  plat::AtomicFileWriter writer;
  return BeginSafeWrite(&writer, JoinPath(folder, name), data, size) && writer.Commit();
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
  if (static_cast<uint64_t>(size) > max_size) {
    plat::NoteReadFault(plat::MapPath(path.c_str()), plat::HostReadReason(plat::HostRead::kTooLarge, max_size));
    return ReadResult::kTooLarge;
  }
  out->resize(static_cast<size_t>(size));
  if (file.Read(out->data(), size) != size) {
    out->clear();
    return ReadResult::kReadFailed;
  }
  return ReadResult::kOk;
}

}  // namespace save_files
