// The application object's sound control: the device and the channels it feeds, and the music's
// fade. Main thread only.
#pragma once

#include "engine/sound/sound_state.h"
#include "engine/sound/sound_wrap.h"
#include "media/sound/ds_obj.h"
#include "media/sound/oggs.h"

struct SoundControl {
  // The device first: it must outlive the channels' buffers (and the movie players, which hold it).
  CDSObj sound_device;
  CSoundWrap music_channel;
  CSoundWrap se_channel;   // the script's sound effects
  CSoundWrap se2_channel;  // the system sounds
  COGGS voice_channel;
  BGMFadeState bgm_fade;
};
