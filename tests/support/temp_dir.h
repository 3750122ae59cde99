// A temporary folder that lives as long as the object.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Reads a whole file of the test's own (an output it checks); false when it cannot be read.
bool ReadFile(const std::string& path, std::string* out);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes bytes into a file under the folder (creating parents) and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// The files under `folder` (and its subfolders) named as the one writer names its temporaries:
// what an unfinished write left behind. Paths relative to `folder`, sorted.
std::vector<std::string> WriterTemporaries(const std::string& folder);

// The regular files of `folder` named as the oldest backup is set aside while the system data's
// backups turn over ("system.da<n>.<16 hex>"), in the folder's order.
std::vector<std::string> SetAsideBackups(const std::string& folder);

}  // namespace testing_support
