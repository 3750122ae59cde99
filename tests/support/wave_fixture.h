// RIFF/WAVE files built byte by byte, including malformed ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct RiffChunk {
  std::string id;  // four characters
  std::string body;
  int64_t size = -1;  // the size field when it must lie; -1: the body's size
};

// "RIFF", size, form, then the chunks as given (no padding).
std::string MakeRiff(const std::string& form, const std::vector<RiffChunk>& chunks, int64_t riff_size = -1);
// The 16-byte body of a "fmt " chunk (18 with extra_size when `with_extra`).
std::string FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avg_bytes, uint16_t block_align,
                       uint16_t bits, bool with_extra = false, uint16_t extra_size = 0);
// A well-formed PCM WAVE file.
std::string PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& samples);
// 16-bit samples as little-endian bytes.
std::string Samples16(const std::vector<int16_t>& samples);

}  // namespace testing_support
