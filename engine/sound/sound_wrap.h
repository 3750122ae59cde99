// CSoundWrap: one sound channel of the engine (music, script sound effects, system sounds). It
// plays an Ogg Vorbis member with the streaming Ogg player and any other member with the WAVE
// player (streamed), chosen by the member's extension, and forwards the sound-buffer operations to whichever
// of the two it opened last.
#pragma once

#include <cstdint>

#include "platform/audio/sound_types.h"

class CDSBObj;
class CDSObj;

class CSoundWrap {
 public:
  CSoundWrap() = default;
  virtual ~CSoundWrap();
  CSoundWrap(const CSoundWrap&) = delete;
  CSoundWrap& operator=(const CSoundWrap&) = delete;

  // Replaces whatever the channel holds by member `file` of archive `pack`; false when the member
  // cannot be read (the channel then holds the failed player, which plays nothing).
  bool Open(CDSObj* device, const char* file, const char* pack);
  // Releases and deletes both players.
  void Release();

  // The sound-buffer operations of the active player; without one they answer false and do nothing.
  bool IsPlaying();
  bool Rewind(int position);
  bool SetFrequency(int frequency);
  bool SetPan(int pan);
  bool SetVolume(int volume);
  void Stop();
  bool PlayLoop();
  bool Play();
  bool CreateBuffer(CDSObj* device, const plat::WaveFormatEx* format, uint32_t bytes);
  void ClearBuffer();
  // The active player's buffer state.
  bool IsCreated() const;
  bool HasVolume() const;

  // Whether the channel holds a player at all (opened and not released).
  bool HasPlayer() const { return active_ != nullptr; }
  // Whether the active player is the Ogg player.
  bool IsOgg() const { return active_ != nullptr && active_ == ogg_; }

 private:
  CDSBObj* ogg_ = nullptr;
  CDSBObj* wave_ = nullptr;
  CDSBObj* active_ = nullptr;
};
