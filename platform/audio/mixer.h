// The mixer behind a sound device: sums every playing buffer in float, clips to 16 bits and
// signals the buffers' position notifications. Internal to the audio module.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/sound_types.h"

namespace plat {

class SoundBuffer;

class Mixer {
 public:
  explicit Mixer(const WaveFormatEx& output_format);

  const WaveFormatEx& output_format() const { return output_format_; }

  void Register(SoundBuffer* buffer);
  void Unregister(SoundBuffer* buffer);

  // Mixes `frames` interleaved stereo frames into `out`.
  void Mix(int16_t* out, uint32_t frames);
  // Mixes for an output that pulls at its own pace. While no buffer plays, a few pulls of silence
  // let the device play out to silence, and then the pull sleeps until a buffer plays, so an idle
  // output costs no wake-ups; the pull that wakes mixes the new sound from its first frame.
  // After ReleaseOutput it never sleeps.
  void MixForOutput(int16_t* out, uint32_t frames);
  void ReleaseOutput();
  // An output's pull sleeps (for tests).
  bool IsOutputAsleep();
  // Called with `mutex` held when a buffer starts playing.
  void OnPlay();
  // For rendering on demand: waits until the threads streaming into playing buffers have taken
  // every signalled notification and gone back to waiting, so that what is mixed next does not
  // depend on thread timing. A thread that does not answer within ten seconds is no longer waited for.
  void WaitForStreams();

  // Guards the play state of every buffer of the device and their notifications.
  std::mutex mutex;
  std::condition_variable changed;

 private:
  static constexpr uint32_t kSliceFrames = 1024;
  // Pulls of pure silence before an idle output sleeps: the device's own queue then holds
  // nothing but silence when it runs dry, so stopping makes no click.
  static constexpr int kSilentPullsBeforeSleep = 2;

  void MixLocked(int16_t* out, uint32_t frames);
  void MixSlice(int16_t* out, uint32_t frames);
  bool AnyPlaying() const;

  const WaveFormatEx output_format_;
  std::vector<SoundBuffer*> buffers_;
  std::vector<float> accumulator_;
  // The output's pull (guarded by `mutex`).
  int silent_pulls_ = 0;
  bool output_asleep_ = false;
  bool output_released_ = false;
  std::condition_variable output_wake_;
};

}  // namespace plat
