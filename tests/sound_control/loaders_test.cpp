// The sound loaders pick the archive and the table entry: each member name exists in more than one
// archive with a different tone, so what is heard tells where it came from.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/sound_control/sound_data.h"
#include "tests/support/trace_capture.h"

using testing_support::FrameHarness;

namespace {

// Each case loads one table entry into its channel and plays it. Every member name also sits in
// another archive with a different tone, so the frequency heard shows which archive the loader
// chose.
TEST(SoundLoaders, MusicAndEffectsComeFromTheArchiveTheirEntryChooses) {
  struct Case {
    const char* name;
    bool music;
    int32_t entry;
    bool useima;
    // Frequency of the member the case expects to hear; the decoy copies of the same names sound
    // at 990 Hz or at the other effect tone.
    double heard;
    bool ogg;
  } cases[] = {
      {"an Ogg music entry reads bgm.fpk", true, 0, false, sound_data::kBgmOgg, true},
      {"the first field of a music entry names the member", true, 1, false, sound_data::kBgmOggOther, true},
      {"another music entry reads bgm2.fpk", true, 2, false, sound_data::kBgmWave, false},
      {"useima does not move music", true, 2, true, sound_data::kBgmWave, false},
      {"a WAVE effect reads se.fpk", false, 3, false, sound_data::kSe, false},
      {"an Ogg effect after a blank reads se.fpk", false, 4, false, sound_data::kSeOgg, true},
      {"with useima every effect reads se2.fpk", false, 3, true, sound_data::kSeIma, false},
      {"whatever its extension", false, 4, true, sound_data::kSeOggIma, true},
  };
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before each load because the loader reads useima when it picks the archive.
    app.Scenario().ini_config.useima = c.useima;
    CSoundWrap& channel = c.music ? app.Sound().music_channel : app.Sound().se_channel;
    ASSERT_TRUE(c.music ? app.LoadBGM(c.entry) : app.LoadSE(c.entry));
    EXPECT_EQ(channel.IsOgg(), c.ogg);
    EXPECT_FALSE(channel.IsPlaying()) << "loading does not start";
    // Volume 0 must leave the tone at full level: the RMS below is compared with kToneRms within
    // 3%.
    channel.SetVolume(0);
    channel.Play();
    // A quarter second is 11025 samples, enough zero crossings for an 8 Hz tolerance.
    const auto out = sound_data::Hear(h, sound_data::kRate / 4);
    EXPECT_NEAR(sound_data::RmsOf(out), sound_data::kToneRms, sound_data::kToneRms * 0.03);
    EXPECT_NEAR(sound_data::FrequencyOf(out), c.heard, 8);
    // Released so that the next case, which may use the other channel, finds nothing left from
    // this one.
    channel.Release();
  }
  // Channel 2 uses the same table and archives.
  ASSERT_TRUE(app.LoadSE2(4));
  EXPECT_TRUE(app.Sound().se2_channel.IsOgg());
  // The last case released se_channel, so an empty se_channel shows that LoadSE2 filled only
  // se2_channel.
  EXPECT_FALSE(app.Sound().se_channel.HasPlayer());
}

TEST(SoundLoaders, EntriesThatCannotBeOpenedLeaveNothingBehind) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  ResourceTables& tables = app.Scenario().resource_tables;
  tables.music[5] = {"MISSING.OGG", RESOURCE_OGG, 0};
  tables.music[6] = {" \t ", RESOURCE_OGG, 0};
  // The sound-effect loader looks only in se.fpk or se2.fpk, so a name that exists only in the
  // music archives cannot be opened.
  tables.sounds[7] = {"TRACK.WAV", RESOURCE_WAVE, 1};  // only in the music archives
  // A working piece is loaded first so the next line shows that a failed load also removes the
  // earlier player.
  ASSERT_TRUE(app.LoadBGM(0));
  EXPECT_FALSE(app.LoadBGM(5));
  EXPECT_FALSE(app.Sound().music_channel.IsPlaying());
  EXPECT_FALSE(app.Sound().music_channel.IsCreated());
  EXPECT_FALSE(app.LoadBGM(6));
  EXPECT_FALSE(app.Sound().music_channel.HasPlayer());
  EXPECT_FALSE(app.LoadSE(7));
  // Entry 400 lies past the table, so the index is refused.
  EXPECT_FALSE(app.LoadSE(400));
  EXPECT_FALSE(app.Sound().se_channel.HasPlayer());
  EXPECT_FALSE(app.LoadCV(3, 12)) << "no CV03.FPK";
  EXPECT_FALSE(app.LoadCV(2, 1)) << "no member 0001.ogg";
  EXPECT_TRUE(h.Boxes().empty()) << "loaders report nothing themselves";
}

// What could not be opened leaves a line naming its member and archive on standard error when the
// development trace is on, and nothing without it.
TEST(SoundLoaders, ReadFailuresAreTracedWithMemberAndArchiveWhenAskedFor) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  app.Scenario().resource_tables.music[5] = {"MISSING.OGG", RESOURCE_OGG, 0};
  // Filled with one repeated byte, so CV04.FPK exists but cannot be read as an archive.
  h.WriteInstallFile("CV04.FPK", std::string(200, '\x33'));
  const testing_support::FailingLoad cases[] = {
      {"music missing from bgm.fpk", [&] { return app.LoadBGM(5); }, "MISSING.OGG", "bgm.fpk"},
      {"a voice archive that is not there", [&] { return app.LoadCV(3, 12); }, "0012.ogg", "CV03.FPK"},
      {"a voice missing from its archive", [&] { return app.LoadCV(2, 1); }, "0001.ogg", "CV02.FPK"},
      {"a damaged voice archive", [&] { return app.LoadCV(4, 7); }, "0007.ogg", "CV04.FPK"},
  };
  // Each case gives the failing call with the member and archive that its trace line must name.
  for (const testing_support::FailingLoad& c : cases) testing_support::ExpectFailureTracedOnlyWhenAsked(c);
}

TEST(SoundWrap, PicksThePlayerByExtensionAndAnswersFalseWithoutOne) {
  FrameHarness h;
  sound_data::Start(h);
  CDSObj& device = h.App().Sound().sound_device;
  const std::string bgm = h.InstallFolder() + "/bgm.fpk";
  CSoundWrap wrap;
  // On a wrap that was never opened, the queries answer false, and Stop and ClearBuffer must
  // return without effect.
  EXPECT_FALSE(wrap.IsPlaying());
  EXPECT_FALSE(wrap.Play());
  EXPECT_FALSE(wrap.SetVolume(0));
  EXPECT_FALSE(wrap.Rewind(0));
  wrap.Stop();
  wrap.ClearBuffer();
  // Both the extension test and the member lookup ignore case: "track.Ogg" and "SECOND.ogg" open
  // the upper-case members of bgm.fpk.
  for (const char* name : {"TRACK.OGG", "track.Ogg", "SECOND.ogg"}) {
    ASSERT_TRUE(wrap.Open(&device, name, bgm.c_str())) << name;
    EXPECT_TRUE(wrap.IsOgg()) << name;
  }
  // Opening a WAVE member in the same wrap replaces the Ogg player with a non-Ogg one.
  ASSERT_TRUE(wrap.Open(&device, "TRACK.WAV", bgm.c_str()));
  EXPECT_FALSE(wrap.IsOgg());
  EXPECT_TRUE(wrap.IsCreated());
  // A failed open leaves the failed player active, answering false.
  EXPECT_FALSE(wrap.Open(&device, "NONE.OGG", bgm.c_str()));
  EXPECT_TRUE(wrap.IsOgg());
  EXPECT_FALSE(wrap.Play());
  wrap.Release();
  EXPECT_FALSE(wrap.HasPlayer());
  // A second Release on an empty wrap must do nothing.
  wrap.Release();
}

}  // namespace
