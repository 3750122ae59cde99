// SDL2 audio output. 512 frames at 44100 Hz is 11.6 ms of latency; SDL converts when the hardware
// wants another rate or format, so the mixer's format never changes. While nothing plays the
// callback sleeps in the mixer, which holds SDL's audio thread still: SDL2 keeps calling a paused
// device's thread, so pausing the device would not spare its wake-ups.
#include "platform/audio/sdl_sound_output.h"

#include <SDL2/SDL.h>

#include "platform/audio/mixer.h"

namespace plat {

SdlSoundOutput::~SdlSoundOutput() {
  Close();
}

bool SdlSoundOutput::Open(Mixer* mixer) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_ = true;
  mixer_ = mixer;
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = static_cast<int>(mixer->output_format().samples_per_sec);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = &SdlSoundOutput::Callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Close();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSoundOutput::Close() {
  if (device_ != 0) {
    // A callback asleep for want of sound must return before the device's thread can be joined.
    mixer_->ReleaseOutput();
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
  mixer_ = nullptr;
}

void SdlSoundOutput::Callback(void* userdata, uint8_t* stream, int length) {
  auto* self = static_cast<SdlSoundOutput*>(userdata);
  self->mixer_->MixForOutput(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
}

}  // namespace plat
