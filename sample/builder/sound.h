// The sample game's sounds: music and effects synthesised here, voices spoken by espeak-ng when
// it is installed (synthesised tones otherwise), all encoded as Ogg Vorbis or WAVE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

// A looping piece of music: a melody over a chord progression, as an Ogg Vorbis file.
std::string MakeMusic(int seed, double seconds);
// The same music as 44100 Hz stereo 16-bit samples, interleaved, for a movie's sound.
std::vector<int16_t> MakeMovieSound(int seed, double seconds);
// A short sound effect of one of a few kinds (0 click, 1 chime, 2 knock, 3 whoosh, 4 bell,
// 5 fanfare).
std::string MakeEffectOgg(int kind);
std::string MakeEffectWave(int kind);
// A voice speaking the kana text, pitched for the character; false when espeak-ng is missing or
// fails, and then a sung tone stands in.
std::string MakeVoice(const std::string& kana_utf8, int pitch, bool* spoken);

}  // namespace sample
