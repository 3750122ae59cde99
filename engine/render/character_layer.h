// The standing-character layer: where a character stands by its position code, how it moves
// between two codes, sways, collapses, shakes and glows. The pose is computed from a render copy
// of its slot and the snapshot frame; nothing is written back.
#pragma once

#include <cstdint>

#include "base/random.h"
#include "engine/app/character_slot.h"

// Position codes from this one on name two script flags holding x and y.
inline constexpr int32_t kFlagPositionBase = 100;

// Horizontal centre of a picture `width` wide at position `code`; `flag_x` for a code that names
// flags.
int GetCharacterX(int code, int width, int32_t flag_x);
// Top edge of a picture `height` tall at position `code`; `flag_y` for a code that names flags.
int GetCharacterY(int code, int height, int32_t flag_y);
// True for a code under 100 whose tens digit is 2.
bool IsCharacterBelowScreen(int code);

struct CharacterPose {
  bool drawn = false;  // false once a collapse is over
  int32_t x = 0;       // centre, before any offset
  int32_t y = 0;       // top, before any offset
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t rotation = 0;  // 1/256 turn about the middle of the bottom edge; 0 none
};

// The pose of character `k` (picture w x h) at frame t, without the shake; positions named by
// flags come from the flags held in `k`.
CharacterPose GetCharacterPose(const CharacterSlot& k, uint32_t t, int32_t w, int32_t h);
// The shake's offsets from two draws of the generator, x first: -4..3 and 0..7.
void AddCharacterShake(CharacterPose* pose, RandomStream* random);
// The aura's mask level at frame t: climbs from 0 to 254 once per period.
int32_t GetAuraLevel(const CharacterSlot& k, uint32_t t);
