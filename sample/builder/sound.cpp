/*
 * Synthesizes all of the sample's audio from sine tones and noise: music from a seeded chord
 * progression, short effects, a movie soundtrack and spoken voices. AddTone mixes notes into mono
 * float buffers at kRate. The public makers turn those buffers into stereo Ogg Vorbis through
 * oggwriter, a 16-bit WAVE, or interleaved int16 PCM. MakeVoice hands the text to espeak-ng,
 * parses its WAVE with ReadWave16 and encodes at the rate that file declares. If no speech comes
 * back, it hums a phrase instead.
 */
#include "sample/builder/sound.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/ogg_writer.h"

namespace sample {
namespace {

constexpr int kRate = 22050;
const double kPi = std::acos(-1.0);

// Equal temperament counted from A4: 12 gives 880 Hz, 3 gives about 523 Hz, and -9 gives about 262
// Hz.
double NoteHz(int semitones_from_a4) {
  return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0);
}

// A plucked tone with a soft attack and exponential decay, added into mono samples.
void AddTone(std::vector<float>* out, double start_s, double length_s, double hz, double level) {
  const size_t first = static_cast<size_t>(start_s * kRate);
  const size_t count = static_cast<size_t>(length_s * kRate);
  // Notes that run past the end of the buffer are cut there rather than growing it.
  for (size_t i = 0; i < count && first + i < out->size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The attack reaches full level after 5 ms (t * 200 = 1). The decay falls to e^-3, about 5%,
    // by the end of the note.
    const double envelope = std::min(1.0, t * 200.0) * std::exp(-3.0 * t / length_s);
    const double v = std::sin(2 * kPi * hz * t) + 0.3 * std::sin(4 * kPi * hz * t);
    (*out)[first + i] += static_cast<float>(level * envelope * v);
  }
}

std::vector<float> Stereo(const std::vector<float>& mono) {
  std::vector<float> out(mono.size() * 2);
  // Clamps to [-1, 1] and interleaves left and right, so the output is twice as long as the input.
  for (size_t i = 0; i < mono.size(); ++i) out[2 * i] = out[2 * i + 1] = std::clamp(mono[i], -1.0f, 1.0f);
  return out;
}

std::vector<float> EffectSamples(int kind) {
  // Default length is 0.6 s (13230 samples). Click and fanfare resize it.
  std::vector<float> s(static_cast<size_t>(kRate * 0.6), 0.0f);
  // Fixed seed, so every effect comes out with identical samples on every build.
  uint32_t noise = 12345;
  auto random = [&] {
    noise = noise * 1103515245u + 12345u;
    // Takes 15 bits of the state and scales them to [-1, 1).
    return static_cast<float>((noise >> 16) & 0x7FFF) / 16384.0f - 1.0f;
  };
  switch (kind) {
    case 0:  // click
      s.resize(kRate / 20);
      AddTone(&s, 0, 0.05, 1800, 0.5);
      break;
    case 1:  // chime
      AddTone(&s, 0, 0.5, NoteHz(15), 0.4);
      AddTone(&s, 0.08, 0.5, NoteHz(19), 0.3);
      break;
    case 2:  // knock
      for (int k = 0; k < 2; ++k) {
        for (size_t i = 0; i < 1500; ++i) {
          // Two noise bursts 4000 samples (about 0.18 s) apart. Each lasts 1500 samples and decays
          // with a 300-sample time constant, so both fit inside the 13230-sample buffer.
          s[k * 4000 + i] += random() * 0.6f * std::exp(-static_cast<float>(i) / 300.0f);
        }
      }
      break;
    case 3:  // whoosh
      for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / s.size();
        // A half-sine envelope swells the noise up and back down over the whole buffer.
        s[i] = random() * static_cast<float>(0.4 * std::sin(kPi * t));
      }
      break;
    case 5:  // fanfare: a rising major arpeggio with its chord held at the top
      s.resize(static_cast<size_t>(kRate * 1.0));
      for (int k = 0; k < 3; ++k) {
        constexpr int kRising[3] = {3, 7, 10};
        AddTone(&s, 0.1 * k, 0.25, NoteHz(kRising[k]), 0.3);
      }
      for (int semitones : {15, 10, 7}) AddTone(&s, 0.3, 0.7, NoteHz(semitones), 0.2);
      break;
    // Kind 4, and any kind not listed above, gives the bell.
    default:  // bell
      AddTone(&s, 0, 0.6, NoteHz(3), 0.4);
      AddTone(&s, 0, 0.6, NoteHz(10), 0.2);
      break;
  }
  return s;
}

// Writes a 44-byte mono 16-bit header at kRate, with byte rate kRate * 2 and block align 2. For
// the 1102-sample click, the data size is 2204 and the RIFF size is 2240.
std::string Wave16(const std::vector<float>& mono) {
  std::string out = "RIFF";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
  };
  auto u16 = [&](uint32_t v) {
    out += static_cast<char>(v);
    out += static_cast<char>(v >> 8);
  };
  const uint32_t data = static_cast<uint32_t>(mono.size() * 2);
  u32(36 + data);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(data);
  // Scales by 32000 rather than 32767, so the loudest sample stays below full scale.
  for (float v : mono) u16(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -1.0f, 1.0f) * 32000)));
  return out;
}

// The 16-bit mono samples of a PCM WAVE file; empty when it is not one.
std::vector<float> ReadWave16(const std::string& file, int* rate) {
  std::vector<float> out;
  if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0) return out;
  size_t pos = 12;
  int channels = 0, bits = 0;
  auto u32 = [&](size_t p) {
    return static_cast<uint32_t>(static_cast<uint8_t>(file[p]) | static_cast<uint8_t>(file[p + 1]) << 8 |
                                 static_cast<uint8_t>(file[p + 2]) << 16 |
                                 static_cast<uint32_t>(static_cast<uint8_t>(file[p + 3])) << 24);
  };
  // Walks the chunks in order. The data chunk is decoded only if a mono 16-bit fmt chunk came
  // before it; otherwise it is skipped like any other chunk.
  while (pos + 8 <= file.size()) {
    const std::string id = file.substr(pos, 4);
    uint32_t size = u32(pos + 4);
    pos += 8;
    // espeak-ng writes to a pipe-like stream and may leave the data size unknown.
    if (size > file.size() - pos) size = static_cast<uint32_t>(file.size() - pos);
    if (id == "fmt " && size >= 16) {
      // Takes only the low byte of the 16-bit channel and bit-depth fields.
      channels = static_cast<uint8_t>(file[pos + 2]);
      *rate = static_cast<int>(u32(pos + 4));
      bits = static_cast<uint8_t>(file[pos + 14]);
    } else if (id == "data" && channels == 1 && bits == 16) {
      for (size_t i = 0; i + 1 < size; i += 2) {
        const int16_t v =
            static_cast<int16_t>(static_cast<uint8_t>(file[pos + i]) | static_cast<uint8_t>(file[pos + i + 1]) << 8);
        out.push_back(static_cast<float>(v) / 32768.0f);
      }
      return out;
    }
    // Chunks are padded to an even length.
    pos += size + (size & 1);
  }
  return out;
}

}  // namespace

namespace {

// I-vi-IV-V in a key chosen by the seed; one chord a second, eighth-note melody above.
std::vector<float> MusicSamples(int seed, double seconds) {
  std::vector<float> s(static_cast<size_t>(seconds * kRate), 0.0f);
  static constexpr int kChords[4][3] = {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}};
  static constexpr int kScale[8] = {0, 2, 4, 5, 7, 9, 11, 12};
  // The key is in semitones from A4: seed 0 gives -9 (C), and seed 3 gives 15 % 12 - 9 = -6.
  const int key = (seed * 5) % 12 - 9;
  uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 1;
  int degree = 2;
  // Seeds with remainder 0, 1 and 2 give beats of 0.5, 0.45 and 0.4 seconds.
  const double beat = 0.5 - 0.05 * (seed % 3);
  // Each bar is two beats long. Its chord sounds an octave below the key for the whole bar. The
  // last bar may start just before the end and is cut off there.
  for (int bar = 0; bar * beat * 2 < seconds; ++bar) {
    const auto& chord = kChords[bar % 4];
    for (int n : chord) AddTone(&s, bar * beat * 2, beat * 2, NoteHz(key + n - 12), 0.08);
    for (int e = 0; e < 4; ++e) {
      state = state * 1664525u + 1013904223u;
      // The melody is a random walk over the scale, stepping -2 to +2 degrees and kept within the
      // eight scale degrees.
      degree = std::clamp(degree + static_cast<int>((state >> 24) % 5) - 2, 0, 7);
      AddTone(&s, bar * beat * 2 + e * beat / 2, beat / 2, NoteHz(key + kScale[degree]), 0.12);
    }
  }
  return s;
}

}  // namespace

std::string MakeMusic(int seed, double seconds) {
  return oggwriter::EncodeOggVorbis(kRate, 2, Stereo(MusicSamples(seed, seconds)), 0.1f);
}

std::vector<int16_t> MakeMovieSound(int seed, double seconds) {
  const std::vector<float> mono = MusicSamples(seed, seconds);
  // Twice the rate, each sample on both channels twice.
  std::vector<int16_t> out(mono.size() * 4);
  for (size_t i = 0; i < mono.size(); ++i) {
    const auto v = static_cast<int16_t>(std::clamp(mono[i], -1.0f, 1.0f) * 30000);
    // Each mono sample is copied four times: left and right, then again for the doubled rate of
    // 44100.
    std::fill_n(out.begin() + static_cast<ptrdiff_t>(4 * i), 4, v);
  }
  return out;
}

std::string MakeEffectOgg(int kind) {
  return oggwriter::EncodeOggVorbis(kRate, 2, Stereo(EffectSamples(kind)), 0.1f);
}

std::string MakeEffectWave(int kind) {
  return Wave16(EffectSamples(kind));
}

std::string MakeVoice(const std::string& kana, int pitch, bool* spoken) {
  *spoken = false;
  namespace fs = std::filesystem;
  std::error_code ec;
  // The process id keeps concurrent builds from sharing the temporary files.
  const fs::path wav = fs::temp_directory_path(ec) / ("morvane-sample-voice-" + std::to_string(::getpid()) + ".wav");
  const fs::path text = wav.string() + ".txt";
  {
    std::ofstream f(text, std::ios::binary);
    f << kana;
  }
  // Run directly (no shell): the paths and the text never become part of a command line.
  std::vector<float> samples;
  int rate = kRate;
  // espeak-ng's -p pitch is clamped to 0..99. Speed is 150.
  const std::string pitch_text = std::to_string(std::clamp(pitch, 0, 99));
  std::vector<std::string> args = {"espeak-ng", "-v", "ja",          "-s", "150",       "-p",
                                   pitch_text,  "-f", text.string(), "-w", wav.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Silences espeak-ng's error output.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int status = 0;
  // Speech counts only if the spawn succeeds and the child exits with status 0.
  if (posix_spawnp(&child, "espeak-ng", &actions, nullptr, argv.data(), environ) == 0 &&
      waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    std::ifstream f(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    samples = ReadWave16(bytes, &rate);
  }
  posix_spawn_file_actions_destroy(&actions);
  // Both temporary files are removed whether or not speech was produced. Errors from removal are
  // ignored.
  fs::remove(wav, ec);
  fs::remove(text, ec);
  if (!samples.empty()) {
    *spoken = true;
    return oggwriter::EncodeOggVorbis(rate, 1, samples, 0.2f);
  }
  // No speech: a short hummed phrase, one note per two bytes of text.
  std::vector<float> hum(static_cast<size_t>(kRate * 1.2), 0.0f);
  // Clamped between 2 and 8 notes. For example, 12 bytes of text gives 2 notes of 0.6 s each, and
  // 60 bytes gives 8 notes of 0.15 s each.
  const size_t notes = std::min<size_t>(std::max<size_t>(kana.size() / 6, 2), 8);
  for (size_t i = 0; i < notes; ++i) {
    // The notes cycle through offsets of +0, +2 and +4 from pitch / 5 - 5. Pitch 50 gives 5, 7 and
    // 9 semitones above A4.
    AddTone(&hum, 1.2 * static_cast<double>(i) / notes, 1.2 / notes,
            NoteHz(pitch / 5 - 5 + static_cast<int>(i % 3) * 2), 0.3);
  }
  return oggwriter::EncodeOggVorbis(kRate, 1, hum, 0.2f);
}

}  // namespace sample
