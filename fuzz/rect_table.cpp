// Fuzzes the screen-part rectangle table with arbitrary file bytes: lines that do not read are
// skipped, and no id makes the table larger than its limit or a lookup read outside it.
#include <cstddef>
#include <cstdint>

#include "engine/ui/rect_manager.h"
#include "fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz_support::InputFile file(".def");
  CRectManager table;
  table.Load(file.Write(data, size).c_str(), nullptr);
  if (table.GetSize() > CRectManager::kMaxId + 101) __builtin_trap();
  for (int32_t id = -1; id <= table.GetSize(); id += table.GetSize() / 16 + 1) {
    const ChipRect& r = table.GetChipRect(id);
    if (r.id != -1 && r.id != id) __builtin_trap();
  }
  return 0;
}
