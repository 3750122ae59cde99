// Reading a RIFF/WAVE member: the "fmt " and "data" chunks, with every size checked against what
// the member holds before anything is allocated.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/sound_types.h"

// Sequential access to the bytes of a member.
class WaveSource {
 public:
  virtual ~WaveSource() = default;
  // Bytes read (fewer at the end), or -1.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  // Moves forward; false when that would pass the end.
  virtual bool Skip(uint32_t count) = 0;
  // Bytes left after the current position.
  virtual uint32_t Remaining() = 0;
};

struct WaveData {
  // The head of the "fmt " chunk (a short PCM chunk gets a zero extra size).
  plat::WaveFormatEx format{};
  // The "fmt " chunk as stored, with a compressed format's codec data (at least 18 bytes).
  std::vector<uint8_t> format_bytes;
  std::vector<uint8_t> samples;
};

// Finds the first RIFF form "WAVE" (at any multiple of 4 bytes, after other RIFF forms) and reads
// its format and sample data, which may come in either order. False on any malformed or truncated
// member: no "RIFF", a RIFF size below 4, a chunk past the member, a "fmt " chunk shorter than its
// format needs.
bool ReadWave(WaveSource& source, WaveData* wave);
