// A sound buffer of the mixer: static or streaming PCM with volume, pan and frequency, locked in
// up to two regions, with position notifications that wake the threads streaming into it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/sound_types.h"

namespace plat {

class Mixer;

class SoundBuffer {
 public:
  ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  uint32_t GetSize() const { return size_; }
  // The buffer's format; for the primary buffer, the device's output format.
  int32_t GetFormat(WaveFormatEx* format) const;

  // Locks `bytes` from `offset` (or from the write cursor, or the whole buffer) and hands back
  // one or two regions (the second when the range wraps). The mixer waits for Unlock, so the
  // holder must only copy between the two calls.
  int32_t Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2, uint32_t* bytes2,
               uint32_t flags);
  int32_t Unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2);

  int32_t Play(uint32_t flags);
  int32_t Stop();
  int32_t SetCurrentPosition(uint32_t offset);
  int32_t GetCurrentPosition(uint32_t* play, uint32_t* write) const;
  int32_t GetStatus(uint32_t* status) const;

  int32_t SetVolume(int32_t volume);
  int32_t GetVolume(int32_t* volume) const;
  int32_t SetPan(int32_t pan);
  int32_t SetFrequency(uint32_t frequency);
  int32_t GetFrequency(uint32_t* frequency) const;

  // Position notifications (buffers made with kBufferCtrlPositionNotify, while stopped). Each
  // position is an auto-reset event, numbered in the order given.
  int32_t SetNotificationPositions(uint32_t count, const NotifyPosition* positions);
  // Waits until a notification is signalled and returns its number (the lowest when several are),
  // resetting it; kNotifyTimeout after timeout_ms (never with kNotifyWaitForever). Only this
  // buffer's notifications wake the waiter.
  int32_t WaitNotification(uint32_t timeout_ms);
  // Clears every signalled notification.
  void ResetNotifications();
  // Tells that a thread answers this buffer's notifications while it plays (set before Play by a
  // streaming player). Rendering on demand waits for that thread's answers; notifications of other
  // buffers are only kept for whoever asks.
  void SetStreamed(bool streamed);

 private:
  friend class Mixer;
  friend class SoundDevice;
  static constexpr uint32_t kMaxNotifications = 32;

  SoundBuffer(std::shared_ptr<Mixer> mixer, uint32_t caps, uint32_t size, const WaveFormatEx& format);
  bool IsPrimary() const { return (caps_ & kBufferPrimary) != 0; }
  // Called with the mixer's lock held.
  void UpdateGains();
  void Signal(uint32_t mask);
  void FireStop();

  std::shared_ptr<Mixer> mixer_;
  const uint32_t caps_;
  const uint32_t size_;
  const WaveFormatEx format_;
  const uint32_t frames_;

  // Sample data; data_mutex_ is held from Lock to Unlock and while the mixer reads.
  std::vector<uint8_t> data_;
  std::mutex data_mutex_;
  std::atomic<bool> locked_{false};

  // Play state, guarded by the mixer's lock.
  bool playing_ = false;
  bool looping_ = false;
  uint64_t position_ = 0;  // frames, 32.32 fixed point
  int32_t volume_ = 0;
  int32_t pan_ = 0;
  uint32_t frequency_;
  float gain_left_ = 1.0f;
  float gain_right_ = 1.0f;
  std::vector<uint32_t> notify_offsets_;
  uint32_t signalled_ = 0;  // one bit per notification
  bool handling_ = false;   // a waiter took a notification and has not come back to wait
  bool streamed_ = false;   // a thread answers the notifications
  bool unserved_ = false;   // the thread did not answer in time; on-demand rendering stops waiting
  // Wakes the waiter of this buffer's notifications, and no other thread.
  std::condition_variable notified_;
};

}  // namespace plat
