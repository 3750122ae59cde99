// Sound members read from a real archive: stored and compressed members, through the archive
// reader the players use in the game (the Ogg callbacks seek inside compressed members too).
#include <gtest/gtest.h>

#include <cmath>

#include "media/sound/ds_obj.h"
#include "media/sound/dsb_obj.h"
#include "media/sound/ogg.h"
#include "media/sound/oggs.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/sound_render.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wave_fixture.h"
#include "tools/fpk_writer.h"

namespace {

using testing_support::ChannelOf;
using testing_support::RenderSound;
using testing_support::Rms;
using testing_support::ZeroCrossings;

// The RMS of a sine whose peak is half of full scale, about 11585, which the Ogg tone's output is
// compared against.
const double kToneRms = 0.5 * 32767 / std::sqrt(2.0);

TEST(SoundArchiveMembers, PlayersReadStoredAndCompressedMembers) {
  // Each packing builds the same three members; Rle0 is expected to load the Ogg members, unlike
  // Zlc2.
  for (fpk::Packing packing : {fpk::Packing::kStored, fpk::Packing::kZlc2, fpk::Packing::kRle0}) {
    SCOPED_TRACE(fpk::PackingName(packing));
    const std::vector<int16_t> beep = {500, -500, 1000, -1000, 2000, -2000};
    std::string archive, error;
    ASSERT_TRUE(fpk::BuildArchive(
        {{"BGM01.OGG", testing_support::MakeOggTone(44100, 2, 44100, 440), packing},
         {"CV0001.OGG", testing_support::MakeOggTone(22050, 1, 11025, 880), packing},
         {"SE001.WAV", testing_support::PcmWave(1, 44100, 16, testing_support::Samples16(beep)), packing}},
        fpk::WriteOptions(), &archive, nullptr, &error))
        << error;
    testing_support::TempDir dir;
    const std::string pack = dir.Write("sound.fpk", archive);
    CDSObj ds;
    ASSERT_TRUE(testing_support::CreateHeadlessSound(&ds));

    CDSBObj se;
    // The member is stored as SE001.WAV.
    ASSERT_TRUE(se.Load(&ds, "se001.wav", pack.c_str())) << "member names match without regard to case";
    se.Play();
    // Six frames of the 16-bit mono beep come back sample for sample.
    auto out = ChannelOf(RenderSound(&ds, 6), 0);
    EXPECT_EQ(out, beep);

    COGG bgm;
    if (packing == fpk::Packing::kZlc2) {
      // Compressed members read only forward, and the Ogg players need to seek: refused cleanly.
      EXPECT_FALSE(bgm.Load(&ds, "BGM01.OGG", pack.c_str()));
      COGGS cv;
      EXPECT_FALSE(cv.Load(&ds, "CV0001.OGG", pack.c_str()));
      continue;
    }
    ASSERT_TRUE(bgm.Load(&ds, "BGM01.OGG", pack.c_str()));
    ASSERT_TRUE(bgm.PlayLoop());
    out = ChannelOf(RenderSound(&ds, 44100 * 3), 0);
    EXPECT_NEAR(Rms(out, 0, out.size()), kToneRms, kToneRms * 0.05);
    // 3 s of 440 Hz crosses zero twice per cycle: 2 × 440 × 3 = 2640, within 6.
    EXPECT_NEAR(ZeroCrossings(out, 0, out.size()), 2 * 440 * 3, 6);
    bgm.Stop();
    // Stop then Rewind(0) must reposition the reader at the member's start before playing again.
    ASSERT_TRUE(bgm.Rewind(0)) << "the member is seekable from the start again";
    ASSERT_TRUE(bgm.Play());
    out = ChannelOf(RenderSound(&ds, 4410), 0);
    EXPECT_NEAR(Rms(out, 0, out.size()), kToneRms, kToneRms * 0.1);
    bgm.Release();

    COGGS cv;
    ASSERT_TRUE(cv.Load(&ds, "cv0001.ogg", pack.c_str()));
    cv.Play();
    // 11025 frames at 22050 Hz is half a second of 880 Hz: 880 crossings. The one-second render
    // outlasts it, so the voice has stopped.
    out = ChannelOf(RenderSound(&ds, 22050), 0);
    EXPECT_NEAR(ZeroCrossings(out, 0, out.size()), 2 * 880 * 0.5, 3);
    EXPECT_FALSE(cv.IsPlaying());

    COGG missing;
    // An absent member and an absent archive both fail to load.
    EXPECT_FALSE(missing.Load(&ds, "BGM02.OGG", pack.c_str()));
    COGGS missing_voice;
    EXPECT_FALSE(missing_voice.Load(&ds, "CV0001.OGG", dir.File("none.fpk").c_str()));
  }
}

}  // namespace
