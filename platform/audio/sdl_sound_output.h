// Sound output through SDL2 audio: a callback that pulls about 10 ms at a time from the mixer.
#pragma once

#include <cstdint>

namespace plat {

class Mixer;

class SdlSoundOutput {
 public:
  SdlSoundOutput() = default;
  ~SdlSoundOutput();
  SdlSoundOutput(const SdlSoundOutput&) = delete;
  SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

  // Opens the default output device in the mixer's format and starts pulling.
  bool Open(Mixer* mixer);
  void Close();

 private:
  static void Callback(void* userdata, uint8_t* stream, int length);

  Mixer* mixer_ = nullptr;
  uint32_t device_ = 0;
  bool subsystem_ = false;
};

}  // namespace plat
