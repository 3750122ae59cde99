// Fuzzes the hit-map loader with arbitrary member bytes: it must refuse what does not add up and never
// read or write outside the grid.
#include "base/hit_test_map.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// One member file per fuzzing process, removed when the process ends.
struct MemberFile {
  std::string path =
      (std::filesystem::temp_directory_path() / ("morvane-fuzz-" + std::to_string(std::random_device{}()) + ".hmp"))
          .string();
  ~MemberFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

const std::string& MemberPath() {
  static const MemberFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(MemberPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CHitTestMap map;
  bool loaded = map.Load(MemberPath().c_str(), "");
  for (int32_t y = -1; y < 64; y += 7) {
    for (int32_t x = -1; x < 64; x += 5) {
      int32_t hit = map.HitTest(x, y);
      if (hit < -1 || hit > 255 || (!loaded && hit != -1)) __builtin_trap();
    }
  }
  return 0;
}
