// The sound device: the system's default output, the mixer and the buffers made on it. Output goes
// through SDL2 audio with a small buffer, or, headless, is rendered on demand by the caller.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/sound_buffer.h"
#include "platform/audio/sound_types.h"

namespace plat {

class Mixer;
class SdlSoundOutput;

// What the default device accepts; tests replace it to take capabilities away or make the device
// fail. Flags outside supported_caps make buffer creation fail with kSoundControlUnavailable
// (kBufferGlobalFocus and kBufferGetCurrentPosition2 are always accepted).
struct SoundDevicePolicy {
  bool creation_fails = false;
  uint32_t supported_caps = kBufferPrimary | kBufferStatic | kBufferLocSoftware | kBufferCtrlFrequency |
                            kBufferCtrlPan | kBufferCtrlVolume | kBufferCtrlPositionNotify;
};
void SetSoundDevicePolicy(const SoundDevicePolicy& policy);
SoundDevicePolicy GetSoundDevicePolicy();

class SoundDevice {
 public:
  ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Opens the default device: SDL2 audio, or rendering on demand when headless.
  static int32_t Create(std::unique_ptr<SoundDevice>* device);

  // The primary buffer (kBufferPrimary, no format, no size) or a secondary buffer.
  int32_t CreateSoundBuffer(const SoundBufferDesc& desc, std::unique_ptr<SoundBuffer>* buffer);

  // 44100 Hz, 16-bit, stereo.

  // Rendering on demand (headless devices only): mixes the next `frames` stereo frames into `out`
  // after the streaming threads have answered every notification already given, so the result is
  // the same on every run.
  bool IsRenderedOnDemand() const { return output_ == nullptr; }
  bool Render(int16_t* out, uint32_t frames);

  // The real output sleeps because nothing plays (see Mixer::MixForOutput).
  bool IsOutputAsleep() const;

 private:
  SoundDevice();

  std::shared_ptr<Mixer> mixer_;
  std::unique_ptr<SdlSoundOutput> output_;
};

}  // namespace plat
