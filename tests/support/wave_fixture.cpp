/*
 * Builds RIFF/WAVE byte strings for tests from little-endian writers: a RIFF wrapper whose size
 * fields can be forced to any value, a fmt chunk body, and a PCM file assembled from both.
 */
#include "tests/support/wave_fixture.h"

namespace testing_support {
namespace {

void Put16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8));
}

void Put32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string MakeRiff(const std::string& form, const std::vector<RiffChunk>& chunks, int64_t riff_size) {
  std::string body = form;
  for (const RiffChunk& c : chunks) {
    body += c.id;
    // A negative size writes the body's real length; any other value is written as given.
    Put32(&body, static_cast<uint32_t>(c.size >= 0 ? c.size : static_cast<int64_t>(c.body.size())));
    body += c.body;
  }
  std::string out = "RIFF";
  // The RIFF size counts the form tag and every chunk header and body, not its own 8 bytes: "WAVE"
  // with a 16-byte fmt and a 4-byte data body is 4 + 24 + 12 = 40.
  Put32(&out, static_cast<uint32_t>(riff_size >= 0 ? riff_size : static_cast<int64_t>(body.size())));
  return out + body;
}

std::string FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avg_bytes, uint16_t block_align,
                       uint16_t bits, bool with_extra, uint16_t extra_size) {
  std::string out;
  Put16(&out, tag);
  Put16(&out, channels);
  Put32(&out, rate);
  Put32(&out, avg_bytes);
  Put16(&out, block_align);
  Put16(&out, bits);
  if (with_extra) Put16(&out, extra_size);
  return out;
}

std::string PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& samples) {
  // Bytes per frame: 2 channels of 16 bits give 4, and 44100 Hz then gives 176400 bytes per
  // second.
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  return MakeRiff("WAVE", {{"fmt ", FormatBody(1, channels, rate, rate * align, align, bits)}, {"data", samples}});
}

std::string Samples16(const std::vector<int16_t>& samples) {
  std::string out;
  for (int16_t s : samples) Put16(&out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace testing_support
