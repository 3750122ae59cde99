// CDSObj: the program's one sound device. Opens the default device, finds the best primary-buffer
// capabilities it accepts and creates every secondary buffer with the best capabilities left.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/sound_device.h"
#include "platform/window/native_handle.h"

class CDSBObj;

class CDSObj {
 public:
  CDSObj() = default;
  virtual ~CDSObj();
  CDSObj(const CDSObj&) = delete;
  CDSObj& operator=(const CDSObj&) = delete;

  bool Create(plat::NativeWindowHandle window, bool use_hardware);
  void Delete();
  // Creates the secondary buffer of a static player into `buffer` (format null: the primary format).
  bool CreateSoundBuffer(CDSBObj* buffer, const plat::WaveFormatEx* format, uint32_t bytes);
  // The same for a streamed player, with position notification; the player's stream survives.
  bool CreateStreamSoundBuffer(CDSBObj* buffer, const plat::WaveFormatEx* format, uint32_t bytes);

  const plat::WaveFormatEx& GetPrimaryFormat() const { return primary_format_; }
  bool IsCreated() const { return created_; }
  bool HasHardware() const { return hardware_; }
  bool HasVolume() const { return volume_; }
  bool HasPan() const { return pan_; }
  bool HasFrequency() const { return frequency_; }
  // The device itself (null when not created); tests render its output through it.
  plat::SoundDevice* GetDevice() const { return direct_sound_.get(); }

 private:
  void ReleaseAll();

  std::unique_ptr<plat::SoundDevice> direct_sound_;
  std::unique_ptr<plat::SoundBuffer> primary_;
  bool hardware_ = false;
  bool pan_ = false;
  bool volume_ = false;
  bool frequency_ = false;
  bool created_ = false;
  plat::NativeWindowHandle window_ = nullptr;
  plat::WaveFormatEx primary_format_{};
};
