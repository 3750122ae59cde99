// EffectState: the one screen effect (or scene transition) that runs at a time, with the sprites
// it owns. Effects draw nothing themselves: they set sprite slots moving and, for a few kinds,
// change a sprite or the scene's scroll offset once a frame.
#pragma once

#include <cstdint>

// Effect kinds, by number as the starters record them.
enum EffectKind : int32_t {
  EFFECT_CROSS_FADE = 1,
  EFFECT_MASK_FADE = 2,
  EFFECT_RADIAL = 3,
  EFFECT_FX = 5,
  EFFECT_WAVE = 6,
  EFFECT_BULLET = 7,
  EFFECT_STRIPS = 8,
  EFFECT_WIPE = 9,
  EFFECT_RAY = 10,
  EFFECT_SLIDE = 11,
  EFFECT_QUAKE = 12,
  EFFECT_NEGATIVE = 13,
  EFFECT_FLASH = 14,
  EFFECT_IRIS = 16,
  EFFECT_ZOOM_BURST = 17,
  EFFECT_ZOOM_FLASH = 19,
  EFFECT_SHAKE_FADE = 26,
};

// One path of the bullet effect: where and how large the shots start, and where and how large
// they end.
struct BulletPath {
  int32_t x, y, width, height;
  int32_t x_end, y_end, width_end, height_end;
};
inline constexpr int32_t kBulletPathCount = 8;

struct EffectState {
  static constexpr int kSpriteHandles = 32;

  uint8_t running = 0;
  // The effect ends once the frame counter has passed the end frame.
  uint32_t start_frame = 0;
  uint32_t end_frame = 0;
  uint32_t start_frame_copy = 0;
  int32_t kind = 0;
  int32_t parameters[8] = {};
  int32_t sprites[kSpriteHandles] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                     -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // Bank of all the effect's sprites (0 lower, 1 upper).
  int32_t bank = 1;
};
