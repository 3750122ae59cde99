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
  // For rendering on demand: waits until the threads streaming into playing buffers have taken
  // every signalled notification and gone back to waiting, so that what is mixed next does not
  // depend on thread timing. A thread that does not answer within ten seconds is no longer waited for.
  void WaitForStreams();

  // Guards the play state of every buffer of the device and their notifications.
  std::mutex mutex;
  std::condition_variable changed;

 private:
  static constexpr uint32_t kSliceFrames = 1024;

  void MixSlice(int16_t* out, uint32_t frames);

  const WaveFormatEx output_format_;
  std::vector<SoundBuffer*> buffers_;
  std::vector<float> accumulator_;
};

}  // namespace plat
