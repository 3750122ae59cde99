// A WAVE source over bytes in memory (fuzzing, and members already read whole).
#pragma once

#include <algorithm>
#include <cstring>

#include "media/sound/wave_file.h"

class MemoryWaveSource : public WaveSource {
 public:
  MemoryWaveSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  int32_t Read(void* buffer, int32_t count) override {
    if (count < 0) return -1;
    // The count is clamped to the bytes left, so a read at the end returns 0 and position_ never
    // passes size_.
    const size_t n = std::min(static_cast<size_t>(count), size_ - position_);
    if (n > 0) std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return static_cast<int32_t>(n);
  }
  bool Skip(uint32_t count) override {
    // A skip past the end fails without moving; a skip to exactly the end succeeds.
    if (count > size_ - position_) return false;
    position_ += count;
    return true;
  }
  uint32_t Remaining() override {
    const size_t left = size_ - position_;
    // Saturates at the largest uint32_t rather than wrapping for very large inputs.
    return left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(left);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};
