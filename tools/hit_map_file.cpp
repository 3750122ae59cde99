/*
 * Builds a map of a button context with one byte id per screen cell, stores it as an 8-byte
 * little-endian size header followed by the cells, reads such files back with size checks, and
 * turns cells into ARGB pixels. MakeGrid fills cells from every table's buttons in order. Decode
 * reads back what Encode wrote for a MakeGrid result with positive sides. Picture maps each cell
 * through IdColour.
 */
#include "tools/hit_map_file.h"

#include <algorithm>

namespace hit_map_file {

namespace {

// The largest width or height Decode accepts.
constexpr int32_t kLargestSide = 65536;

void PutLittleEndian(std::string* out, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<char>(u >> shift & 0xFF));
}

int32_t GetLittleEndian(const std::string& bytes, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace

Grid MakeGrid(const ButtonContextTables& context, int32_t width, int32_t height) {
  Grid grid;
  // Negative sizes give an empty grid rather than a negative cell count.
  grid.width = std::max(width, 0);
  grid.height = std::max(height, 0);
  grid.cells.assign(static_cast<size_t>(grid.width) * grid.height, 0);
  for (const auto& table : context.tables) {
    for (const ButtonDef& def : table) {
      // Clamping to [0, side] keeps only the visible part of a rectangle that lies partly off the
      // grid; an inverted rectangle, or one wholly outside, gets zero width or no rows.
      const int32_t left = std::clamp(def.hit.left, 0, grid.width), right = std::clamp(def.hit.right, 0, grid.width);
      const int32_t top = std::clamp(def.hit.top, 0, grid.height), bottom = std::clamp(def.hit.bottom, 0, grid.height);
      for (int32_t y = top; y < bottom; ++y) {
        std::fill_n(grid.cells.begin() + static_cast<ptrdiff_t>(y) * grid.width + left, std::max(right - left, 0),
                    static_cast<uint8_t>(def.id));
      }
    }
  }
  return grid;
}

std::string Encode(const Grid& grid) {
  std::string out;
  out.reserve(8 + grid.cells.size());
  PutLittleEndian(&out, grid.width);
  PutLittleEndian(&out, grid.height);
  out.append(reinterpret_cast<const char*>(grid.cells.data()), grid.cells.size());
  return out;
}

bool Decode(const std::string& bytes, Grid* grid, std::string* error) {
  if (bytes.size() < 8) {
    *error = "shorter than its 8-byte header";
    return false;
  }
  const int32_t width = GetLittleEndian(bytes, 0), height = GetLittleEndian(bytes, 4);
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
    *error = "size " + std::to_string(width) + " x " + std::to_string(height) + " is not a picture's";
    return false;
  }
  const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The header is known to be at least 8 bytes here, so the subtraction cannot wrap. Any bytes
  // after the cells are ignored.
  if (bytes.size() - 8 < cells) {
    *error = "holds " + std::to_string(bytes.size() - 8) + " cells where " + std::to_string(width) + " x " +
             std::to_string(height) + " needs " + std::to_string(cells);
    return false;
  }
  grid->width = width;
  grid->height = height;
  grid->cells.assign(bytes.begin() + 8, bytes.begin() + 8 + static_cast<ptrdiff_t>(cells));
  return true;
}

uint32_t IdColour(uint8_t id) {
  // Id 0, where no button lies, is opaque black.
  if (id == 0) return 0xFF000000u;
  // Neighbouring ids far apart in hue: the id times a large odd step around the colour wheel.
  const uint32_t hue = (static_cast<uint32_t>(id) * 97u) % 360u;
  const uint32_t sector = hue / 60u, f = (hue % 60u) * 255u / 60u;
  // Odd ids get a brighter floor than even ones, so ids whose hues land close together still
  // differ.
  const uint32_t bright = 255u, dim = id % 2 ? 96u : 48u;
  // Example: id 1 gives hue 97, sector 1, f 157, dim 96 and fall 158, so the colour is 0xFF9EFF60.
  const uint32_t rise = dim + (bright - dim) * f / 255u, fall = bright - (bright - dim) * f / 255u;
  uint32_t r = 0, g = 0, b = 0;
  switch (sector) {
    case 0:
      r = bright, g = rise, b = dim;
      break;
    case 1:
      r = fall, g = bright, b = dim;
      break;
    case 2:
      r = dim, g = bright, b = rise;
      break;
    case 3:
      r = dim, g = fall, b = bright;
      break;
    case 4:
      r = rise, g = dim, b = bright;
      break;
    default:
      r = bright, g = dim, b = fall;
      break;
  }
  return 0xFF000000u | r << 16 | g << 8 | b;
}

std::vector<uint32_t> Picture(const Grid& grid) {
  std::vector<uint32_t> pixels(grid.cells.size());
  std::transform(grid.cells.begin(), grid.cells.end(), pixels.begin(), IdColour);
  return pixels;
}

}  // namespace hit_map_file
