// Fuzzes the gallery table reader ("CG.DEF"): any text must be read without a crash, and every
// cell it stores must stay within the pictures' seen marks, however the names and counts run.
#include "screens/gallery_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // "CG<n>" names picture n, past the last seen mark too; any other name is unknown.
  const auto find = [](const std::string& name) -> int32_t {
    if (name.size() < 3 || name.size() > 7 || name.compare(0, 2, "CG") != 0) return -1;
    int32_t id = 0;
    for (size_t i = 2; i < name.size(); ++i) {
      if (name[i] < '0' || name[i] > '9') return -1;
      id = id * 10 + (name[i] - '0');
    }
    return id;
  };
  GalleryTable table;
  ParseGalleryTable(
      text, find, [](const char* message) { (void)message; }, &table);
  for (int32_t g = 0; g < kCGCategories; ++g) {
    if (table.pages[g] < 0 || table.pages[g] > kCGPages) std::abort();
    for (const auto& page : table.cells[g]) {
      for (const CGTableEntry& cell : page) {
        if (cell.IsEmpty()) continue;
        if (cell.index < 0 || cell.count <= 0 || cell.count > PersistentCells::kSeenCount - cell.index) std::abort();
      }
    }
  }
  // Every picture seen: the figure is whole.
  static PersistentCells& cells = *[] {
    auto* all_seen = new PersistentCells;
    for (int32_t i = 0; i < PersistentCells::kSeenCount; ++i) all_seen->Set(PersistentCells::kSeenBase + i, 1);
    return all_seen;
  }();
  const GalleryCompletion c = ComputeGalleryCompletion(cells, table);
  if (c.seen != c.total || (c.total > 0 && c.percent != 100)) std::abort();
  return 0;
}
