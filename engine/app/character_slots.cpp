// The per-frame upkeep of the three standing-character slots and the removal of a character.
#include "engine/app/morvane.h"
#include "engine/data/picture_texts.h"

void CMorvane::UpdateCharacterSlots() {
  const uint32_t now = frame_counter_.load();
  bool clear[3] = {};
  for (int i = 0; i < 3; ++i) {
    CharacterSlot& slot = scene_.character_slots[i];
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

// Takes the character out of a slot (0..2; others are ignored) and out of the drawing order.
void CMorvane::ClearKG(int32_t slot) {
  if (slot < 0 || slot > 2) return;
  stages_.stage_record.character_ids[slot] = -1;
  stages_.stage_record.positions[slot] = -1;
  CharacterSlot& s = scene_.character_slots[slot];
  s.used = 0;
  s.position = -1;
  s.motion_kind = 0;
  // The drawing order stays packed at the front, -1 after the last entry.
  int32_t* order = stages_.stage_record.order;
  for (int i = 0; i < 3; ++i) {
    if (order[i] != slot) continue;
    for (int j = i; j < 2; ++j) order[j] = order[j + 1];
    order[2] = -1;
    break;
  }
}

// The slot whose character stands at `position`, or -1.
int32_t CMorvane::FindCharacterAt(int32_t position) const {
  for (int32_t i = 0; i < 3; ++i) {
    if (stages_.stage_record.character_ids[i] != -1 && stages_.stage_record.positions[i] == position) return i;
  }
  return -1;
}

// Places KG `kg` at position code `position`, replacing the character standing there; false after
// the box when all three slots hold other positions.
bool CMorvane::SetKG(int32_t kg, int32_t position) {
  int32_t slot = FindCharacterAt(position);
  for (int32_t i = 0; slot < 0 && i < 3; ++i) {
    if (stages_.stage_record.character_ids[i] == -1) slot = i;
  }
  if (slot < 0) {
    ScriptError(picture_texts::kSetKgFailed, kg, position);
    return false;
  }
  // The character standing there gives way, so the new one goes to the end of the drawing order.
  if (stages_.stage_record.character_ids[slot] != -1) ClearKG(slot);
  stages_.stage_record.character_ids[slot] = kg;
  stages_.stage_record.positions[slot] = position;
  CharacterSlot& s = scene_.character_slots[slot];
  s.used = 1;
  s.picture = kg;
  s.position = position;
  s.pending_picture = -1;
  s.target_position = -1;
  s.shake = 0;
  s.motion_kind = 0;
  for (int32_t& entry : stages_.stage_record.order) {
    if (entry == -1) {
      entry = slot;
      break;
    }
  }
  return true;
}
