// Fuzz target for the archive reader: the input is an archive file; every member it names is
// opened, read in several ways and sought in; the same bytes are also read in direct-access mode.
#include "base/fpk.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// One file per fuzzing process, removed at exit.
struct InputFile {
  InputFile() {
    std::random_device rd;
    path = (std::filesystem::temp_directory_path() / ("fuzz-fpk-" + std::to_string(rd()) + ".fpk")).string();
  }
  ~InputFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  std::string path;
};

void Exercise(CFPK& reader) {
  static uint8_t buffer[70000];
  int64_t total = 0;
  reader.GetFileSize();
  reader.GetFilePosition();
  reader.Read(buffer, 1);
  reader.Read(buffer, 100);
  reader.Seek(0, 3);
  reader.Read(buffer, 5000);
  reader.Seek(1, 10);
  reader.Seek(2, -1);
  reader.Seek(1, -2);
  reader.Read(buffer, 2);
  reader.Seek(0, 0);
  // Everything left, with a cap so that a member claiming gigabytes stays quick.
  for (int32_t n; total < (4 << 20) && (n = reader.Read(buffer, sizeof buffer)) > 0;) total += n;
  reader.Seek(0, 70000);
  reader.Read(buffer, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static InputFile file;
  {
    std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CFPK reader;
  if (reader.Create(file.path.c_str())) {
    int32_t count = reader.GetMemberCount();
    for (int32_t i = 0; i < count && i < 16; ++i) {
      char name[25] = {};
      std::memcpy(name, reader.GetDirectory()[i].name, 24);
      if (reader.Open(name)) Exercise(reader);
    }
    reader.Open("a");
    reader.Read(&count, 4);
    reader.Delete();
  }
  CFPK direct;
  if (direct.Create(nullptr) && direct.Open(file.path.c_str())) Exercise(direct);
  return 0;
}
