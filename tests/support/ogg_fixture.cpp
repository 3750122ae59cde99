/*
 * Fills an interleaved float buffer with a sine tone, the same sample in every channel, and
 * encodes it through the Ogg writer. An empty result from the encoder becomes a runtime_error.
 */
#include "tests/support/ogg_fixture.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "tools/ogg_writer.h"

namespace testing_support {

std::string MakeOggTone(int rate, int channels, int frames, double frequency, double amplitude) {
  const double pi = std::acos(-1.0);
  std::vector<float> samples(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    // At rate 44100 and frequency 441, one period spans 100 frames.
    const float v = static_cast<float>(amplitude * std::sin(2.0 * pi * frequency * i / rate));
    for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(i) * channels + c] = v;
  }
  std::string out = oggwriter::EncodeOggVorbis(rate, channels, samples);
  if (out.empty()) throw std::runtime_error("vorbis_encode_init_vbr failed");
  return out;
}

}  // namespace testing_support
