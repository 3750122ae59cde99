// Background music: play, stop, and the change that fades the old piece out before the next one
// starts. The current piece and its looped flag are kept in the stage record.
#include <algorithm>
#include <cstdio>

#include "engine/app/morvane.h"
#include "engine/script/script_flags.h"
#include "engine/sound/sound_tables.h"
#include "engine/sound/sound_texts.h"

namespace {

constexpr uint32_t kDefaultFadeFrames = 120;

}  // namespace

// The current piece and its looped flag live in the stage record (saved with a slot).
bool CMorvane::PlayMusic(int32_t id, bool looped) {
  StageRecord& record = stages_.stage_record;
  if (scenario_.settings.music_muted != 0) {
    // Only recorded, so a save made now still names the piece.
    record.music = id;
    record.music_looped = looped;
    sound_.music_channel.Stop();
    return true;
  }
  if (sound_.bgm_fade.fading != 0) {
    // The running change goes on and ends with this piece.
    sound_.bgm_fade.next_bgm = id;
    sound_.bgm_fade.next_looped = looped ? 1 : 0;
    record.music = id;
    record.music_looped = looped;
    return true;
  }
  if (id == -1) {
    sound_.music_channel.Stop();
    record.music = -1;
    record.music_looped = looped;
    return true;
  }
  if (!LoadBGM(id)) {
    record.music = -1;
    record.music_looped = looped;
    return false;
  }
  record.music = id;
  record.music_looped = looped;
  SetBGMVolume(scenario_.settings.music_volume);
  if (looped) {
    sound_.music_channel.PlayLoop();
  } else {
    sound_.music_channel.Play();
  }
  return true;
}

bool CMorvane::PlayBGM(int32_t id) {
  return PlayMusic(id, true);
}

bool CMorvane::PlayBGMOnce(int32_t id) {
  return PlayMusic(id, false);
}

void CMorvane::StopBGM() {
  if (sound_.bgm_fade.fading != 0) {
    sound_.bgm_fade.next_bgm = -1;
    stages_.stage_record.music = -1;
    return;
  }
  // The current id stays, so a save made now still records the piece.
  sound_.music_channel.Stop();
}

void CMorvane::ChangeBGM(int32_t id) {
  StageRecord& record = stages_.stage_record;
  if (scenario_.settings.music_muted != 0) {
    record.music = id;
    return;
  }
  if (id == record.music) return;
  if (sound_.bgm_fade.fading != 0) {
    sound_.bgm_fade.next_bgm = id;
    sound_.bgm_fade.next_looped = 1;
    record.music = id;
    return;
  }
  if (record.music == -1) {
    PlayBGM(id);
    return;
  }
  sound_.bgm_fade.fading = 1;
  sound_.bgm_fade.old_bgm = record.music;
  sound_.bgm_fade.next_bgm = id;
  sound_.bgm_fade.next_looped = 1;
  sound_.bgm_fade.start_frame = GetFrameCount();
  sound_.bgm_fade.length = GetBGMFadeTime();
  sound_.bgm_fade.end_frame = sound_.bgm_fade.start_frame + sound_.bgm_fade.length;
  record.music = id;
}

uint32_t CMorvane::GetBGMFadeTime() {
  const int32_t milliseconds = SPTGetFlagValue(FLAG_MUSIC_FADE_TIME);
  if (milliseconds == 0) return kDefaultFadeFrames;
  SPTSetFlagValue(FLAG_MUSIC_FADE_TIME, 0);
  const int64_t frames = static_cast<int64_t>(milliseconds) * 60 / 1000;
  return static_cast<uint32_t>(std::max<int64_t>(frames, 1));
}

void CMorvane::UpdateBGMFade() {
  if (sound_.bgm_fade.fading == 0) return;
  const uint32_t now = GetFrameCount();
  if (now < sound_.bgm_fade.end_frame && sound_.bgm_fade.length != 0) {
    // The old piece falls linearly from the music volume towards silence.
    const int64_t left = sound_.bgm_fade.end_frame - now;
    SetBGMVolume(static_cast<int32_t>(left * scenario_.settings.music_volume / sound_.bgm_fade.length));
    return;
  }
  sound_.bgm_fade.fading = 0;
  if (sound_.bgm_fade.next_bgm == -1) {
    sound_.music_channel.Stop();
  } else if (!LoadBGM(sound_.bgm_fade.next_bgm)) {
    stages_.stage_record.music = -1;
    char text[96];
    std::snprintf(text, sizeof text, sound_texts::kBgmOpenFailed, sound_.bgm_fade.next_bgm);
    ErrorBox(text);
  } else {
    if (sound_.bgm_fade.next_looped != 0) {
      sound_.music_channel.PlayLoop();
    } else {
      sound_.music_channel.Play();
    }
    stages_.stage_record.music_looped = sound_.bgm_fade.next_looped != 0;
  }
  SetBGMVolume(scenario_.settings.music_volume);
}

void CMorvane::RewindBGM() {
  sound_.music_channel.Rewind(0);
}

int32_t CMorvane::SetBGMVolume(int32_t volume) {
  if (volume < 0 || volume > 100) return -1;
  sound_.music_channel.SetVolume(VolumeToDecibels(int64_t{volume} * scenario_.settings.master_volume / 100));
  return 0;
}

void CMorvane::ResumeBGM() {
  if (stages_.stage_record.music == -1 || scenario_.settings.music_muted != 0) return;
  SetBGMVolume(scenario_.settings.music_volume);
  if (stages_.stage_record.music_looped) {
    sound_.music_channel.PlayLoop();
  } else {
    sound_.music_channel.Play();
  }
}
