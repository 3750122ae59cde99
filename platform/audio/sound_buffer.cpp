// Sound buffers: play state and controls under the mixer's lock, sample data under the buffer's own.
#include "platform/audio/sound_buffer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/audio/mixer.h"

namespace plat {
namespace {

// Hundredths of a decibel to a linear gain; the bottom of the range is silence.
double DecibelGain(int32_t hundredths) {
  // kVolumeMin and below give exact silence; otherwise the gain is 10 raised to hundredths over
  // 2000, so -600 gives 10^-0.3, about 0.5.
  if (hundredths <= kVolumeMin) return 0.0;
  return std::pow(10.0, static_cast<double>(hundredths) / 2000.0);
}

}  // namespace

// frames_ is zero when block_align is zero. Data starts at 0x80 for 8-bit (the unsigned midpoint)
// or 0 otherwise, so a new buffer plays silence.
SoundBuffer::SoundBuffer(std::shared_ptr<Mixer> mixer, uint32_t caps, uint32_t size, const WaveFormatEx& format)
    : mixer_(std::move(mixer)),
      caps_(caps),
      size_(size),
      format_(format),
      frames_(format.block_align != 0 ? size / format.block_align : 0),
      data_(size, format.bits_per_sample == 8 ? 0x80 : 0x00),
      frequency_(format.samples_per_sec) {
  // Primary buffers stay out of the mixer; only the others are mixed and unregistered again in the
  // destructor.
  if (!IsPrimary()) mixer_->Register(this);
}

SoundBuffer::~SoundBuffer() {
  if (!IsPrimary()) mixer_->Unregister(this);
}

int32_t SoundBuffer::GetFormat(WaveFormatEx* format) const {
  if (format == nullptr) return kSoundInvalidParam;
  *format = format_;
  return kSoundOk;
}

int32_t SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2,
                          uint32_t* bytes2, uint32_t flags) {
  if (IsPrimary() || region1 == nullptr || bytes1 == nullptr) return kSoundInvalidCall;
  // The entire-buffer flag replaces both offset and size, while from-write-cursor replaces only
  // the offset, with the current cursor.
  if ((flags & kLockEntireBuffer) != 0) {
    offset = 0;
    bytes = size_;
  } else if ((flags & kLockFromWriteCursor) != 0) {
    uint32_t play = 0;
    GetCurrentPosition(&play, &offset);
  }
  if (offset >= size_ || bytes == 0 || bytes > size_) return kSoundInvalidParam;
  bool expected = false;
  // locked_ admits one Lock at a time: a second Lock before Unlock fails instead of blocking on
  // data_mutex_, which the mixer takes to read samples.
  if (!locked_.compare_exchange_strong(expected, true)) return kSoundInvalidCall;
  data_mutex_.lock();
  // A range past the end wraps: with size 1000, offset 800 and 400 bytes, 200 bytes come at offset
  // 800 and 200 at the start.
  const uint32_t first = std::min(bytes, size_ - offset);
  *region1 = data_.data() + offset;
  *bytes1 = first;
  if (region2 != nullptr) *region2 = first < bytes ? data_.data() : nullptr;
  if (bytes2 != nullptr) *bytes2 = bytes - first;
  return kSoundOk;
}

int32_t SoundBuffer::Unlock(void*, uint32_t, void*, uint32_t) {
  // The region arguments are ignored; this only releases what Lock took.
  if (!locked_.load()) return kSoundInvalidCall;
  data_mutex_.unlock();
  locked_.store(false);
  return kSoundOk;
}

int32_t SoundBuffer::Play(uint32_t flags) {
  if (IsPrimary()) return kSoundOk;
  std::lock_guard<std::mutex> lock(mixer_->mutex);
  playing_ = true;
  // Play on a playing buffer only updates looping; the position stays, so Play after Stop resumes
  // where it left off.
  looping_ = (flags & kPlayLooping) != 0;
  // Wakes an output pull that sleeps for want of sound.
  mixer_->OnPlay();
  return kSoundOk;
}

int32_t SoundBuffer::Stop() {
  if (IsPrimary()) return kSoundOk;
  std::lock_guard<std::mutex> lock(mixer_->mutex);
  // Stop notifications fire only on the change from playing to stopped.
  if (playing_) {
    playing_ = false;
    FireStop();
  }
  return kSoundOk;
}

void SoundBuffer::FireStop() {
  uint32_t mask = 0;
  for (size_t n = 0; n < notify_offsets_.size(); ++n) {
    if (notify_offsets_[n] == kNotifyOffsetStop) mask |= 1u << n;
  }
  Signal(mask);
}

void SoundBuffer::Signal(uint32_t mask) {
  if (mask == 0) return;
  // Bits accumulate until WaitNotification takes them one at a time.
  signalled_ |= mask;
  notified_.notify_all();
  mixer_->changed.notify_all();  // a stop may end what on-demand rendering waits for
}

int32_t SoundBuffer::SetCurrentPosition(uint32_t offset) {
  if (IsPrimary()) return kSoundInvalidCall;
  if (offset >= size_) return kSoundInvalidParam;
  std::lock_guard<std::mutex> lock(mixer_->mutex);
  // The offset is rounded down to a whole frame and stored as 32.32 fixed point: offset 1001 with
  // block_align 4 gives frame 250.
  position_ = static_cast<uint64_t>(offset / format_.block_align) << 32;
  return kSoundOk;
}

int32_t SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
  if (IsPrimary()) return kSoundInvalidCall;
  std::lock_guard<std::mutex> lock(mixer_->mutex);
  // The play and write cursors are the same: the whole-frame part of position_, in bytes.
  const uint32_t cursor = static_cast<uint32_t>(position_ >> 32) * format_.block_align;
  if (play != nullptr) *play = cursor;
  if (write != nullptr) *write = cursor;
  return kSoundOk;
}

int32_t SoundBuffer::GetStatus(uint32_t* status) const {
  if (status == nullptr) return kSoundInvalidParam;
  if (IsPrimary()) {
    *status = kStatusPlaying | kStatusLooping;
    return kSoundOk;
  }
  std::lock_guard<std::mutex> lock(mixer_->mutex);
  *status = playing_ ? (kStatusPlaying | (looping_ ? kStatusLooping : 0)) : 0;
  return kSoundOk;
}

void SoundBuffer::UpdateGains() {
  const double volume = DecibelGain(volume_);
  // Pan attenuates only the far side: pan 1000 leaves the right side at full gain and scales the
  // left by DecibelGain(-1000), about 0.32.
  const double left = pan_ > 0 ? DecibelGain(-pan_) : 1.0;
  const double right = pan_ < 0 ? DecibelGain(pan_) : 1.0;
  gain_left_ = static_cast<float>(volume * left);
  gain_right_ = static_cast<float>(volume * right);
}

int32_t SoundBuffer::SetVolume(int32_t volume) {
  if ((caps_ & kBufferCtrlVolume) == 0) return kSoundControlUnavailable;
  if (volume < kVolumeMin || volume > kVolumeMax) return kSoundInvalidParam;
  std::lock_guard<std::mutex> lock(mixer_->mutex);
  volume_ = volume;
  UpdateGains();
  return kSoundOk;
}

int32_t SoundBuffer::GetVolume(int32_t* volume) const {
  if ((caps_ & kBufferCtrlVolume) == 0) return kSoundControlUnavailable;
  std::lock_guard<std::mutex> lock(mixer_->mutex);
  *volume = volume_;
  return kSoundOk;
}

int32_t SoundBuffer::SetPan(int32_t pan) {
  if ((caps_ & kBufferCtrlPan) == 0) return kSoundControlUnavailable;
  if (pan < kPanLeft || pan > kPanRight) return kSoundInvalidParam;
  std::lock_guard<std::mutex> lock(mixer_->mutex);
  pan_ = pan;
  UpdateGains();
  return kSoundOk;
}

int32_t SoundBuffer::SetFrequency(uint32_t frequency) {
  if ((caps_ & kBufferCtrlFrequency) == 0) return kSoundControlUnavailable;
  // kFrequencyOriginal resets to the format's own rate before the range check.
  if (frequency == kFrequencyOriginal) frequency = format_.samples_per_sec;
  if (frequency < kFrequencyMin || frequency > kFrequencyMax) return kSoundInvalidParam;
  std::lock_guard<std::mutex> lock(mixer_->mutex);
  frequency_ = frequency;
  return kSoundOk;
}

int32_t SoundBuffer::GetFrequency(uint32_t* frequency) const {
  if ((caps_ & kBufferCtrlFrequency) == 0) return kSoundControlUnavailable;
  std::lock_guard<std::mutex> lock(mixer_->mutex);
  *frequency = frequency_;
  return kSoundOk;
}

int32_t SoundBuffer::SetNotificationPositions(uint32_t count, const NotifyPosition* positions) {
  if ((caps_ & kBufferCtrlPositionNotify) == 0) return kSoundControlUnavailable;
  if (count > kMaxNotifications || (count > 0 && positions == nullptr)) return kSoundInvalidParam;
  for (uint32_t i = 0; i < count; ++i) {
    // Each offset must lie inside the buffer unless it is the stop marker.
    if (positions[i].offset != kNotifyOffsetStop && positions[i].offset >= size_) return kSoundInvalidParam;
  }
  std::lock_guard<std::mutex> lock(mixer_->mutex);
  if (playing_) return kSoundInvalidCall;
  notify_offsets_.clear();
  for (uint32_t i = 0; i < count; ++i) notify_offsets_.push_back(positions[i].offset);
  // Replacing the list drops pending signals, whose bit indexes referred to the old list; a
  // playing buffer is refused above.
  signalled_ = 0;
  return kSoundOk;
}

int32_t SoundBuffer::WaitNotification(uint32_t timeout_ms) {
  std::unique_lock<std::mutex> lock(mixer_->mutex);
  // Calling again marks the previous notification handled and wakes WaitForStreams.
  if (handling_) {
    handling_ = false;
    mixer_->changed.notify_all();
  }
  const auto signalled = [this] { return signalled_ != 0; };
  if (timeout_ms == kNotifyWaitForever) {
    notified_.wait(lock, signalled);
  } else if (!notified_.wait_for(lock, std::chrono::milliseconds(timeout_ms), signalled)) {
    return kNotifyTimeout;
  }
  // The lowest set bit is taken first: with bits 1 and 3 pending, 1 is returned and 3 stays.
  const int32_t index = __builtin_ctz(signalled_);
  signalled_ &= ~(1u << index);
  // handling_ holds WaitForStreams until this thread comes back to wait; unserved_ is cleared
  // because the thread answered.
  handling_ = true;
  unserved_ = false;
  return index;
}

void SoundBuffer::SetStreamed(bool streamed) {
  std::lock_guard<std::mutex> lock(mixer_->mutex);
  streamed_ = streamed;
  // Switching streaming on or off clears any earlier give-up by WaitForStreams and wakes it to
  // recheck.
  unserved_ = false;
  mixer_->changed.notify_all();
}

void SoundBuffer::ResetNotifications() {
  std::lock_guard<std::mutex> lock(mixer_->mutex);
  signalled_ = 0;
  handling_ = false;
  mixer_->changed.notify_all();
}

}  // namespace plat
