// CWaveConv: turns WAVE data in any format the platform's codecs decode into 16-bit PCM: a whole
// block on its own (Convert), or a member's data chunk after chunk through one decoder (Begin,
// Continue, End), so a streamed member sounds exactly as the whole of it converted at once.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/sound_types.h"
#include "platform/video/wave_codec.h"

// A block of sample data in a format. `format` points at the "fmt " chunk as stored (a
// WaveFormatEx followed by its extra_size bytes of codec data), `format_bytes` long.
struct WaveSampleBlock {
  const plat::WaveFormatEx* format = nullptr;
  uint32_t format_bytes = 0;
  uint32_t bytes = 0;
  const uint8_t* data = nullptr;
};

// A converted block, owned by the caller: the PCM format and the converted bytes.
struct ConvertedSampleBlock {
  plat::WaveFormatEx format{};
  std::vector<uint8_t> data;
  uint32_t bytes() const { return static_cast<uint32_t>(data.size()); }
};

class CWaveConv {
 public:
  // False (after its trace) when no codec decodes the format or the data gives nothing.
  bool Convert(ConvertedSampleBlock* out, const WaveSampleBlock& in);

  // Opens the decoder for the format of `in` (its data is not used); `out` gets the PCM format
  // and is emptied.
  bool Begin(ConvertedSampleBlock* out, const WaveSampleBlock& in);
  // Appends to `out` the PCM of the next bytes of the data.
  bool Continue(ConvertedSampleBlock* out, const uint8_t* data, uint32_t bytes);
  // The data has ended: appends the rest the decoder holds; the next Continue starts the data anew.
  bool End(ConvertedSampleBlock* out);
  void Close() { decoder_.Close(); }

 private:
  bool Failed(ConvertedSampleBlock* out, int32_t result);

  plat::WaveDecoder decoder_;
};
