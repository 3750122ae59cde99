// Character voices and the spoken system messages.
#include <cstdio>

#include "base/random.h"
#include "engine/app/morvane.h"
#include "engine/sound/sound_tables.h"
#include "engine/sound/sound_texts.h"

// Characters outside 0..kVoiceCharacterCount-1 get -1, which IsVoiceOff and SetVoiceVolume read as
// having no voice setting.
int32_t CMorvane::GetVoiceSettingIndex(int32_t character) {
  if (character < 0 || character >= kVoiceCharacterCount) return -1;
  return kVoiceSettingIndex[character];
}

// True when no voice of the character sounds: voices muted, a character without a voice setting, or
// its voice switched off.
bool CMorvane::IsVoiceOff(int32_t character) const {
  if (scenario_.settings.voices_muted != 0) return true;
  const int32_t index = GetVoiceSettingIndex(character);
  return index < 0 || scenario_.settings.voice_off[index] != 0;
}

// The previous voice is stopped and released first, so a muted character or a failed load leaves
// the channel silent rather than still playing the old line. Answers 0 also when the voice is off,
// and -1 only after LoadCV fails and the error box has been shown.
int32_t CMorvane::PlayVoice(int32_t character, int32_t number) {
  sound_.voice_channel.Stop();
  sound_.voice_channel.Release();
  if (IsVoiceOff(character)) return 0;
  if (!LoadCV(character, number)) {
    char text[96];
    std::snprintf(text, sizeof text, sound_texts::kVoiceOpenFailed, character, number);
    ErrorBox(text);
    return -1;
  }
  SetVoiceVolume(scenario_.settings.voice_volume, character);
  sound_.voice_channel.Play();
  return 0;
}

int32_t CMorvane::StopVoice() {
  sound_.voice_channel.Stop();
  return 0;
}

int32_t CMorvane::SetVoiceVolume(int32_t volume, int32_t character) {
  if (volume < 0 || volume > 100) return -1;
  // E.g. volume 80 with master volume 50 gives 40, and a character setting of 75 then gives 30,
  // which VolumeToDecibels converts. A volume outside 0..100 answers -1 and changes nothing, and
  // character -1 skips the per-character factor.
  int64_t level = int64_t{volume} * scenario_.settings.master_volume / 100;
  const int32_t index = character != -1 ? GetVoiceSettingIndex(character) : -1;
  if (index >= 0) level = level * scenario_.settings.character_voice_volume[index] / 100;
  sound_.voice_channel.SetVolume(VolumeToDecibels(level));
  return 0;
}

void CMorvane::PlaySystemVoice(int32_t situation, int32_t character) {
  // With character -1 a random row that has a voice for the situation plays. Otherwise only the
  // character's first row counts, and when that row has no voice for the situation nothing plays,
  // even if a later row of the same character has one.
  if (situation < 0 || situation >= kSystemVoiceSituations) return;
  if (character == -1) {
    int32_t rows[kSystemVoiceRows];
    int32_t count = 0;
    for (int32_t r = 0; r < kSystemVoiceRows; ++r) {
      if (kSystemVoices[r].voices[situation] != -1) rows[count++] = r;
    }
    if (count == 0) return;
    // E.g. three eligible rows and 10 in the low 16 bits: 10 % 3 = 1 picks the second eligible
    // row.
    const SystemVoiceRow& row = kSystemVoices[rows[(Random() & 0xFFFF) % count]];
    PlayVoice(row.character, row.voices[situation]);
    return;
  }
  for (const SystemVoiceRow& row : kSystemVoices) {
    if (row.character != character) continue;
    if (row.voices[situation] != -1) PlayVoice(character, row.voices[situation]);
    return;
  }
}
