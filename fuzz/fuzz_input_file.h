// A file that holds each fuzz input for readers that take a file name; one per fuzzing process,
// removed when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fuzz_support {

class InputFile {
 public:
  explicit InputFile(const char* suffix)
      : path_((std::filesystem::temp_directory_path() /
               ("morvane-fuzz-" + std::to_string(std::random_device{}()) + suffix))
                  .string()) {}
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  // Replaces the file's bytes; answers its path.
  const std::string& Write(const uint8_t* data, size_t size) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path_;
  }

 private:
  std::string path_;
};

}  // namespace fuzz_support
