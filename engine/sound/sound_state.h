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
