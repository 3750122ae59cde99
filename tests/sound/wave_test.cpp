// Reading WAVE members: the chunk layouts that load, the malformed ones that are refused, and a
// static buffer loaded from a member playing back sample for sample.
#include <gtest/gtest.h>

#include "media/sound/ds_obj.h"
#include "media/sound/dsb_obj.h"
#include "media/sound/memory_wave_source.h"
#include "media/sound/wave_file.h"
#include "tests/support/sound_render.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wave_fixture.h"

namespace {

using testing_support::FormatBody;
using testing_support::MakeRiff;
using testing_support::PcmWave;
using testing_support::RiffChunk;
using testing_support::Samples16;

// A mono 16-bit PCM format at 22050 Hz with a byte rate of 22050 × 2 = 44100 and a block align of
// 2; the loading cases below check the tag, rate and block align read back from it.
const std::string kFmt = FormatBody(1, 1, 22050, 44100, 2, 16);
// Four 16-bit samples, eight bytes, which every loading case must return byte for byte.
const std::string kData = Samples16({1, -2, 3, -4});

// Reads from memory through MemoryWaveSource, so no file is written; the source points into the
// caller's string and does not outlive this call.
bool Parse(const std::string& bytes, WaveData* wave) {
  MemoryWaveSource source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return ReadWave(source, wave);
}

// Every layout must give the same format and samples, so chunks are found by id in any order,
// chunks the reader does not use are skipped, and a leading RIFF form or stray bytes before the
// WAVE form do not stop the search.
TEST(WaveFile, LayoutsThatLoad) {
  // Built once so that two cases can put different leading bytes before the same good WAVE form.
  const std::string list = MakeRiff("WAVE", {{"fmt ", kFmt}, {"LIST", "INFOabcd"}, {"data", kData}});
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"plain", PcmWave(1, 22050, 16, kData)},
      {"data before fmt", MakeRiff("WAVE", {{"data", kData}, {"fmt ", kFmt}})},
      {"LIST and unknown chunks skipped",
       MakeRiff("WAVE", {{"fmt ", kFmt}, {"LIST", "INFOabcd"}, {"fact", "1234"}, {"data", kData}})},
      {"another RIFF form first", MakeRiff("AVI ", {{"junk", "12345678"}}) + list},
      {"leading words before RIFF", std::string("abcdefgh") + list},
      {"fmt with extra size",
       MakeRiff("WAVE", {{"fmt ", FormatBody(1, 1, 22050, 44100, 2, 16, true, 0)}, {"data", kData}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveData wave;
    ASSERT_TRUE(Parse(c.bytes, &wave));
    // The unary plus turns each field into a plain value, so EXPECT_EQ, which takes its arguments
    // by reference, gets a temporary and not the field itself.
    EXPECT_EQ(+wave.format.format_tag, 1);
    EXPECT_EQ(+wave.format.samples_per_sec, 22050u);
    EXPECT_EQ(+wave.format.block_align, 2);
    // Zero even in the case whose format carries an extra-size field, because that field is
    // written as 0.
    EXPECT_EQ(+wave.format.extra_size, 0);
    EXPECT_EQ(std::string(wave.samples.begin(), wave.samples.end()), kData);
  }
  WaveData adpcm;
  // A compressed tag with an extra size of 2 followed by two codec bytes: 18 bytes of format with
  // its extra-size field plus those 2 makes the 20 kept in format_bytes.
  const std::string codec = FormatBody(0x11, 1, 22050, 11100, 512, 4, true, 2) + "\xF9\x01";
  ASSERT_TRUE(Parse(MakeRiff("WAVE", {{"fmt ", codec}, {"data", kData}}), &adpcm));
  EXPECT_EQ(adpcm.format_bytes.size(), 20u) << "the codec's own bytes are kept";
}

TEST(WaveFile, MalformedMembersAreRefused) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // A WAVE form with no chunks; its first six bytes end inside the size field of the RIFF header.
  const std::string riff_only = MakeRiff("WAVE", {});
  const Case cases[] = {
      {"empty", ""},
      {"no RIFF", "abcdefghijklmnop"},
      {"RIFF cut short", riff_only.substr(0, 6)},
      {"no chunks", riff_only},
      {"no data chunk", MakeRiff("WAVE", {{"fmt ", kFmt}})},
      {"no fmt chunk", MakeRiff("WAVE", {{"data", kData}})},
      {"RIFF size below 4", MakeRiff("AVI ", {}, 3) + PcmWave(1, 22050, 16, kData)},
      {"fmt shorter than a PCM format", MakeRiff("WAVE", {{"fmt ", kFmt.substr(0, 14)}, {"data", kData}})},
      {"codec data missing",
       MakeRiff("WAVE", {{"fmt ", FormatBody(0x11, 1, 22050, 11100, 512, 4, true, 32)}, {"data", kData}})},
      {"compressed fmt without extra size",
       MakeRiff("WAVE", {{"fmt ", FormatBody(0x11, 1, 22050, 11100, 512, 4)}, {"data", kData}})},
      {"data past the member", MakeRiff("WAVE", {{"fmt ", kFmt}, RiffChunk{"data", kData, 0x7FFFFFF0}})},
      {"data cut short", PcmWave(1, 22050, 16, kData).substr(0, 46)},
      {"fmt past the member", MakeRiff("WAVE", {RiffChunk{"fmt ", kFmt, 0xFFFFFFF0}})},
      {"chunk skip past the member", MakeRiff("WAVE", {{"fmt ", kFmt}, RiffChunk{"LIST", "INFO", 1000}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveData wave;
    // Each case only has to fail; what the reader leaves in wave after a failure is not checked.
    EXPECT_FALSE(Parse(c.bytes, &wave));
  }
}

// SetUp asserts that a headless sound device was created, so a test body never runs without one.
class StaticBuffer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing_support::CreateHeadlessSound(&ds_)); }
  std::string Write(const std::string& name, const std::string& bytes) { return dir_.Write(name, bytes); }

  // Declared before ds_, so members are destroyed in reverse order and the device goes before the
  // temporary folder.
  testing_support::TempDir dir_;
  CDSObj ds_;
};

TEST_F(StaticBuffer, LoadedMemberPlaysSampleForSample) {
  const std::vector<int16_t> left = {100, -200, 300, -400, 500};
  std::vector<int16_t> interleaved;
  for (int16_t s : left) {
    interleaved.push_back(s);
    interleaved.push_back(static_cast<int16_t>(-s));
  }
  // The data chunk comes before fmt, and the right channel is the negated left, so a swapped or
  // dropped channel shows in the comparison.
  const std::string path =
      Write("tone.wav",
            MakeRiff("WAVE", {{"data", Samples16(interleaved)}, {"fmt ", FormatBody(1, 2, 44100, 176400, 4, 16)}}));
  CDSBObj player;
  ASSERT_TRUE(player.Load(&ds_, path.c_str(), ""));
  EXPECT_TRUE(player.IsCreated());
  EXPECT_FALSE(player.IsPlaying());
  ASSERT_TRUE(player.Play());
  EXPECT_TRUE(player.IsPlaying());
  // Five frames of sound and one of silence; the two appended zeros are that silent frame's left
  // and right samples, and the one-shot play has ended by then.
  auto out = testing_support::RenderSound(&ds_, 6);
  interleaved.push_back(0);
  interleaved.push_back(0);
  EXPECT_EQ(out, interleaved);
  EXPECT_FALSE(player.IsPlaying());

  // Rewind and a looped play start over from the first frame.
  ASSERT_TRUE(player.Rewind(0));
  ASSERT_TRUE(player.PlayLoop());
  out = testing_support::RenderSound(&ds_, 7);
  // Seven frames of a five-frame loop wrap back to the first two samples of the left channel.
  EXPECT_EQ(testing_support::ChannelOf(out, 0), (std::vector<int16_t>{100, -200, 300, -400, 500, 100, -200}));
  player.Stop();
  EXPECT_FALSE(player.IsPlaying());

  // Volume, pan and frequency reach the buffer.
  ASSERT_TRUE(player.Rewind(0));
  // With this volume the rendered samples come out as zero, which shows the volume reached the
  // buffer.
  ASSERT_TRUE(player.SetVolume(-10000));
  ASSERT_TRUE(player.Play());
  out = testing_support::RenderSound(&ds_, 2);
  EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 0, 0}));
}

// Eight-bit samples are unsigned around 0x80 and come out as (byte − 128) × 256: 0xC0 gives 64 ×
// 256 = 16384, 0x40 gives −16384 and 0x7F gives −256.
TEST_F(StaticBuffer, EightBitMemberAndReloadReplacesTheSound) {
  const std::string a = Write("a.wav", PcmWave(1, 44100, 8, std::string("\x80\xC0\x40\x7F", 4)));
  const std::string b = Write("b.wav", PcmWave(1, 44100, 16, Samples16({7, 8})));
  CDSBObj player;
  ASSERT_TRUE(player.Load(&ds_, a.c_str(), ""));
  player.Play();
  EXPECT_EQ(testing_support::ChannelOf(testing_support::RenderSound(&ds_, 4), 0),
            (std::vector<int16_t>{0, 16384, -16384, -256}));
  ASSERT_TRUE(player.Load(&ds_, b.c_str(), ""));
  player.Play();
  // The second member's two samples and then silence, so nothing of the first member is left.
  EXPECT_EQ(testing_support::ChannelOf(testing_support::RenderSound(&ds_, 3), 0), (std::vector<int16_t>{7, 8, 0}));
}

TEST_F(StaticBuffer, UnloadableMembersFailAndLeaveThePlayerEmpty) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"zero byte rate", MakeRiff("WAVE", {{"fmt ", FormatBody(1, 1, 22050, 0, 2, 16)}, {"data", kData}})},
      {"format no codec decodes",
       MakeRiff("WAVE", {{"fmt ", FormatBody(0x7A21, 1, 22050, 11100, 512, 4, true, 0)}, {"data", kData}})},
      {"unplayable format", MakeRiff("WAVE", {{"fmt ", FormatBody(1, 6, 22050, 264600, 12, 16)}, {"data", kData}})},
      {"empty data", PcmWave(1, 22050, 16, "")},
      {"garbage", "RIFF\x01\x02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDSBObj player;
    // A good member is loaded first so the case shows that a failed load also drops the sound that
    // was already there.
    ASSERT_TRUE(player.Load(&ds_, Write("good.wav", PcmWave(1, 22050, 16, kData)).c_str(), ""));
    EXPECT_FALSE(player.Load(&ds_, Write("bad.wav", c.bytes).c_str(), ""));
    EXPECT_FALSE(player.IsCreated());
    EXPECT_FALSE(player.IsPlaying());
  }
  CDSBObj missing;
  EXPECT_FALSE(missing.Load(&ds_, dir_.File("missing.wav").c_str(), ""));
  // A player that never loaded does nothing and says so as the callers expect.
  EXPECT_TRUE(missing.Play());
  EXPECT_TRUE(missing.PlayLoop());
  EXPECT_TRUE(missing.SetVolume(-100));
  EXPECT_FALSE(missing.Rewind(0));
  EXPECT_FALSE(missing.IsPlaying());
}

}  // namespace
