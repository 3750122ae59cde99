/*
 * Loads a per-pixel byte grid from an archive member and answers lookups into it. The member is
 * read as two little-endian 32-bit numbers, width then height, followed by width × height bytes in
 * row order, so the cell for (x, y) sits at y × width + x. Load first empties the map and builds
 * the new grid in locals. It commits them only when every check and read succeeds, so a failed
 * load leaves an empty map.
 */
#include "base/hit_test_map.h"

#include <new>

#include "base/debug_trace.h"
#include "base/fpk.h"

namespace {

constexpr int32_t kHeaderSize = 8;

int32_t ReadLittleEndian32(const uint8_t* bytes) {
  return static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                              uint32_t{bytes[3]} << 24);
}

// CFPK::Read may hand back fewer bytes than asked, so this loops until the count is met. A zero,
// negative or oversized answer counts as failure rather than looping forever. The cast is sound
// here because count never exceeds the member size, which GetFileSize gives as int32_t.
bool ReadFully(CFPK& archive, uint8_t* out, int64_t count) {
  while (count > 0) {
    int32_t got = archive.Read(out, static_cast<int32_t>(count));
    if (got <= 0 || got > count) return false;
    out += got;
    count -= got;
  }
  return true;
}

}  // namespace

CHitTestMap::~CHitTestMap() {
  Free();
}

void CHitTestMap::Free() {
  grid_.reset();
  width_ = 0;
  height_ = 0;
}

bool CHitTestMap::Load(const char* member_name, const char* archive_name) {
  Free();
  if (member_name == nullptr) return false;
  CFPK archive;
  // Create is never handed null: a missing archive name is passed on as the empty name.
  if (!archive.Create(archive_name != nullptr ? archive_name : "")) return false;
  std::unique_ptr<uint8_t[]> grid;
  int32_t width = 0;
  int32_t height = 0;
  bool loaded = false;
  if (archive.Open(member_name)) {
    uint8_t header[kHeaderSize];
    int64_t member_size = archive.GetFileSize();
    if (member_size >= kHeaderSize && ReadFully(archive, header, kHeaderSize)) {
      width = ReadLittleEndian32(header);
      height = ReadLittleEndian32(header + 4);
      // The grid must be exactly what the member holds after the header, so a damaged header can
      // neither make us allocate more than the file has nor leave part of the grid unread.
      int64_t cells = int64_t{width} * int64_t{height};
      // Width 640 and height 480 need 307200 cells, so the member must hold at least 307208 bytes.
      // Negative sizes are refused before any allocation.
      if (width >= 0 && height >= 0 && cells <= member_size - kHeaderSize) {
        // A zero width or height loads with no grid. Width and height are then stored as 0 below,
        // so every HitTest answers -1.
        if (cells == 0) {
          loaded = true;
        } else {
          grid.reset(new (std::nothrow) uint8_t[static_cast<size_t>(cells)]);
          loaded = grid != nullptr && ReadFully(archive, grid.get(), cells);
        }
      }
    }
    // The member is closed and the archive deleted on every path once they were opened, whether or
    // not the grid was read.
    archive.Close();
  }
  archive.Delete();
  if (!loaded) return false;
  grid_ = std::move(grid);
  width_ = grid_ != nullptr ? width : 0;
  height_ = grid_ != nullptr ? height : 0;
  DebugTrace("情報：CHitTestMap マップデータを読みこんだ (%s)\n", member_name);
  return true;
}

// The bounds check keeps the index below width × height. The product is taken in size_t so large
// grids cannot overflow int. A stored byte comes back as 0..255, never as a negative value.
int32_t CHitTestMap::HitTest(int32_t x, int32_t y) const {
  if (grid_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return grid_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}
