/*
 * Converts WAVE sample data to 16-bit PCM through the platform's codecs. Convert does a whole
 * block in one call to plat::DecodeWave. Begin, Continue and End run a member's data through the
 * one decoder_ kept in the object, so Begin must come first. On any failure the output bytes are
 * emptied and the error code is traced; a failed streaming step also closes the decoder, so
 * streaming has to start again with Begin.
 */
#include "media/sound/wave_conv.h"

#include <cstdio>
#include <string>

#include "base/debug_trace.h"

bool CWaveConv::Convert(ConvertedSampleBlock* out, const WaveSampleBlock& in) {
  const int32_t result = plat::DecodeWave(reinterpret_cast<const uint8_t*>(in.format), in.format_bytes, in.data,
                                          in.bytes, &out->format, &out->data);
  if (result == plat::kWaveCodecOk) return true;
  out->data.clear();
  DebugTrace("失敗：CWaveConv::Convert 変換に失敗した (Error Code:%x)\n", static_cast<unsigned>(result));
  return false;
}

bool CWaveConv::Failed(ConvertedSampleBlock* out, int32_t result) {
  out->data.clear();
  decoder_.Close();
  DebugTrace("失敗：CWaveConv::Convert 変換に失敗した (Error Code:%x)\n", static_cast<unsigned>(result));
  return false;
}

bool CWaveConv::Begin(ConvertedSampleBlock* out, const WaveSampleBlock& in) {
  out->data.clear();
  const int32_t result = decoder_.Open(reinterpret_cast<const uint8_t*>(in.format), in.format_bytes, &out->format);
  // Failed always returns false, so this is true only when the decoder opened.
  return result == plat::kWaveCodecOk || Failed(out, result);
}

bool CWaveConv::Continue(ConvertedSampleBlock* out, const uint8_t* data, uint32_t bytes) {
  const int32_t result = decoder_.Decode(data, bytes, &out->data);
  // A failure discards all PCM appended so far, not just this chunk's.
  return result == plat::kWaveCodecOk || Failed(out, result);
}

bool CWaveConv::End(ConvertedSampleBlock* out) {
  const int32_t result = decoder_.Finish(&out->data);
  return result == plat::kWaveCodecOk || Failed(out, result);
}

// Prints to stderr the platform's reason for the format tag, or a general one when it gives none;
// null names print as empty.
void ReportUnplayableWave(const char* file, const char* pack, uint16_t format_tag) {
  std::string why = plat::WaveDecoderProblem(format_tag);
  if (why.empty()) why = "its compressed data cannot be decoded";
  std::fprintf(stderr, "morvane: sound %s in %s: %s\n", file != nullptr ? file : "", pack != nullptr ? pack : "",
               why.c_str());
}
