// The decibel table and how the volume settings reach what is heard.
#include <gtest/gtest.h>

#include "engine/sound/sound_tables.h"
#include "tests/sound_control/sound_data.h"

using testing_support::FrameHarness;

namespace {

double Gain(int32_t hundredths) {
  return std::pow(10.0, hundredths / 2000.0);
}

TEST(VolumeTable, EntriesFollowTheLogarithmAndOutOfRangeIndexesAreClamped) {
  EXPECT_EQ(kVolumeTable[0], -10000);
  EXPECT_EQ(kVolumeTable[1], -4000);
  EXPECT_EQ(kVolumeTable[37], -863);
  EXPECT_EQ(kVolumeTable[50], -602);
  EXPECT_EQ(kVolumeTable[100], 0);
  for (int v = 2; v <= 100; ++v) {
    EXPECT_LT(kVolumeTable[v - 1], kVolumeTable[v]) << v;
    EXPECT_EQ(kVolumeTable[v], static_cast<int32_t>(2000 * std::log10(v / 100.0))) << v;
  }
  // Products of settings from a damaged system data can leave the table.
  EXPECT_EQ(VolumeToDecibels(-1), -10000);
  EXPECT_EQ(VolumeToDecibels(101), 0);
  EXPECT_EQ(VolumeToDecibels(int64_t{1} << 40), 0);
}

TEST(VolumeTable, MasterAndKindVolumesMultiplyIntoOneTableEntry) {
  FrameHarness h;
  sound_data::Start(h);
  SettingsBlock& s = h.App().Scenario().settings;
  s.master_volume = 50;
  s.music_volume = 75;  // 75 x 50 / 100 = entry 37, -8.63 dB
  ASSERT_TRUE(h.App().PlayBGM(0));
  auto out = sound_data::Hear(h, sound_data::kRate);
  EXPECT_NEAR(sound_data::RmsOf(out), sound_data::kToneRms * Gain(-863), sound_data::kToneRms * 0.03);

  // Out-of-range volumes are refused and leave the channel as it was.
  EXPECT_EQ(h.App().SetBGMVolume(101), -1);
  EXPECT_EQ(h.App().SetBGMVolume(-1), -1);
  EXPECT_EQ(h.App().SetSEVolume(101), -1);
  EXPECT_EQ(h.App().SetSystemSEVolume(-1), -1);
  EXPECT_EQ(h.App().SetVoiceVolume(101, 2), -1);
  EXPECT_EQ(h.App().SetMasterVolume(101), -1);
  out = sound_data::Hear(h, sound_data::kRate);
  EXPECT_NEAR(sound_data::RmsOf(out), sound_data::kToneRms * Gain(-863), sound_data::kToneRms * 0.03);

  // The master volume applies again at once to the music.
  EXPECT_EQ(h.App().SetMasterVolume(100), 0);
  out = sound_data::Hear(h, sound_data::kRate);
  EXPECT_NEAR(sound_data::RmsOf(out), sound_data::kToneRms * Gain(kVolumeTable[75]), sound_data::kToneRms * 0.03);
}

TEST(VolumeTable, ADamagedMasterVolumeStillPlaysAtFullVolumeAtMost) {
  FrameHarness h;
  sound_data::Start(h);
  h.App().Scenario().settings.master_volume = 400;
  ASSERT_TRUE(h.App().PlayBGM(0));
  const auto out = sound_data::Hear(h, sound_data::kRate);
  EXPECT_NEAR(sound_data::RmsOf(out), sound_data::kToneRms, sound_data::kToneRms * 0.03);
}

}  // namespace
