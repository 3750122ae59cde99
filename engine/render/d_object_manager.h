// CDObjectManager: a list of draw-object records read back in order. The game makes none; it is
// kept for tools and scripted scenes that describe objects as records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/qv_string.h"

struct DObjectRecord {
  int32_t values[12] = {};
  CQVString text;
};

class CDObjectManager {
 public:
  CDObjectManager() = default;
  virtual ~CDObjectManager() = default;

  void Add(const DObjectRecord& record) { records_.push_back(record); }
  // Empties the list and rewinds the read position.
  void Clear();
  // The first record (the read position moves past it); false when the list is empty.
  bool GetFirst(DObjectRecord* out);
  // The record at the read position, which then moves on; false at the end of the list.
  bool GetNext(DObjectRecord* out);
  size_t GetCount() const { return records_.size(); }

 private:
  std::vector<DObjectRecord> records_;
  size_t position_ = 0;
};
