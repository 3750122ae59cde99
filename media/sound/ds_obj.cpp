// CDSObj: device creation with the capability search, and secondary-buffer creation.
#include "media/sound/ds_obj.h"

#include <string>

#include "base/debug_trace.h"
#include "media/sound/dsb_obj.h"

namespace {

using plat::kBufferCtrlFrequency;
using plat::kBufferCtrlPan;
using plat::kBufferCtrlPositionNotify;
using plat::kBufferCtrlVolume;
using plat::kBufferGetCurrentPosition2;
using plat::kBufferGlobalFocus;
using plat::kBufferLocHardware;
using plat::kBufferLocSoftware;

// One list of a capability search: the choices from best to least, ending with "none".
struct Choices {
  // The list holds up to two real choices plus the trailing 0 that means "none".
  uint32_t flags[3];
  int count;
};

// Example: MakeChoices(true, Hardware, true, Software) gives {Hardware, Software, 0} with count 3,
// while MakeChoices(false, X) gives {0} with count 1.
Choices MakeChoices(bool with_first, uint32_t first, bool with_second = false, uint32_t second = 0) {
  Choices c{{0, 0, 0}, 0};
  if (with_first) c.flags[c.count++] = first;
  if (with_second) c.flags[c.count++] = second;
  c.flags[c.count++] = 0;
  return c;
}

}  // namespace

CDSObj::~CDSObj() {
  // Delete does nothing unless Create succeeded.
  if (created_) Delete();
}

void CDSObj::ReleaseAll() {
  // The primary buffer is stopped before it is released, and it is released before the device.
  if (primary_ != nullptr) primary_->Stop();
  primary_.reset();
  direct_sound_.reset();
}

bool CDSObj::Create(plat::NativeWindowHandle window, bool use_hardware) {
  // Calling Create again tears down the previous device first.
  if (created_) Delete();
  DebugTrace("警告：CDSObj::Create ドライバが見つからなかったのでデフォルトドライバを試します\n");
  bool ok = plat::SoundDevice::Create(&direct_sound_) == plat::kSoundOk;
  if (ok) {
    DebugTrace("情報：CDSObj::Create オブジェクト作成[デフォルトドライバ]\n");
    // The device is the program's own; there is no other program to share a cooperative level with.
    DebugTrace("情報：CDSObj::Create 協調レベル PRIORITY\n");
    // Without use_hardware the location list is only {0}, so no location flag is requested.
    const Choices location = MakeChoices(use_hardware, kBufferLocHardware, use_hardware, kBufferLocSoftware);
    const Choices volume = MakeChoices(true, kBufferCtrlVolume);
    const Choices pan = MakeChoices(true, kBufferCtrlPan);
    const Choices frequency = MakeChoices(true, kBufferCtrlFrequency);
    uint32_t accepted = 0;
    bool found = false;
    // The loops try combinations with the earliest choices first, and the frequency choice varies
    // fastest. The order is Hardware+Volume+Pan+Frequency, then Hardware+Volume+Pan, then
    // Hardware+Volume+Frequency, and so on. The first accepted combination ends every loop through
    // found.
    for (int l = 0; l < location.count && !found; ++l) {
      for (int v = 0; v < volume.count && !found; ++v) {
        for (int p = 0; p < pan.count && !found; ++p) {
          for (int f = 0; f < frequency.count && !found; ++f) {
            plat::SoundBufferDesc desc;
            desc.flags = plat::kBufferPrimary | location.flags[l] | volume.flags[v] | pan.flags[p] | frequency.flags[f];
            if (direct_sound_->CreateSoundBuffer(desc, &primary_) == plat::kSoundOk) {
              accepted = desc.flags;
              found = true;
            }
          }
        }
      }
    }
    // If no combination is accepted, including the one with no flags at all, creation fails.
    ok = found;
    if (found) {
      std::string line;
      if (accepted & kBufferLocHardware) line += " Hardware";
      if (accepted & kBufferCtrlVolume) line += " Volume";
      if (accepted & kBufferCtrlPan) line += " Pan";
      if (accepted & kBufferCtrlFrequency) line += " Frequency";
      DebugTrace("情報：CDSObj::Create プライマリバッファ作成%s\n", line.c_str());
      // The format of the accepted primary buffer becomes the default format for secondary
      // buffers.
      ok = primary_->GetFormat(&primary_format_) == plat::kSoundOk;
    }
    if (ok) {
      DebugTrace("情報：プライマリバッファフォーマット [%d Hz / %dBit / %s]\n",
                 static_cast<int>(primary_format_.samples_per_sec), static_cast<int>(primary_format_.bits_per_sample),
                 primary_format_.channels == 1 ? "Mono" : "Stereo");
      window_ = window;
      created_ = true;
      // The capabilities come from the flags actually accepted, not from the request. With
      // use_hardware set but only Software accepted, hardware_ stays false. These flags bound
      // every later secondary-buffer search.
      hardware_ = (accepted & kBufferLocHardware) != 0;
      volume_ = (accepted & kBufferCtrlVolume) != 0;
      pan_ = (accepted & kBufferCtrlPan) != 0;
      frequency_ = (accepted & kBufferCtrlFrequency) != 0;
      return true;
    }
  }
  // The failure path clears any partly made device or primary buffer, along with the window.
  ReleaseAll();
  created_ = false;
  window_ = nullptr;
  DebugTrace("失敗：CDSObj::Create インターフェースの作成に失敗\n");
  return false;
}

void CDSObj::Delete() {
  // Deleting twice is harmless.
  if (!created_) return;
  ReleaseAll();
  created_ = false;
  window_ = nullptr;
  hardware_ = volume_ = pan_ = frequency_ = false;
  DebugTrace("情報：CDSObj::Delete インスタンスを破棄した\n");
}

bool CDSObj::CreateSoundBuffer(CDSBObj* buffer, const plat::WaveFormatEx* format, uint32_t bytes) {
  if (direct_sound_ == nullptr || buffer == nullptr) return false;
  // The target is emptied first, so it stays empty when no combination is accepted.
  buffer->Release();
  // A null format means the primary buffer's format is used.
  if (format == nullptr) format = &primary_format_;
  // The location list always contains Software and then "none"; Hardware comes first only if the
  // primary buffer accepted it.
  const Choices location = MakeChoices(hardware_, kBufferLocHardware, true, kBufferLocSoftware);
  // A capability the primary buffer did not accept is never requested here, so the list is just
  // {0}.
  const Choices volume = MakeChoices(volume_, kBufferCtrlVolume);
  const Choices pan = MakeChoices(pan_, kBufferCtrlPan);
  const Choices frequency = MakeChoices(frequency_, kBufferCtrlFrequency);
  for (int l = 0; l < location.count; ++l) {
    for (int v = 0; v < volume.count; ++v) {
      for (int p = 0; p < pan.count; ++p) {
        for (int f = 0; f < frequency.count; ++f) {
          plat::SoundBufferDesc desc;
          desc.flags = kBufferGlobalFocus | kBufferGetCurrentPosition2 | location.flags[l] | volume.flags[v] |
                       pan.flags[p] | frequency.flags[f];
          desc.buffer_bytes = bytes;
          desc.format = format;
          std::unique_ptr<plat::SoundBuffer> made;
          // A refused combination moves on to the next, weaker one.
          if (direct_sound_->CreateSoundBuffer(desc, &made) != plat::kSoundOk) continue;
          std::string line;
          if (location.flags[l] == kBufferLocHardware) line += "Hardware ";
          if (volume.flags[v] != 0) line += "Volume ";
          if (pan.flags[p] != 0) line += "Pan ";
          if (frequency.flags[f] != 0) line += "Freq ";
          DebugTrace("情報：CDSObj::CreateSoundBuffer セカンダリバッファ作成 %s\n", line.c_str());
          // The buffer takes ownership, along with the capabilities this combination actually got.
          buffer->Attach(std::move(made), location.flags[l] == kBufferLocHardware, volume.flags[v] != 0,
                         pan.flags[p] != 0, frequency.flags[f] != 0);
          return true;
        }
      }
    }
  }
  // No combination was accepted, so the buffer is left released.
  return false;
}

bool CDSObj::CreateStreamSoundBuffer(CDSBObj* buffer, const plat::WaveFormatEx* format, uint32_t bytes) {
  if (direct_sound_ == nullptr || buffer == nullptr) return false;
  // The qualified call runs CDSBObj's own Release even if a derived class overrides it.
  buffer->CDSBObj::Release();
  if (format == nullptr) format = &primary_format_;
  // These flags go into every attempt; plat::kBufferStatic is requested instead of the software
  // location when the device has hardware.
  const uint32_t fixed = kBufferCtrlPositionNotify | kBufferGlobalFocus | kBufferGetCurrentPosition2 |
                         (hardware_ ? plat::kBufferStatic : kBufferLocSoftware);
  const Choices volume = MakeChoices(volume_, kBufferCtrlVolume);
  const Choices pan = MakeChoices(pan_, kBufferCtrlPan);
  const Choices frequency = MakeChoices(frequency_, kBufferCtrlFrequency);
  // Only volume, pan and frequency are varied here, in the same best-first order as for static
  // buffers.
  for (int v = 0; v < volume.count; ++v) {
    for (int p = 0; p < pan.count; ++p) {
      for (int f = 0; f < frequency.count; ++f) {
        plat::SoundBufferDesc desc;
        desc.flags = fixed | volume.flags[v] | pan.flags[p] | frequency.flags[f];
        desc.buffer_bytes = bytes;
        desc.format = format;
        std::unique_ptr<plat::SoundBuffer> made;
        if (direct_sound_->CreateSoundBuffer(desc, &made) != plat::kSoundOk) continue;
        std::string line;
        if (volume.flags[v] != 0) line += "Volume ";
        if (pan.flags[p] != 0) line += "Pan ";
        if (frequency.flags[f] != 0) line += "Freq ";
        DebugTrace("情報：CDSObj::CreateStreamSoundBuffer セカンダリバッファ作成 %s\n", line.c_str());
        // Hardware is always reported as false for streamed buffers.
        buffer->Attach(std::move(made), false, volume.flags[v] != 0, pan.flags[p] != 0, frequency.flags[f] != 0);
        return true;
      }
    }
  }
  return false;
}
