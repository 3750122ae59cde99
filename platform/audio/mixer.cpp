// Float mixing with linear resampling, decibel volume and pan, and position notifications.
#include "platform/audio/mixer.h"

#include <algorithm>
#include <chrono>

#include "platform/audio/sound_buffer.h"

namespace plat {
namespace {

constexpr float kFractionScale = 1.0f / 4294967296.0f;
constexpr uint64_t kWholeFrame = uint64_t{1} << 32;

inline float SampleValue(uint8_t s) {
  return static_cast<float>((static_cast<int>(s) - 128) * 256);
}
inline float SampleValue(int16_t s) {
  return static_cast<float>(s);
}

// Mixes up to `frames` output frames of one buffer into `out` (interleaved stereo) and advances
// `position`. Returns the frames produced; `ended` tells that a one-shot buffer ran out.
template <typename T, int kChannels>
uint32_t MixFrames(const T* src, uint32_t count, uint64_t& position, uint64_t step, bool looping, float gain_left,
                   float gain_right, float* out, uint32_t frames, bool* ended) {
  const uint64_t length = static_cast<uint64_t>(count) << 32;
  if (step == kWholeFrame && (position & 0xFFFFFFFFu) == 0 && position < length) {
    // At the output's own rate from a whole frame the neighbour weighs nothing: runs of source
    // frames are added as they stand, up to the buffer's end.
    uint32_t k = 0;
    while (k < frames) {
      const uint32_t i = static_cast<uint32_t>(position >> 32);
      const uint32_t run = std::min(frames - k, count - i);
      const T* from = src + static_cast<size_t>(i) * kChannels;
      float* to = out + static_cast<size_t>(k) * 2;
      for (uint32_t r = 0; r < run; ++r) {
        if constexpr (kChannels == 1) {
          const float v = SampleValue(from[r]);
          to[2 * r] += v * gain_left;
          to[2 * r + 1] += v * gain_right;
        } else {
          to[2 * r] += SampleValue(from[2 * r]) * gain_left;
          to[2 * r + 1] += SampleValue(from[2 * r + 1]) * gain_right;
        }
      }
      k += run;
      position += static_cast<uint64_t>(run) << 32;
      if (position >= length) {
        if (!looping) {
          *ended = true;
          return k;
        }
        position %= length;
      }
    }
    return frames;
  }
  for (uint32_t k = 0; k < frames; ++k) {
    const uint32_t i = static_cast<uint32_t>(position >> 32);
    const float f = static_cast<float>(position & 0xFFFFFFFFu) * kFractionScale;
    uint32_t j = i + 1;
    bool has_next = true;
    if (j >= count) {
      if (looping) {
        j = 0;
      } else {
        has_next = false;  // past the end of a one-shot buffer is silence
      }
    }
    if constexpr (kChannels == 1) {
      const float s0 = SampleValue(src[i]);
      const float s1 = has_next ? SampleValue(src[j]) : 0.0f;
      const float v = s0 + (s1 - s0) * f;
      out[2 * k] += v * gain_left;
      out[2 * k + 1] += v * gain_right;
    } else {
      const float l0 = SampleValue(src[2 * i]), r0 = SampleValue(src[2 * i + 1]);
      const float l1 = has_next ? SampleValue(src[2 * j]) : 0.0f;
      const float r1 = has_next ? SampleValue(src[2 * j + 1]) : 0.0f;
      out[2 * k] += (l0 + (l1 - l0) * f) * gain_left;
      out[2 * k + 1] += (r0 + (r1 - r0) * f) * gain_right;
    }
    position += step;
    if (position >= length) {
      if (!looping) {
        *ended = true;
        return k + 1;
      }
      position %= length;
    }
  }
  return frames;
}

// The clamped value rounded half to even, as lrint in the default rounding mode: added to 1.5 * 2^23
// a value of the sample range lands where floats are whole numbers. Unlike a call per sample the
// loop over a slice vectorises.
inline int16_t ToSample(float v) {
  constexpr float kRound = 12582912.0f;
  const float c = std::clamp(v, -32768.0f, 32767.0f);
  return static_cast<int16_t>(static_cast<int32_t>((c + kRound) - kRound));
}

}  // namespace

Mixer::Mixer(const WaveFormatEx& output_format)
    : output_format_(output_format), accumulator_(static_cast<size_t>(kSliceFrames) * 2) {}

void Mixer::Register(SoundBuffer* buffer) {
  std::lock_guard<std::mutex> lock(mutex);
  buffers_.push_back(buffer);
}

void Mixer::Unregister(SoundBuffer* buffer) {
  std::lock_guard<std::mutex> lock(mutex);
  buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
  changed.notify_all();
}

void Mixer::Mix(int16_t* out, uint32_t frames) {
  std::lock_guard<std::mutex> lock(mutex);
  MixLocked(out, frames);
}

bool Mixer::AnyPlaying() const {
  return std::any_of(buffers_.begin(), buffers_.end(), [](const SoundBuffer* b) { return b->playing_; });
}

void Mixer::MixForOutput(int16_t* out, uint32_t frames) {
  std::unique_lock<std::mutex> lock(mutex);
  if (AnyPlaying()) {
    silent_pulls_ = 0;
  } else if (silent_pulls_ < kSilentPullsBeforeSleep) {
    ++silent_pulls_;
  } else {
    output_asleep_ = true;
    output_wake_.wait(lock, [this] { return output_released_ || AnyPlaying(); });
    output_asleep_ = false;
    silent_pulls_ = 0;
  }
  MixLocked(out, frames);
}

void Mixer::ReleaseOutput() {
  std::lock_guard<std::mutex> lock(mutex);
  output_released_ = true;
  output_wake_.notify_all();
}

bool Mixer::IsOutputAsleep() {
  std::lock_guard<std::mutex> lock(mutex);
  return output_asleep_;
}

void Mixer::OnPlay() {
  if (output_asleep_) output_wake_.notify_all();
}

void Mixer::MixLocked(int16_t* out, uint32_t frames) {
  while (frames > 0) {
    const uint32_t n = std::min(frames, kSliceFrames);
    MixSlice(out, n);
    out += static_cast<size_t>(n) * 2;
    frames -= n;
  }
}

void Mixer::MixSlice(int16_t* out, uint32_t frames) {
  float* acc = accumulator_.data();
  std::fill(acc, acc + static_cast<size_t>(frames) * 2, 0.0f);
  for (SoundBuffer* b : buffers_) {
    if (!b->playing_) continue;
    const uint64_t step = (static_cast<uint64_t>(b->frequency_) << 32) / output_format_.samples_per_sec;
    const uint64_t start = b->position_;
    uint32_t produced;
    bool ended = false;
    {
      std::lock_guard<std::mutex> data_lock(b->data_mutex_);
      const uint8_t* data = b->data_.data();
      const bool eight_bit = b->format_.bits_per_sample == 8;
      const bool mono = b->format_.channels == 1;
      const float gl = b->gain_left_, gr = b->gain_right_;
      if (eight_bit && mono) {
        produced =
            MixFrames<uint8_t, 1>(data, b->frames_, b->position_, step, b->looping_, gl, gr, acc, frames, &ended);
      } else if (eight_bit) {
        produced =
            MixFrames<uint8_t, 2>(data, b->frames_, b->position_, step, b->looping_, gl, gr, acc, frames, &ended);
      } else if (mono) {
        produced = MixFrames<int16_t, 1>(reinterpret_cast<const int16_t*>(data), b->frames_, b->position_, step,
                                         b->looping_, gl, gr, acc, frames, &ended);
      } else {
        produced = MixFrames<int16_t, 2>(reinterpret_cast<const int16_t*>(data), b->frames_, b->position_, step,
                                         b->looping_, gl, gr, acc, frames, &ended);
      }
    }
    // Which notification offsets the cursor reached: the byte range [start, start + advanced).
    const uint64_t start_frame = start >> 32;
    const uint64_t advanced_frames =
        ended ? b->frames_ - start_frame : ((start & 0xFFFFFFFFu) + step * static_cast<uint64_t>(produced)) >> 32;
    const uint64_t block = b->format_.block_align;
    const uint64_t size = static_cast<uint64_t>(b->frames_) * block;
    const uint64_t start_byte = start_frame * block;
    const uint64_t advanced = advanced_frames * block;
    uint32_t mask = 0;
    for (size_t n = 0; n < b->notify_offsets_.size(); ++n) {
      const uint32_t offset = b->notify_offsets_[n];
      if (offset == kNotifyOffsetStop) continue;
      if (advanced >= size || (offset + size - start_byte) % size < advanced) mask |= 1u << n;
    }
    if (ended) {
      // A one-shot buffer stops at its end and starts again from the beginning on the next Play.
      b->playing_ = false;
      b->position_ = 0;
      for (size_t n = 0; n < b->notify_offsets_.size(); ++n) {
        if (b->notify_offsets_[n] == kNotifyOffsetStop) mask |= 1u << n;
      }
    }
    if (mask != 0) {
      b->signalled_ |= mask;
      b->notified_.notify_all();
    }
  }
  for (uint32_t i = 0; i < frames * 2; ++i) out[i] = ToSample(acc[i]);
}

void Mixer::WaitForStreams() {
  std::unique_lock<std::mutex> lock(mutex);
  auto waits_for = [](const SoundBuffer* b) {
    return b->playing_ && b->streamed_ && !b->unserved_ && (b->signalled_ != 0 || b->handling_);
  };
  auto busy = [&] { return std::any_of(buffers_.begin(), buffers_.end(), waits_for); };
  // A safety net only: a streaming thread answers within milliseconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  if (changed.wait_until(lock, deadline, [&] { return !busy(); })) return;
  for (SoundBuffer* b : buffers_) {
    if (waits_for(b)) b->unserved_ = true;
  }
}

}  // namespace plat
