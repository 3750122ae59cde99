// The draw-object list.
#include "engine/render/d_object_manager.h"

void CDObjectManager::Clear() {
  records_.clear();
  position_ = 0;
}

// Only rewinds the read position; calling it again restarts the walk.
bool CDObjectManager::GetFirst(DObjectRecord* out) {
  position_ = 0;
  return GetNext(out);
}

bool CDObjectManager::GetNext(DObjectRecord* out) {
  // A null `out` leaves the read position where it was.
  if (out == nullptr || position_ >= records_.size()) return false;
  *out = records_[position_++];
  return true;
}
