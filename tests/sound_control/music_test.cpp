// Music: the fade of a change heard frame by frame, and the channel rules.
#include <gtest/gtest.h>

#include "engine/sound/sound_tables.h"
#include "tests/sound_control/sound_data.h"

using testing_support::FrameHarness;
using testing_support::Sjis;

namespace {

// Converts hundredths of a decibel to an amplitude ratio; for example, -602 gives 10^(-0.301),
// about 0.5.
double Gain(int32_t hundredths) {
  return std::pow(10.0, hundredths / 2000.0);
}

TEST(MusicFade, TheOldPieceFallsFrameByFrameThenTheNextStartsAtFullVolume) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  // With the master volume at 100, the music volume alone picks the table entry.
  app.Scenario().settings.music_volume = 80;
  ASSERT_TRUE(app.PlayBGM(0));
  h.Step();
  // Half a second is heard so that the fade starts from steady playback.
  sound_data::Hear(h, sound_data::kRate / 2);

  // At 60 frames a second, 500 ms makes 30 frames.
  app.SPTSetFlagValue(FLAG_MUSIC_FADE_TIME, 500);  // 500 ms: 30 frames
  app.ChangeBGM(1);
  EXPECT_TRUE(app.IsBGMFading());
  // ChangeBGM uses the flag up and sets it back to 0.
  EXPECT_EQ(app.SPTGetFlagValue(FLAG_MUSIC_FADE_TIME), 0);
  // The stage record already names the next piece while the old one is fading.
  EXPECT_EQ(app.Stages().stage_record.music, 1);
  const BGMFadeState fade = app.Sound().bgm_fade;
  EXPECT_EQ(fade.length, 30u);
  EXPECT_EQ(fade.old_bgm, 0);
  EXPECT_EQ(fade.end_frame, fade.start_frame + 30);

  // Each frame sets the volume (end - now) x music volume / length before the frame is heard.
  for (uint32_t k = 0; k < 30; ++k) {
    h.Step();
    const auto out = sound_data::Hear(h, sound_data::kFrameSamples);
    // For example, k = 0 gives entry 80, k = 15 gives (15 x 80) / 30 = 40, and k = 29 gives 80 /
    // 30 = 2.
    const int32_t entry = static_cast<int32_t>((30 - k) * 80 / 30);
    const double expected = sound_data::kToneRms * Gain(kVolumeTable[entry]);
    // The absolute 30 leaves room for the quiet last frames, where a 6% margin of a tiny RMS is
    // too narrow.
    EXPECT_NEAR(sound_data::RmsOf(out), expected, expected * 0.06 + 30) << "frame " << k;
    // Every fade frame is still the old piece at 440 Hz.
    EXPECT_NEAR(sound_data::FrequencyOf(out), sound_data::kBgmOgg, 40) << "frame " << k;
    EXPECT_TRUE(app.IsBGMFading());
  }
  // The frame that reaches the end opens the next piece at the full music volume.
  h.Step();
  EXPECT_FALSE(app.IsBGMFading());
  EXPECT_TRUE(app.Stages().stage_record.music_looped);
  // Three seconds is longer than the two-second tone, so a steady level throughout proves that the
  // piece loops.
  const auto out = sound_data::Hear(h, 3 * sound_data::kRate);  // longer than the piece: it loops
  const double expected = sound_data::kToneRms * Gain(kVolumeTable[80]);
  EXPECT_NEAR(sound_data::RmsOf(out), expected, expected * 0.03);
  EXPECT_NEAR(sound_data::FrequencyOf(out), sound_data::kBgmOggOther, 3);
  EXPECT_TRUE(h.Boxes().empty());
}

// Without a fade time, a change lasts 120 frames: still fading after 120 steps and finished on the
// 121st.
TEST(MusicFade, WithoutAFadeTimeAChangeTakesTwoSecondsAndTheFlagStays) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  ASSERT_TRUE(app.PlayBGM(0));
  app.ChangeBGM(1);
  EXPECT_EQ(app.Sound().bgm_fade.length, 120u);
  EXPECT_EQ(app.SPTGetFlagValue(FLAG_MUSIC_FADE_TIME), 0);
  h.Step(120);
  EXPECT_TRUE(app.IsBGMFading());
  h.Step();
  EXPECT_FALSE(app.IsBGMFading());
  // A tiny time still takes one frame.
  app.SPTSetFlagValue(FLAG_MUSIC_FADE_TIME, 10);
  // 10 ms is less than one frame, but the fade time never drops below 1.
  EXPECT_EQ(app.GetBGMFadeTime(), 1u);
}

TEST(MusicFade, APieceThatCannotBeOpenedAtTheEndIsReportedAndSilence) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  ASSERT_TRUE(app.PlayBGM(0));
  app.SPTSetFlagValue(FLAG_MUSIC_FADE_TIME, 100);
  // At the rate of 500 ms for 30 frames, 100 ms is 6 frames, so 8 steps pass the end, where entry
  // 7 fails to open.
  app.ChangeBGM(7);  // an empty table entry
  h.Step(8);
  ASSERT_EQ(h.Boxes().size(), 1u);
  EXPECT_EQ(h.Boxes()[0].text, Sjis("BGMが開けませんでした\nBGM: 7"));
  // After the failed open, the record holds -1 and not the failed id.
  EXPECT_EQ(app.Stages().stage_record.music, -1);
  EXPECT_FALSE(app.Sound().music_channel.IsPlaying());
  EXPECT_LT(sound_data::RmsOf(sound_data::Hear(h, sound_data::kRate / 2)), 1.0);
}

// What each sequence of music calls leaves behind.
TEST(MusicRules, ChannelRules) {
  enum Op { kPlay, kPlayOnce, kStop, kChange, kMute };
  struct Step {
    Op op;
    int32_t id;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int32_t current;
    bool looped;
    bool fading;
    // Checked only when fading is expected.
    int32_t next;  // when fading
    bool playing;
    // Measured after 121 frames, which outlast the default 120-frame fade.
    double heard;  // frequency after the fade has run out, 0 for silence
  };
  const Case cases[] = {
      {"play loops", {{kPlay, 0}}, 0, true, false, 0, true, sound_data::kBgmOgg},
      {"play once", {{kPlayOnce, 2}}, 2, false, false, 0, true, sound_data::kBgmWave},
      {"play -1 stops", {{kPlay, 0}, {kPlay, -1}}, -1, true, false, 0, false, 0},
      {"stop keeps the id", {{kPlay, 0}, {kStop, 0}}, 0, true, false, 0, false, 0},
      {"play of an empty entry fails", {{kPlay, 0}, {kPlay, 9}}, -1, true, false, 0, false, 0},
      {"play of an id past the table fails", {{kPlay, 30}}, -1, true, false, 0, false, 0},
      {"change from nothing starts at once", {{kChange, 1}}, 1, true, false, 0, true, sound_data::kBgmOggOther},
      {"change to the current piece does nothing",
       {{kPlay, 0}, {kChange, 0}},
       0,
       true,
       false,
       0,
       true,
       sound_data::kBgmOgg},
      {"also while it is stopped", {{kPlay, 0}, {kStop, 0}, {kChange, 0}}, 0, true, false, 0, false, 0},
      {"change fades", {{kPlay, 0}, {kChange, 1}}, 1, true, true, 1, true, sound_data::kBgmOggOther},
      {"play during a fade replaces the next piece",
       {{kPlay, 0}, {kChange, 1}, {kPlay, 2}},
       2,
       true,
       true,
       2,
       true,
       sound_data::kBgmWave},
      {"change during a fade replaces the next piece",
       {{kPlay, 0}, {kChange, 1}, {kChange, 2}},
       2,
       true,
       true,
       2,
       true,
       sound_data::kBgmWave},
      {"stop during a fade ends in silence", {{kPlay, 0}, {kChange, 1}, {kStop, 0}}, -1, true, true, -1, true, 0},
      {"fade to nothing", {{kPlay, 0}, {kChange, -1}}, -1, true, true, -1, true, 0},
      {"muted play only records", {{kMute, 0}, {kPlay, 1}}, 1, true, false, 0, false, 0},
      {"muted change only records", {{kMute, 0}, {kChange, 2}}, 2, false, false, 0, false, 0},
  };
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from silence with nothing recorded.
    app.Scenario().settings.music_muted = 0;
    app.ResetBGMFade();
    // Stops and records -1; the Release below also clears the player.
    app.PlayBGM(-1);
    app.Sound().music_channel.Release();
    // Cleared so each case shows which calls set it: PlayBGM sets it even for -1 or a failing id,
    // while a muted ChangeBGM leaves it false.
    app.Stages().stage_record.music_looped = false;
    for (const Step& s : c.steps) {
      switch (s.op) {
        case kPlay:
          app.PlayBGM(s.id);
          break;
        case kPlayOnce:
          app.PlayBGMOnce(s.id);
          break;
        case kStop:
          app.StopBGM();
          break;
        case kChange:
          app.ChangeBGM(s.id);
          break;
        case kMute:
          app.Scenario().settings.music_muted = 1;
          break;
      }
    }
    EXPECT_EQ(app.Stages().stage_record.music, c.current);
    EXPECT_EQ(app.Stages().stage_record.music_looped, c.looped);
    EXPECT_EQ(app.IsBGMFading(), c.fading);
    if (c.fading) {
      EXPECT_EQ(app.Sound().bgm_fade.next_bgm, c.next);
    }
    EXPECT_EQ(app.Sound().music_channel.IsPlaying(), c.playing);
    EXPECT_TRUE(h.Boxes().empty());
    // None of the cases sets a fade time, so 121 frames always end the two-second fade.
    h.Step(121);
    EXPECT_FALSE(app.IsBGMFading());
    const auto out = sound_data::Hear(h, sound_data::kRate / 2);
    if (c.heard == 0) {
      EXPECT_LT(sound_data::RmsOf(out), 1.0);
    } else {
      EXPECT_GT(sound_data::RmsOf(out), sound_data::kToneRms * 0.4);
      EXPECT_NEAR(sound_data::FrequencyOf(out), c.heard, 5);
    }
  }
}

TEST(MusicRules, LoadBGMOutOfRangeOrMutedLeavesTheChannelEmpty) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  ASSERT_TRUE(app.LoadBGM(0));
  EXPECT_TRUE(app.Sound().music_channel.HasPlayer());
  // An id past the table fails and also empties the channel that entry 0 had filled.
  EXPECT_FALSE(app.LoadBGM(30));
  EXPECT_FALSE(app.Sound().music_channel.HasPlayer());
  EXPECT_FALSE(app.LoadBGM(-1));
  app.Scenario().settings.music_muted = 1;
  // While muted, the load reports success but creates no player.
  EXPECT_TRUE(app.LoadBGM(0));
  EXPECT_FALSE(app.Sound().music_channel.HasPlayer());
}

TEST(MusicRules, ResumeAndRewind) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  // Entry 2 is the one-second WAVE tone, played without looping.
  ASSERT_TRUE(app.PlayBGMOnce(2));
  sound_data::Hear(h, sound_data::kRate / 2);
  app.StopBGM();
  // 4410 samples, a tenth of a second, of silence after the stop.
  EXPECT_LT(sound_data::RmsOf(sound_data::Hear(h, 4410)), 1.0);
  app.RewindBGM();
  // The rewind moves the position back to the start, so the resume plays the member from its
  // beginning.
  app.ResumeBGM();
  // Played once from the start: the whole second of the member, then silence.
  auto out = sound_data::Hear(h, sound_data::kRate + sound_data::kRate / 2);
  // Windows start and stop 100 samples away from the end of the tone, so the edge of the tone
  // falls outside both measurements.
  EXPECT_GT(testing_support::Rms(out, 0, sound_data::kRate - 100), sound_data::kToneRms * 0.9);
  EXPECT_LT(testing_support::Rms(out, sound_data::kRate + 100, out.size()), 1.0);
}

}  // namespace
