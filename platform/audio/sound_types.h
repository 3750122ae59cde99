// Formats, flags and result codes of the sound device and its buffers. The numeric values are the
// ones the players store and compare, so they keep the classic sound-API numbering.
#pragma once

#include <cstdint>

namespace plat {

#pragma pack(push, 1)
// A wave format as stored in a WAVE file's "fmt " chunk (18 bytes with the extra-size field).
struct WaveFormatEx {
  uint16_t format_tag;
  uint16_t channels;
  uint32_t samples_per_sec;
  uint32_t avg_bytes_per_sec;
  uint16_t block_align;
  uint16_t bits_per_sample;
  uint16_t extra_size;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormatEx) == 18);

constexpr uint16_t kWaveFormatPcm = 1;

// Buffer capability flags.
constexpr uint32_t kBufferPrimary = 0x00000001;
constexpr uint32_t kBufferStatic = 0x00000002;
constexpr uint32_t kBufferLocHardware = 0x00000004;
constexpr uint32_t kBufferLocSoftware = 0x00000008;
constexpr uint32_t kBufferCtrlFrequency = 0x00000020;
constexpr uint32_t kBufferCtrlPan = 0x00000040;
constexpr uint32_t kBufferCtrlVolume = 0x00000080;
constexpr uint32_t kBufferCtrlPositionNotify = 0x00000100;
constexpr uint32_t kBufferGlobalFocus = 0x00008000;
constexpr uint32_t kBufferGetCurrentPosition2 = 0x00010000;

// Play, status and lock flags.
constexpr uint32_t kPlayLooping = 0x1;
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusLooping = 0x4;
constexpr uint32_t kLockFromWriteCursor = 0x1;
constexpr uint32_t kLockEntireBuffer = 0x2;

// Notification offset meaning "the buffer stopped".
constexpr uint32_t kNotifyOffsetStop = 0xFFFFFFFF;

// Ranges of the controls: volume in hundredths of a decibel, pan, frequency in Hz (0 = the format's).
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 200000;
constexpr uint32_t kFrequencyOriginal = 0;

// Buffer sizes the device accepts.
constexpr uint32_t kBufferSizeMin = 4;
constexpr uint32_t kBufferSizeMax = 0x0FFFFFFF;

// Result codes (0 success, negative failure).
constexpr int32_t kSoundOk = 0;
constexpr int32_t kSoundInvalidParam = static_cast<int32_t>(0x80070057);
constexpr int32_t kSoundOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr int32_t kSoundControlUnavailable = static_cast<int32_t>(0x8878001E);
constexpr int32_t kSoundInvalidCall = static_cast<int32_t>(0x88780032);
constexpr int32_t kSoundBadFormat = static_cast<int32_t>(0x88780064);
constexpr int32_t kSoundNoDriver = static_cast<int32_t>(0x88780078);

// Result of SoundBuffer::WaitNotification when nothing was signalled in time.
constexpr int32_t kNotifyTimeout = -1;
// The time-out of a wait that ends only with a notification.
constexpr uint32_t kNotifyWaitForever = 0xFFFFFFFF;

struct SoundBufferDesc {
  uint32_t flags = 0;
  uint32_t buffer_bytes = 0;             // 0 for the primary buffer
  const WaveFormatEx* format = nullptr;  // null for the primary buffer
};

struct NotifyPosition {
  uint32_t offset;  // byte offset in the buffer, or kNotifyOffsetStop
};

}  // namespace plat
