// Fuzzes the hit-map loader with arbitrary member bytes: it must refuse what does not add up and never
// read or write outside the grid.
#include "base/hit_test_map.h"

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz_support::InputFile file(".hmp");
  CHitTestMap map;
  bool loaded = map.Load(file.Write(data, size).c_str(), "");
  for (int32_t y = -1; y < 64; y += 7) {
    for (int32_t x = -1; x < 64; x += 5) {
      int32_t hit = map.HitTest(x, y);
      if (hit < -1 || hit > 255 || (!loaded && hit != -1)) __builtin_trap();
    }
  }
  return 0;
}
