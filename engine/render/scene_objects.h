// The application object's scene: the standing characters, the picture cut-in's switch, the
// background's viewport, the sprite banks, the running effect and the movie screen.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/app/character_slot.h"
#include "engine/render/effect_state.h"
#include "engine/render/sprite_banks.h"
#include "engine/render/viewport.h"

// The voice a movie starts when its delay has passed.
struct MovieVoice {
  bool armed = false;
  int32_t character = 0;
  int32_t number = 0;
  uint32_t start_frame = 0;
};

struct SceneObjects {
  CharacterSlot character_slots[3];
  uint8_t cg_shown = 0;
  Viewport viewport;
  SpriteBanks sprite_banks;
  EffectState effect;
  // The bullet effect's paths; nothing in the game fills them.
  std::array<BulletPath, kBulletPathCount> bullet_paths{};
  MovieVoice movie_voice;
  std::atomic<bool> movie_screen{false};
};
