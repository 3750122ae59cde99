// Ogg Vorbis fixtures made on the spot with the reference encoder: sine tones of a chosen length.
#pragma once

#include <string>

namespace testing_support {

// Encodes `frames` sample frames of a sine tone of `frequency` Hz at `amplitude` (0..1 of full
// scale) as an Ogg Vorbis stream with `channels` (1 or 2) at `rate` Hz. Returns the file's bytes.
std::string MakeOggTone(int rate, int channels, int frames, double frequency, double amplitude = 0.5);

}  // namespace testing_support
