/*
 * Disk helpers for tests: a whole-file reader, and a folder made unique by mkdtemp and removed
 * with all its contents when its TempDir is destroyed. Two listings find files left by the atomic
 * writer or set aside when backups turn over. Write creates missing parent folders, so names may
 * include subfolders.
 */
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/system/atomic_file.h"

namespace testing_support {

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  // Copying the stream buffer reads the whole file in one step.
  bytes << in.rdbuf();
  *out = bytes.str();
  // Only a hard stream error counts as failure, so an empty file still reads as success.
  return !in.bad();
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "morvane-test-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable string; a
  // constructor reports failure by throwing.
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path p = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

std::vector<std::string> WriterTemporaries(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (plat::IsWriterTemporary(it->path().filename().string())) {
      found.push_back(it->path().lexically_relative(folder).string());
    }
  }
  // Sorted, so that tests can compare against a fixed list whatever the directory order.
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> SetAsideBackups(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    // Length 27 means "system.da" (indices 0 to 8), one character at 9, a dot at 10, and 16
    // characters after it. This fits a single-digit n; the hex characters themselves are not
    // checked.
    if (entry.is_regular_file() && name.size() == 27 && name.rfind("system.da", 0) == 0 && name[10] == '.') {
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace testing_support
