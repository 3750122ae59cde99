// The message history.
#include "engine/ui/backlog.h"

// A negative max becomes 0. The oldest entries go until the count fits, and the cursor goes back
// to the newest, or to -1 when nothing is left.
void CBacklog::SetMax(int32_t max) {
  if (max < 0) max = 0;
  while (GetCount() > max) entries_.pop_front();
  max_ = max;
  cursor_ = entries_.empty() ? -1 : 0;
}

// Null answers false. The oldest entries go until one place is free (100 entries under a max of
// 100 drop one), and the cursor then points at the new entry.
bool CBacklog::Push(const BacklogEntry* entry) {
  if (entry == nullptr) return false;
  while (!entries_.empty() && GetCount() >= max_) entries_.pop_front();
  // A history with room for none keeps nothing.
  if (max_ <= 0) {
    cursor_ = -1;
    return true;
  }
  entries_.push_back(*entry);
  cursor_ = 0;
  return true;
}

const BacklogEntry* CBacklog::GetEntry(int32_t n) {
  if (n < 0 || n >= GetCount()) {
    cursor_ = -1;
    return nullptr;
  }
  cursor_ = n;
  return &FromNewest(n);
}

const BacklogEntry* CBacklog::GetNext() {
  if (cursor_ < 0) return nullptr;
  // Past the oldest entry the cursor becomes -1, and further calls answer null until GetEntry,
  // Push or SetMax sets it again.
  if (cursor_ + 1 >= GetCount()) {
    cursor_ = -1;
    return nullptr;
  }
  ++cursor_;
  return &FromNewest(cursor_);
}

void CBacklog::Clear() {
  entries_.clear();
  cursor_ = -1;
}
