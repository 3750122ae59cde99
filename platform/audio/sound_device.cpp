// The default sound device: format checks, capability policy and the choice of output.
#include "platform/audio/sound_device.h"

#include <mutex>

#include "platform/audio/mixer.h"
#include "platform/audio/sdl_sound_output.h"
#include "platform/system/headless.h"

namespace plat {
namespace {

// Two 16-bit channels make a 4-byte frame, so 44100 frames a second is 176400 bytes a second; the
// mixer is built with this format.
constexpr WaveFormatEx kOutputFormat = {kWaveFormatPcm, 2, 44100, 44100 * 4, 4, 16, 0};
// These flags are ORed into the policy's mask in CreateSoundBuffer, so a policy that leaves them
// out still accepts them.
constexpr uint32_t kAlwaysAccepted = kBufferGlobalFocus | kBufferGetCurrentPosition2;

std::mutex g_policy_mutex;
SoundDevicePolicy g_policy;

// Example: mono 8-bit at 22050 Hz passes only with block_align 1 and avg_bytes_per_sec 22050;
// stereo 16-bit needs block_align 4.
bool IsPlayableFormat(const WaveFormatEx& f) {
  return f.format_tag == kWaveFormatPcm && (f.channels == 1 || f.channels == 2) &&
         (f.bits_per_sample == 8 || f.bits_per_sample == 16) && f.block_align == f.channels * f.bits_per_sample / 8 &&
         f.samples_per_sec >= kFrequencyMin && f.samples_per_sec <= kFrequencyMax &&
         f.avg_bytes_per_sec == f.samples_per_sec * f.block_align;
}

}  // namespace

void SetSoundDevicePolicy(const SoundDevicePolicy& policy) {
  std::lock_guard<std::mutex> lock(g_policy_mutex);
  g_policy = policy;
}

SoundDevicePolicy GetSoundDevicePolicy() {
  std::lock_guard<std::mutex> lock(g_policy_mutex);
  return g_policy;
}

SoundDevice::SoundDevice() : mixer_(std::make_shared<Mixer>(kOutputFormat)) {}

SoundDevice::~SoundDevice() {
  // Closing the output stops the callback before the mixer can go away.
  output_.reset();
}

int32_t SoundDevice::Create(std::unique_ptr<SoundDevice>* device) {
  if (device == nullptr) return kSoundInvalidParam;
  // Cleared first so that every failure below leaves the caller holding null.
  device->reset();
  if (GetSoundDevicePolicy().creation_fails) return kSoundNoDriver;
  std::unique_ptr<SoundDevice> d(new SoundDevice());
  // Headless, output_ stays null, which makes IsRenderedOnDemand true and lets Render mix.
  if (!IsHeadless()) {
    auto output = std::make_unique<SdlSoundOutput>();
    // On failure `d` is destroyed here and nothing reaches the caller.
    if (!output->Open(d->mixer_.get())) return kSoundNoDriver;
    d->output_ = std::move(output);
  }
  *device = std::move(d);
  return kSoundOk;
}

int32_t SoundDevice::CreateSoundBuffer(const SoundBufferDesc& desc, std::unique_ptr<SoundBuffer>* buffer) {
  if (buffer == nullptr) return kSoundInvalidParam;
  buffer->reset();
  const uint32_t flags = desc.flags;
  if ((flags & kBufferLocHardware) != 0 && (flags & kBufferLocSoftware) != 0) return kSoundInvalidParam;
  // Example: with kBufferCtrlPan removed from supported_caps, a request with that flag fails,
  // while kBufferGlobalFocus still passes.
  if ((flags & ~(GetSoundDevicePolicy().supported_caps | kAlwaysAccepted)) != 0) return kSoundControlUnavailable;
  if ((flags & kBufferPrimary) != 0) {
    // The primary buffer takes no format, size or notifications; it gets size 0 and the mixer's
    // output format.
    if (desc.format != nullptr || desc.buffer_bytes != 0 || (flags & kBufferCtrlPositionNotify) != 0) {
      return kSoundInvalidParam;
    }
    buffer->reset(new SoundBuffer(mixer_, flags, 0, mixer_->output_format()));
    return kSoundOk;
  }
  if (desc.format == nullptr) return kSoundInvalidParam;
  if (!IsPlayableFormat(*desc.format)) return kSoundBadFormat;
  if (desc.buffer_bytes < kBufferSizeMin || desc.buffer_bytes > kBufferSizeMax ||
      desc.buffer_bytes < desc.format->block_align) {
    return kSoundInvalidParam;
  }
  buffer->reset(new SoundBuffer(mixer_, flags, desc.buffer_bytes, *desc.format));
  return kSoundOk;
}

bool SoundDevice::IsOutputAsleep() const {
  // Always false when rendering on demand, since there is no output to sleep.
  return output_ != nullptr && mixer_->IsOutputAsleep();
}

bool SoundDevice::Render(int16_t* out, uint32_t frames) {
  // Refused while a real output runs, so the callback and this call never both pull from the
  // mixer.
  if (output_ != nullptr || out == nullptr) return false;
  // Before mixing for what earlier calls signalled, and after, so that the caller sees the
  // streams' answers (a refill, a stop) to what this call signalled.
  mixer_->WaitForStreams();
  mixer_->Mix(out, frames);
  mixer_->WaitForStreams();
  return true;
}

}  // namespace plat
