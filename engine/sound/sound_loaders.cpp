// The sound loaders: a table entry (music, sound effects) or a character's voice onto its channel.
// They do not wait for the render thread, which never touches sound.
#include <cstdio>
#include <string>

#include "base/debug_trace.h"
#include "engine/app/morvane.h"
#include "engine/sound/sound_texts.h"

// Opens a table entry on a channel without starting it; true also when that kind of sound is muted
// and nothing was opened. The other loaders do the same.
bool CMorvane::LoadBGM(int32_t n) {
  sound_.music_channel.Release();
  if (n < 0 || n >= kMusicTableSize) return false;
  if (scenario_.settings.music_muted != 0) return true;
  const ResourceEntry& entry = scenario_.resource_tables.music[n];
  DebugTrace(sound_texts::kTraceLoadBgm, n, entry.name.GetString());
  const std::string name = EntryMemberName(entry.name.GetString());
  if (name.empty()) return false;
  const char* archive = entry.extra == 0 ? sound_texts::kMusicArchive : sound_texts::kMusicArchiveOther;
  if (!sound_.music_channel.Open(&sound_.sound_device, name.c_str(), archive)) {
    char text[320];
    std::snprintf(text, sizeof text, sound_texts::kBgmLoadFailed, name.c_str(), archive);
    DebugLog(text);
    return false;
  }
  return true;
}

bool CMorvane::LoadSoundEffect(CSoundWrap* channel, int32_t n) {
  channel->Release();
  if (n < 0 || n >= kSoundTableSize) return false;
  if (scenario_.settings.effects_muted != 0) return true;
  const ResourceEntry& entry = scenario_.resource_tables.sounds[n];
  DebugTrace(sound_texts::kTraceLoadSe, n, entry.name.GetString());
  const std::string name = EntryMemberName(entry.name.GetString());
  if (name.empty()) return false;
  const char* archive = scenario_.ini_config.useima ? sound_texts::kSoundArchiveIma : sound_texts::kSoundArchive;
  if (!channel->Open(&sound_.sound_device, name.c_str(), archive)) {
    char text[320];
    std::snprintf(text, sizeof text, sound_texts::kSeLoadFailed, name.c_str(), archive);
    DebugLog(text);
    return false;
  }
  return true;
}

bool CMorvane::LoadSE(int32_t n) {
  return LoadSoundEffect(&sound_.se_channel, n);
}

bool CMorvane::LoadSE2(int32_t n) {
  return LoadSoundEffect(&sound_.se2_channel, n);
}

bool CMorvane::LoadCV(int32_t character, int32_t number) {
  if (scenario_.settings.voices_muted != 0) return true;
  DebugTrace(sound_texts::kTraceLoadCv, character, number);
  char archive[32];
  char member[32];
  std::snprintf(archive, sizeof archive, sound_texts::kVoiceArchiveFormat, character);
  std::snprintf(member, sizeof member, sound_texts::kVoiceMemberFormat, number);
  if (sound_.voice_channel.Load(&sound_.sound_device, member, archive)) return true;
  DebugTrace(sound_texts::kTraceLoadCvFailed, member, archive);
  return false;
}
