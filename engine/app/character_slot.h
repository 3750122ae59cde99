// One of the three standing-character positions, with the change it is going through.
#pragma once

#include <cstdint>

struct CharacterSlot {
  uint8_t used = 0;
  int32_t picture = -1;
  int32_t position = -1;
  uint32_t start_frame = 0;
  uint32_t end_frame = 0;
  int32_t pending_picture = -1;  // replaces the picture at the end frame; -1 none
  int32_t target_position = -1;  // taken at the end frame; -1 none
  uint8_t shake = 0;
  uint8_t aura = 0;
  int32_t motion_kind = 0;  // 0 none, 1 vertical sway, 5 collapse (the slot is emptied at the end)
  int32_t interpolation_mode = 0;
  uint32_t aura_start = 0;
  int32_t aura_period = 60;
  char name[24] = {};  // picture file name; filled only in the render snapshot's copy
  // The two script flags (x, y) a position code of 100 or more names, for the position and the
  // target, as the snapshot read them; filled only in the render snapshot's copy.
  int32_t position_flags[2] = {};
  int32_t target_flags[2] = {};
};

inline constexpr int32_t kMotionSway = 1;
inline constexpr int32_t kMotionCollapse = 5;
