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

bool CMorvane::PlayMusic(int32_t id, bool looped) {
  StageRecord& record = stage_record_;
  if (settings_.music_muted != 0) {
    // Only recorded, so a save made now still names the piece.
    record.music = id;
    record.music_looped = looped;
    music_channel_.Stop();
    return true;
  }
  if (bgm_fade_.fading != 0) {
    // The running change goes on and ends with this piece.
    bgm_fade_.next_bgm = id;
    bgm_fade_.next_looped = looped ? 1 : 0;
    record.music = id;
    record.music_looped = looped;
    return true;
  }
  if (id == -1) {
    music_channel_.Stop();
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
  SetBGMVolume(settings_.music_volume);
  if (looped) {
    music_channel_.PlayLoop();
  } else {
    music_channel_.Play();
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
  if (bgm_fade_.fading != 0) {
    bgm_fade_.next_bgm = -1;
    stage_record_.music = -1;
    return;
  }
  // The current id stays, so a save made now still records the piece.
  music_channel_.Stop();
}

void CMorvane::ChangeBGM(int32_t id) {
  StageRecord& record = stage_record_;
  if (settings_.music_muted != 0) {
    record.music = id;
    return;
  }
  if (id == record.music) return;
  if (bgm_fade_.fading != 0) {
    bgm_fade_.next_bgm = id;
    bgm_fade_.next_looped = 1;
    record.music = id;
    return;
  }
  if (record.music == -1) {
    PlayBGM(id);
    return;
  }
  bgm_fade_.fading = 1;
  bgm_fade_.old_bgm = record.music;
  bgm_fade_.next_bgm = id;
  bgm_fade_.next_looped = 1;
  bgm_fade_.start_frame = GetFrameCount();
  bgm_fade_.length = GetBGMFadeTime();
  bgm_fade_.end_frame = bgm_fade_.start_frame + bgm_fade_.length;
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
  if (bgm_fade_.fading == 0) return;
  const uint32_t now = GetFrameCount();
  if (now < bgm_fade_.end_frame && bgm_fade_.length != 0) {
    // The old piece falls linearly from the music volume towards silence.
    const int64_t left = bgm_fade_.end_frame - now;
    SetBGMVolume(static_cast<int32_t>(left * settings_.music_volume / bgm_fade_.length));
    return;
  }
  bgm_fade_.fading = 0;
  if (bgm_fade_.next_bgm == -1) {
    music_channel_.Stop();
  } else if (!LoadBGM(bgm_fade_.next_bgm)) {
    stage_record_.music = -1;
    char text[96];
    std::snprintf(text, sizeof text, sound_texts::kBgmOpenFailed, bgm_fade_.next_bgm);
    ErrorBox(text);
  } else {
    if (bgm_fade_.next_looped != 0) {
      music_channel_.PlayLoop();
    } else {
      music_channel_.Play();
    }
    stage_record_.music_looped = bgm_fade_.next_looped != 0;
  }
  SetBGMVolume(settings_.music_volume);
}

void CMorvane::RewindBGM() {
  music_channel_.Rewind(0);
}

int32_t CMorvane::SetBGMVolume(int32_t volume) {
  if (volume < 0 || volume > 100) return -1;
  music_channel_.SetVolume(VolumeToDecibels(int64_t{volume} * settings_.master_volume / 100));
  return 0;
}

void CMorvane::ResumeBGM() {
  if (stage_record_.music == -1 || settings_.music_muted != 0) return;
  SetBGMVolume(settings_.music_volume);
  if (stage_record_.music_looped) {
    music_channel_.PlayLoop();
  } else {
    music_channel_.Play();
  }
}
