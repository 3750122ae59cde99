// CBacklog: the pages shown most recently, newest last, with a read cursor that walks from the
// newest toward older pages.
#pragma once

#include <cstdint>
#include <deque>

#include "base/qv_string.h"

struct BacklogEntry {
  CQVString name;  // name plate, empty for narration
  CQVString line[4];
  int32_t size_class[4] = {1, 1, 1, 1};
  int32_t voice_character = 0;
  int32_t voice_number = 0;  // 0 none
};

class CBacklog {
 public:
  CBacklog() = default;
  virtual ~CBacklog() = default;

  void SetMax(int32_t max);
  bool Push(const BacklogEntry* entry);
  // The entry n places back from the newest; moves the cursor there.
  const BacklogEntry* GetEntry(int32_t n);
  // The entry one place older than the cursor.
  const BacklogEntry* GetNext();
  void Clear();
  int32_t GetCount() const { return static_cast<int32_t>(entries_.size()); }
  int32_t GetCursorIndex() const { return cursor_; }

 private:
  const BacklogEntry& FromNewest(int32_t n) const { return entries_[entries_.size() - 1 - static_cast<size_t>(n)]; }

  std::deque<BacklogEntry> entries_;  // oldest first
  int32_t max_ = 100;
  int32_t cursor_ = -1;  // 0 newest, -1 no position
};
