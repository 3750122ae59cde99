// The state sound control keeps besides its channels: the music change in progress and the
// settings it reads.
#pragma once

#include <cstdint>

// A change of music: the old piece fades out over `length` frames, then `next_bgm` starts.
struct BGMFadeState {
  uint8_t fading = 0;
  int32_t old_bgm = 0;
  int32_t next_bgm = 0;  // -1: the change ends in silence
  uint8_t next_looped = 0;
  uint32_t start_frame = 0;
  uint32_t end_frame = 0;
  uint32_t length = 0;
};

// The sound part of the player's settings, with the defaults of a fresh system data. The volumes
// are 0..100; voice_off and character_voice_volume are indexed by voice setting index.
struct SoundSettings {
  uint8_t music_muted = 0;
  uint8_t voices_muted = 0;
  uint8_t effects_muted = 0;
  int32_t master_volume = 100;
  int32_t music_volume = 75;
  int32_t voice_volume = 100;
  int32_t effect_volume = 100;
  uint8_t voice_off[50] = {};
  int32_t character_voice_volume[50] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                                        100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                                        100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                                        100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
};
