// Sound effects: channel 1 plays the script's sounds, channel 2 the system sounds.
#include <cstdio>

#include "engine/app/morvane.h"
#include "engine/sound/sound_tables.h"
#include "engine/sound/sound_texts.h"

int32_t CMorvane::PlaySoundEffect(CSoundWrap* channel, int32_t id, bool second_channel, bool looped) {
  channel->Stop();
  channel->Release();
  if (settings_.effects_muted != 0) return 0;
  if (!(second_channel ? LoadSE2(id) : LoadSE(id))) {
    char text[64];
    std::snprintf(text, sizeof text, sound_texts::kSeOpenFailed, id);
    ErrorBox(text);
    return -1;
  }
  channel->SetVolume(VolumeToDecibels(int64_t{settings_.effect_volume} * settings_.master_volume / 100));
  if (looped) {
    channel->PlayLoop();
  } else {
    channel->Play();
  }
  return 0;
}

int32_t CMorvane::PlaySE(int32_t id) {
  return PlaySoundEffect(&se_channel_, id, false, false);
}

int32_t CMorvane::PlaySELoop(int32_t id) {
  return PlaySoundEffect(&se_channel_, id, false, true);
}

int32_t CMorvane::PlaySE2(int32_t id) {
  return PlaySoundEffect(&se2_channel_, id, true, false);
}

int32_t CMorvane::StopSE() {
  se_channel_.Stop();
  return 0;
}

void CMorvane::PlaySystemSE(int32_t n) {
  if (n < 0 || n >= kSystemSoundCount) return;
  PlaySE2(kSystemSoundEntries[n]);
}

int32_t CMorvane::SetSEVolume(int32_t volume) {
  if (volume < 0 || volume > 100) return -1;
  se_channel_.SetVolume(VolumeToDecibels(int64_t{volume} * settings_.master_volume / 100));
  return 0;
}

int32_t CMorvane::SetSystemSEVolume(int32_t volume) {
  if (volume < 0 || volume > 100) return -1;
  se2_channel_.SetVolume(VolumeToDecibels(int64_t{volume} * settings_.master_volume / 100));
  return 0;
}

int32_t CMorvane::SetMasterVolume(int32_t volume) {
  if (volume < 0 || volume > 100) return -1;
  settings_.master_volume = volume;
  SetBGMVolume(settings_.music_volume);
  SetVoiceVolume(settings_.voice_volume, -1);
  SetSEVolume(settings_.effect_volume);
  return 0;
}
