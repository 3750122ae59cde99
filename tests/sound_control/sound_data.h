// A started application object with a small sound data set in its install folder: tones in
// "bgm.fpk", "bgm2.fpk", "se.fpk", "se2.fpk" and "CV02.FPK", the music and sound-effect tables in
// "data.fpk" naming them (read by the start-up), and helpers that render the device's output the way a frame would hear
// it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/app/morvane.h"
#include "platform/video/wave_codec.h"
#include "tests/support/frame_harness.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/sound_render.h"
#include "tests/support/wave_fixture.h"
#include "tools/fpk_writer.h"

namespace sound_data {

// Frequencies of the members, one per member so a test can tell what it hears.
inline constexpr double kBgmOgg = 440;       // "TRACK.OGG" in bgm.fpk (table entry 0)
inline constexpr double kBgmOggOther = 660;  // "SECOND.OGG" in bgm.fpk (entry 1)
inline constexpr double kBgmWave = 550;      // "TRACK.WAV" in bgm2.fpk (entry 2)
inline constexpr double kBgmDecoy = 990;     // "TRACK.WAV" in bgm.fpk, "TRACK.OGG" in bgm2.fpk
inline constexpr double kSe = 1000;          // "SE.WAV" in se.fpk (sound entry 3)
inline constexpr double kSeIma = 1500;       // "SE.WAV" in se2.fpk, IMA ADPCM
inline constexpr double kSeOgg = 1200;       // "BELL.OGG" in se.fpk (entry 4)
inline constexpr double kSeOggIma = 800;     // "BELL.OGG" in se2.fpk
inline constexpr double kVoice = 880;        // "0012.ogg" in CV02.FPK
inline constexpr double kAmplitude = 0.5;
inline constexpr uint32_t kRate = 44100;
inline constexpr uint32_t kFrameSamples = kRate / 60;  // one game frame of output
inline const double kToneRms = kAmplitude * 32767 / std::sqrt(2.0);

inline std::string WaveTone(double frequency, int frames) {
  const double pi = std::acos(-1.0);
  std::vector<int16_t> samples(static_cast<size_t>(frames));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(std::lrint(kAmplitude * 32767 * std::sin(2 * pi * frequency * i / kRate)));
  return testing_support::PcmWave(1, kRate, 16, testing_support::Samples16(samples));
}

// The same tone as a compressed WAVE file ("ima", "msadpcm", ...), as the game's se2.fpk holds them.
inline std::string CompressedWaveTone(const char* codec, double frequency, int frames) {
  const double pi = std::acos(-1.0);
  std::vector<int16_t> samples(static_cast<size_t>(frames));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(std::lrint(kAmplitude * 32767 * std::sin(2 * pi * frequency * i / kRate)));
  std::string file, error;
  EXPECT_TRUE(plat::EncodeWaveFile(codec, 1, kRate, samples.data(), samples.size(), &file, &error)) << error;
  return file;
}

inline std::string OggTone(double frequency, int frames = 2 * kRate) {
  return testing_support::MakeOggTone(kRate, 1, frames, frequency, kAmplitude);
}

inline void WriteArchive(testing_support::FrameHarness& h, const std::string& name,
                         const std::vector<fpk::MemberInput>& members) {
  std::vector<fpk::MemberInput> stored = members;
  for (fpk::MemberInput& m : stored) m.packing = fpk::Packing::kStored;
  std::string archive, error;
  ASSERT_TRUE(fpk::BuildArchive(stored, fpk::WriteOptions(), &archive, nullptr, &error)) << error;
  h.WriteInstallFile(name, archive);
}

// The tables: music 0 "TRACK.OGG", 1 "SECOND.OGG", 2 "TRACK.WAV"; sound effects 3 "SE.WAV",
// 4 "BELL.OGG". Their readers keep the first field of a line and take the archive from the
// extension.
inline constexpr char kMusicTable[] = "TRACK.OGG\r\nSECOND.OGG\tsecond piece\r\nTRACK.WAV\r\n";
inline constexpr char kSoundTable[] = "\n\n\nSE.WAV\nBELL.OGG comment\n";

// Writes the archives and starts the application, which reads the tables.
inline void Start(testing_support::FrameHarness& h) {
  const fpk::Packing stored = fpk::Packing::kStored;
  WriteArchive(h, "data.fpk",
               {{"charaid.tbl", "", stored},
                {"bmp.tbl", "", stored},
                {"movie.tbl", "", stored},
                {"se.tbl", kSoundTable, stored},
                {"bgm.tbl", kMusicTable, stored},
                {"se2.tbl", kSoundTable, stored},
                {"bgm2.tbl", kMusicTable, stored}});
  WriteArchive(h, "bgm.fpk",
               {{"TRACK.OGG", OggTone(kBgmOgg)},
                {"SECOND.OGG", OggTone(kBgmOggOther)},
                {"TRACK.WAV", WaveTone(kBgmDecoy, kRate)}});
  WriteArchive(h, "bgm2.fpk", {{"TRACK.WAV", WaveTone(kBgmWave, kRate)}, {"TRACK.OGG", OggTone(kBgmDecoy)}});
  WriteArchive(h, "se.fpk", {{"SE.WAV", WaveTone(kSe, kRate / 2)}, {"BELL.OGG", OggTone(kSeOgg, kRate / 2)}});
  WriteArchive(h, "se2.fpk",
               {{"SE.WAV", CompressedWaveTone("ima", kSeIma, kRate / 2)}, {"BELL.OGG", OggTone(kSeOggIma, kRate / 2)}});
  WriteArchive(h, "CV02.FPK", {{"0012.ogg", OggTone(kVoice, kRate / 2)}});
  ASSERT_TRUE(h.Start());
  // The logo's greeting and the title's music would sound in the channels under test.
  h.App().SetStage(GAMESTAGE_NONE10);
  SettingsBlock& s = h.App().Scenario().settings;
  s.master_volume = 100;
  s.music_volume = 100;
  s.voice_volume = 100;
  s.effect_volume = 100;
}

// Output of the next `samples` frames, left channel.
inline std::vector<int16_t> Hear(testing_support::FrameHarness& h, uint32_t samples) {
  return testing_support::ChannelOf(testing_support::RenderSound(&h.App().Sound().sound_device, samples), 0);
}

inline double RmsOf(const std::vector<int16_t>& s) {
  return testing_support::Rms(s, 0, s.size());
}

// The tone's frequency from its zero crossings.
inline double FrequencyOf(const std::vector<int16_t>& s) {
  return testing_support::ZeroCrossings(s, 0, s.size()) * static_cast<double>(kRate) / (2.0 * s.size());
}

}  // namespace sound_data
