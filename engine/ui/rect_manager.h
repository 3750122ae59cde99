// CRectManager: the numbered screen-part rectangles of "data\\chip.def", each with five values,
// read at start-up and kept for the whole run.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/sprite_slot.h"

struct ChipRect {
  int32_t id = -1;
  // The five numbers after the id; the rectangle is the last four of the line.
  int32_t values[5] = {-1, 0, 0, 0, 0};
  SpriteRect rect;
};

class CRectManager {
 public:
  // A capacity of 0 reserves room for 10 records.
  explicit CRectManager(int32_t capacity = 0);
  virtual ~CRectManager() = default;

  void Clear();
  // Lines of ten comma-separated numbers: id, five values, left, top, right, bottom; ";", "#" or
  // "/" starts a comment. Lines that do not read are skipped (traced); false only when the file
  // cannot be read or holds nothing.
  bool Load(const char* file, const char* archive);

  // The record of `id`, or the empty record (id -1) for an id no line named.
  const ChipRect& GetChipRect(int32_t id) const;
  // Room for ids 0..size - 1.
  int32_t GetSize() const { return static_cast<int32_t>(table_.size()); }

  // Ids above this are refused like negative ones, so a damaged line cannot make the table huge.
  static constexpr int32_t kMaxId = 99999;

 private:
  ChipRect empty_;
  std::vector<ChipRect> table_;
  int32_t highest_ = -1;
  int32_t capacity_;
};
