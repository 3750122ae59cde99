// The per-frame upkeep of the three standing-character slots and the removal of a character.
#include "engine/app/morvane.h"

void CMorvane::UpdateCharacterSlots() {
  const uint32_t now = frame_counter_.load();
  bool clear[3] = {};
  for (int i = 0; i < 3; ++i) {
    CharacterSlot& slot = character_slots_[i];
    if (!slot.used || now < slot.end_frame) continue;
    if (slot.motion_kind == kMotionCollapse) {
      clear[i] = true;
      continue;
    }
    if (slot.pending_picture != -1) {
      slot.picture = slot.pending_picture;
      slot.pending_picture = -1;
    }
    if (slot.target_position != -1) {
      slot.position = slot.target_position;
      slot.target_position = -1;
    }
    if (slot.motion_kind != 0) slot.motion_kind = 0;
  }
  for (int i = 0; i < 3; ++i) {
    if (clear[i]) ClearKG(i);
  }
}

void CMorvane::ClearKG(int32_t slot) {
  if (slot < 0 || slot > 2) return;
  stage_record_.character_ids[slot] = -1;
  stage_record_.positions[slot] = -1;
  CharacterSlot& s = character_slots_[slot];
  s.used = 0;
  s.position = -1;
  s.motion_kind = 0;
  // The drawing order stays packed at the front, -1 after the last entry.
  int32_t* order = stage_record_.order;
  for (int i = 0; i < 3; ++i) {
    if (order[i] != slot) continue;
    for (int j = i; j < 2; ++j) order[j] = order[j + 1];
    order[2] = -1;
    break;
  }
}
