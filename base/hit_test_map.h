// CHitTestMap: a screen-sized byte grid from an ".hmp" member; each byte names the area (usually a
// button) covering that pixel, so irregular buttons are found with one lookup.
#pragma once

#include <cstdint>
#include <memory>

class CHitTestMap {
 public:
  CHitTestMap() = default;
  virtual ~CHitTestMap();
  CHitTestMap(const CHitTestMap&) = delete;
  CHitTestMap& operator=(const CHitTestMap&) = delete;

  // Replaces the grid by the member's; false (and an empty map) when it cannot be read whole or its
  // header does not describe the data that follows.
  bool Load(const char* member_name, const char* archive_name);
  // The area id 0..255 at (x, y); -1 outside the grid or when none is loaded.
  int32_t HitTest(int32_t x, int32_t y) const;
  void Free();

 private:
  std::unique_ptr<uint8_t[]> grid_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};
