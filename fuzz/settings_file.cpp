// The settings-file reader over any bytes: values stay within their buffers and the adapter
// identifier parser takes whatever the file holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/app/ini_config.h"
#include "platform/system/profile_file.h"

namespace {

// The file each input is written to; removed when the run ends.
struct ScratchFile {
  std::string path = "/tmp/morvane-fuzz-settings-" + std::to_string(::getpid()) + ".ini";
  ~ScratchFile() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchFile scratch;
  const std::string& path = scratch.path;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  char buffer[64];
  for (const char* key : {"window", "ddguid", "copymethod", "ok"}) {
    uint32_t n = plat::GetPrivateProfileString("general", key, "!", buffer, sizeof buffer, path.c_str());
    if (n >= sizeof buffer || std::strlen(buffer) != n) __builtin_trap();
    Guid guid;
    ParseGuid(buffer, &guid);
    plat::GetPrivateProfileInt("keyboard", key, 7, path.c_str());
  }
  ReadIniBool("general", "window", true, path.c_str());
  return 0;
}
