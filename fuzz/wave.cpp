// Fuzzes the WAVE reader: any input is either refused or read into chunks that lie inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/sound/memory_wave_source.h"
#include "media/sound/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryWaveSource source(data, size);
  WaveData wave;
  if (ReadWave(source, &wave)) {
    if (wave.format_bytes.size() < sizeof(plat::WaveFormatEx) || wave.format_bytes.size() > size ||
        wave.samples.size() > size) {
      std::abort();
    }
  }
  return 0;
}
