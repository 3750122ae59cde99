// Ogg Vorbis encoding of PCM samples with the reference encoder, for the sample game's music,
// sounds and voices and for the tests' fixtures.
#pragma once

#include <string>
#include <vector>

namespace oggwriter {

// Encodes interleaved samples (-1..1; frames × channels values) at `rate` Hz with `channels`
// (1 or 2) as a whole Ogg Vorbis file. Empty on an encoder failure.
std::string EncodeOggVorbis(int rate, int channels, const std::vector<float>& samples, float quality = 0.4f);

}  // namespace oggwriter
