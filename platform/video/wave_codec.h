// Compressed WAVE data to PCM and back, through the codec library: the converter the players use
// for every format tag the library decodes (IMA and Microsoft ADPCM, A-law, mu-law, MPEG audio
// and the rest), and the encoder the tools use to write such files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound_types.h"

namespace plat {

// Result codes of the converter (0 success).
constexpr int32_t kWaveCodecOk = 0;
constexpr int32_t kWaveCodecNoDecoder = static_cast<int32_t>(0x80040200);  // no codec for the tag
constexpr int32_t kWaveCodecBadFormat = static_cast<int32_t>(0x80040201);  // the format cannot be opened
constexpr int32_t kWaveCodecBadData = static_cast<int32_t>(0x80040202);    // nothing could be decoded
constexpr int32_t kWaveCodecOutOfMemory = static_cast<int32_t>(0x8007000E);

// Decodes one block of WAVE data in the format `format` (the "fmt " chunk as stored: a
// WaveFormatEx followed by extra_size bytes of codec data; `format_bytes` is its full size) into
// 16-bit PCM of the same rate and channel count. Every call stands alone (a new decoder each
// time); a stream read in pieces uses WaveDecoder instead.
int32_t DecodeWave(const uint8_t* format, size_t format_bytes, const uint8_t* data, size_t bytes,
                   WaveFormatEx* out_format, std::vector<uint8_t>* out);

// One decoder over the data of one WAVE member handed over in pieces of any size. Frames that
// span two pieces and the codec's running state (MPEG audio's bit reservoir and overlap) carry
// over, so the pieces decode to exactly the samples of the whole data decoded at once.
class WaveDecoder {
 public:
  WaveDecoder();
  ~WaveDecoder();
  WaveDecoder(const WaveDecoder&) = delete;
  WaveDecoder& operator=(const WaveDecoder&) = delete;

  // Opens a decoder for the format (as DecodeWave takes it); `out_format` gets the PCM format.
  int32_t Open(const uint8_t* format, size_t format_bytes, WaveFormatEx* out_format);
  // Appends to `out` the PCM of the next `bytes` of data.
  int32_t Decode(const uint8_t* data, size_t bytes, std::vector<uint8_t>* out);
  // The data has ended: appends what the decoder still holds, then starts afresh, so the next
  // Decode takes the data from its beginning again (a loop).
  int32_t Finish(std::vector<uint8_t>* out);
  void Close();
  bool IsOpen() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether the library has a decoder for the format tag.
bool HasWaveDecoder(uint16_t format_tag);
// Why data of the format tag cannot be decoded (the codec library that cannot be opened, or the
// tag it has no decoder for); empty when it can.
std::string WaveDecoderProblem(uint16_t format_tag);

// The codecs the encoder writes, by the name the tools take.
struct WaveEncoding {
  const char* name;  // "pcm", "ima", "msadpcm", "alaw", "mulaw", "mp3", "mp2"
  uint16_t format_tag;
};
const std::vector<WaveEncoding>& WaveEncodings();

// Encodes interleaved 16-bit PCM (`channels`, `rate`) into a whole RIFF/WAVE file in the named
// codec. False with a message in `error` for an unknown codec or a failing encoder.
bool EncodeWaveFile(const std::string& codec, uint16_t channels, uint32_t rate, const int16_t* samples, size_t frames,
                    std::string* file, std::string* error);

}  // namespace plat
