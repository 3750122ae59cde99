// The WAVE reader shared by the static player and the fuzz target.
#include "media/sound/wave_file.h"

#include <cstring>

namespace {

constexpr uint32_t kPcmFormatSize = 16;                         // without the extra-size field
constexpr uint32_t kFormatExSize = sizeof(plat::WaveFormatEx);  // 18

uint32_t LittleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// A zero count succeeds without reading, a count beyond int32_t is refused, and a short read
// fails.
bool ReadExactly(WaveSource& source, void* buffer, uint32_t count) {
  if (count == 0) return true;
  if (count > 0x7FFFFFFFu) return false;
  return source.Read(buffer, static_cast<int32_t>(count)) == static_cast<int32_t>(count);
}

// Reads `size` bytes of a chunk into `out` after checking that the member holds them.
bool ReadChunk(WaveSource& source, uint32_t size, std::vector<uint8_t>* out) {
  // The size is checked against what is left before allocating, so a huge declared size allocates
  // nothing.
  if (size > source.Remaining()) return false;
  out->assign(size, 0);
  return ReadExactly(source, out->data(), size);
}

bool ReadFormat(WaveSource& source, uint32_t size, WaveData* wave) {
  std::vector<uint8_t>& bytes = wave->format_bytes;
  if (size < kPcmFormatSize) return false;
  if (!ReadChunk(source, size, &bytes)) return false;
  // A 16-byte PCM chunk is zero-padded to 18, so the copied header is fully defined and its
  // extra_size is 0.
  if (bytes.size() < kFormatExSize) bytes.resize(kFormatExSize, 0);
  std::memcpy(&wave->format, bytes.data(), sizeof(wave->format));
  if (wave->format.format_tag == plat::kWaveFormatPcm && size == kPcmFormatSize) return true;
  // Compressed formats carry their codec data after the extra-size field: it must all be there.
  return size >= kFormatExSize && size - kFormatExSize >= wave->format.extra_size;
}

}  // namespace

bool ReadWave(WaveSource& source, WaveData* wave) {
  wave->format_bytes.clear();
  wave->samples.clear();
  uint8_t id[4];
  // Words are read 4 bytes at a time until one is "RIFF", so any other bytes before it are stepped
  // over.
  for (;;) {
    if (!ReadExactly(source, id, 4)) return false;
    if (std::memcmp(id, "RIFF", 4) != 0) continue;
    uint8_t header[8];
    if (!ReadExactly(source, header, 8)) return false;
    if (std::memcmp(header + 4, "WAVE", 4) == 0) break;
    const uint32_t size = LittleEndian32(header);
    // A RIFF form of another type is skipped by its size minus the 4 form-type bytes already read:
    // size 12 skips 8.
    if (size < 4 || !source.Skip(size - 4)) return false;
  }
  bool have_format = false;
  bool have_data = false;
  // Reading stops once both chunks are seen; a repeated "fmt " chunk overwrites the earlier one.
  while (!(have_format && have_data)) {
    uint8_t header[8];
    if (!ReadExactly(source, header, 8)) return false;
    const uint32_t size = LittleEndian32(header + 4);
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (!ReadFormat(source, size, wave)) return false;
      have_format = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!ReadChunk(source, size, &wave->samples)) return false;
      have_data = true;
    } else if (!source.Skip(size)) {
      return false;
    }
  }
  return true;
}
