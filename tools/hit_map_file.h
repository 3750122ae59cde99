// Hit-map files (".hmp") made from a button context's table, read back for a person to check, and
// drawn as a picture with one colour per id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/button_contexts.h"

namespace hit_map_file {

inline constexpr int32_t kScreenWidth = 800;
inline constexpr int32_t kScreenHeight = 600;

struct Grid {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> cells;  // rows from the top, each from the left
};

// The map of a context: every button its table can hold covers its rectangle (clipped to the
// grid) with its id, a later one over an earlier one, as the manager tests them.
Grid MakeGrid(const ButtonContextTables& context, int32_t width = kScreenWidth, int32_t height = kScreenHeight);
// The file: width, height (little-endian 32-bit) and the cells.
std::string Encode(const Grid& grid);
// False with a reason for a file that is not a whole map: a short header, a size that is not
// positive or larger than 65536 x 65536, or fewer cells than the header names.
bool Decode(const std::string& bytes, Grid* grid, std::string* error);
// 0xAARRGGBB pixels: id 0 black, every other id its own opaque colour.
std::vector<uint32_t> Picture(const Grid& grid);
uint32_t IdColour(uint8_t id);

}  // namespace hit_map_file
