// Sound effects: channel 1 plays the script's sounds, channel 2 the system sounds.
#include <cstdio>

#include "engine/app/morvane.h"
#include "engine/sound/sound_tables.h"
#include "engine/sound/sound_texts.h"

// Channel 1 plays the script's sound effects, channel 2 the system sounds. The players answer 0, or
// -1 when the sound could not be opened (after the error box).
int32_t CMorvane::PlaySoundEffect(CSoundWrap* channel, int32_t id, bool second_channel, bool looped) {
  // The channel is stopped and released first, so a previous sound is always cut off. The channel
  // is also left empty when effects are muted or the load fails.
  channel->Stop();
  channel->Release();
  if (scenario_.settings.effects_muted != 0) return 0;
  // The loader chosen by second_channel must be the one that fills the channel passed in. PlaySE2
  // pairs se2_channel with true, and the other callers pair se_channel with false.
  if (!(second_channel ? LoadSE2(id) : LoadSE(id))) {
    char text[64];
    std::snprintf(text, sizeof text, sound_texts::kSeOpenFailed, id);
    ErrorBox(text);
    return -1;
  }
  // The effect volume is scaled by the master volume in 64 bits before the table lookup. For
  // example, 80*50/100 = 40.
  channel->SetVolume(
      VolumeToDecibels(int64_t{scenario_.settings.effect_volume} * scenario_.settings.master_volume / 100));
  if (looped) {
    channel->PlayLoop();
  } else {
    channel->Play();
  }
  return 0;
}

int32_t CMorvane::PlaySE(int32_t id) {
  return PlaySoundEffect(&sound_.se_channel, id, false, false);
}

int32_t CMorvane::PlaySELoop(int32_t id) {
  return PlaySoundEffect(&sound_.se_channel, id, false, true);
}

int32_t CMorvane::PlaySE2(int32_t id) {
  return PlaySoundEffect(&sound_.se2_channel, id, true, false);
}

int32_t CMorvane::StopSE() {
  sound_.se_channel.Stop();
  return 0;
}

void CMorvane::PlaySystemSE(int32_t n) {
  // Numbers outside 0..6 are ignored. The others map through kSystemSoundEntries to a sound-table
  // entry on the second channel.
  if (n < 0 || n >= kSystemSoundCount) return;
  PlaySE2(kSystemSoundEntries[n]);
}

int32_t CMorvane::SetSEVolume(int32_t volume) {
  // Out-of-range volumes give -1 and leave the channel unchanged.
  if (volume < 0 || volume > 100) return -1;
  sound_.se_channel.SetVolume(VolumeToDecibels(int64_t{volume} * scenario_.settings.master_volume / 100));
  return 0;
}

int32_t CMorvane::SetSystemSEVolume(int32_t volume) {
  if (volume < 0 || volume > 100) return -1;
  sound_.se2_channel.SetVolume(VolumeToDecibels(int64_t{volume} * scenario_.settings.master_volume / 100));
  return 0;
}

int32_t CMorvane::SetMasterVolume(int32_t volume) {
  if (volume < 0 || volume > 100) return -1;
  // The master volume is stored before the setters run, because each of them reads it.
  scenario_.settings.master_volume = volume;
  SetBGMVolume(scenario_.settings.music_volume);
  SetVoiceVolume(scenario_.settings.voice_volume, -1);
  SetSEVolume(scenario_.settings.effect_volume);
  return 0;
}
