// CDSBObj: the static sound buffer, and through its virtual operations the sound-buffer interface
// that every player shares (static WAVE, streamed WAVE, streamed Ogg, whole-file Ogg).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/sound_buffer.h"

class CDSObj;

class CDSBObj {
 public:
  CDSBObj() = default;
  virtual ~CDSBObj();
  CDSBObj(const CDSBObj&) = delete;
  CDSBObj& operator=(const CDSBObj&) = delete;

  // The sound-buffer interface, in this order.
  virtual bool IsPlaying();
  virtual bool Rewind(int position);
  virtual bool SetFrequency(int frequency);
  virtual bool SetPan(int pan);
  virtual bool SetVolume(int volume);
  virtual void Stop();
  virtual bool PlayLoop();
  virtual bool Play();
  // Loads member `file` of archive `pack` (both Shift-JIS) and creates the buffer on `device`.
  virtual bool Load(CDSObj* device, const char* file, const char* pack);
  virtual void Release();
  virtual bool CreateBuffer(CDSObj* device, const plat::WaveFormatEx* format, uint32_t bytes);

  // Fills the whole buffer with zero bytes.
  void ClearBuffer();

  bool IsCreated() const { return created_; }
  bool HasHardware() const { return hardware_; }
  bool HasVolume() const { return volume_; }
  bool HasPan() const { return pan_; }
  bool HasFrequency() const { return frequency_; }

 protected:
  plat::SoundBuffer* buffer() const { return buffer_.get(); }
  // Copies `bytes` into the buffer from `offset` through a lock; false when the lock fails.
  bool WriteBuffer(uint32_t offset, const uint8_t* data, uint32_t bytes);

 private:
  friend class CDSObj;
  void Attach(std::unique_ptr<plat::SoundBuffer> buffer, bool hardware, bool volume, bool pan, bool frequency);

  std::unique_ptr<plat::SoundBuffer> buffer_;
  bool created_ = false;
  bool hardware_ = false;
  bool pan_ = false;
  bool volume_ = false;
  bool frequency_ = false;
};
