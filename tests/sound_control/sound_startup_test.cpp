// Sound start-up and teardown, and the whole road through SDL's real output path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "platform/audio/sound_device.h"
#include "platform/system/clock.h"
#include "platform/system/file.h"
#include "platform/system/headless.h"
#include "tests/sound_control/sound_data.h"
#include "tests/support/temp_dir.h"

using testing_support::FrameHarness;
using testing_support::Sjis;

namespace {

TEST(SoundStartup, TheDeviceComesUpWithTheApplicationAndTheTeardownReleasesEverything) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  EXPECT_TRUE(app.Sound().sound_device.IsCreated());
  ASSERT_TRUE(app.PlayBGM(0));
  ASSERT_EQ(app.PlaySE(3), 0);
  ASSERT_EQ(app.PlaySE2(4), 0);
  ASSERT_EQ(app.PlayVoice(2, 12), 0);
  app.DestroyObjects();
  EXPECT_FALSE(app.Sound().music_channel.HasPlayer());
  EXPECT_FALSE(app.Sound().se_channel.HasPlayer());
  EXPECT_FALSE(app.Sound().se2_channel.HasPlayer());
  EXPECT_FALSE(app.Sound().voice_channel.IsCreated());
  EXPECT_FALSE(app.Sound().sound_device.IsCreated());
  app.DestroyObjects();  // the window's destruction runs it again
  EXPECT_FALSE(app.Sound().sound_device.IsCreated());
  // Without a device nothing plays and nothing breaks.
  EXPECT_FALSE(app.PlayBGM(0));
  EXPECT_EQ(app.Stages().stage_record.music, -1);
}

TEST(SoundStartup, NoSoundDeviceEndsTheStartUpWithItsBox) {
  FrameHarness h;
  plat::SoundDevicePolicy policy;
  policy.creation_fails = true;
  plat::SetSoundDevicePolicy(policy);
  EXPECT_FALSE(h.Start());
  ASSERT_FALSE(h.Boxes().empty());
  EXPECT_EQ(h.Boxes().back().text, Sjis("サウンドの初期化が失敗しました"));
  EXPECT_FALSE(h.App().IsFrameTimerRunning());
}

// Lets the device play `seconds` of sound: the disk driver writes what it plays as it plays it, at
// the pace of a sound card, or slower on a busy machine (at most half a minute). Once nothing plays
// the device writes nothing more (the mixer holds its thread asleep), so `seconds` stays within what
// was started.
void PlayFor(const std::string& raw, double seconds) {
  const auto size = [&] {
    std::error_code ec;
    const uintmax_t bytes = std::filesystem::file_size(raw, ec);
    return ec ? uintmax_t{0} : bytes;
  };
  const uintmax_t until = size() + static_cast<uintmax_t>(seconds * sound_data::kRate) * 4;  // 16-bit stereo
  for (int waited_ms = 0; size() < until && waited_ms < 30000; waited_ms += 10) plat::SleepMs(10);
}

// Music, a sound effect and a voice from their archives through SDL with its disk driver, which
// writes what the device plays to a file.
TEST(SoundStartup, MusicEffectsAndVoicesReachSdlsOutput) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  const std::string raw = h.Root() + "/out.raw";
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  plat::SetHeadless(false);
  ASSERT_TRUE(app.InitSound());
  ASSERT_FALSE(app.Sound().sound_device.GetDevice()->IsRenderedOnDemand());
  ASSERT_TRUE(app.PlayBGM(0));
  PlayFor(raw, 0.7);
  app.PlayBGM(-1);
  ASSERT_EQ(app.PlaySE(3), 0);
  PlayFor(raw, 0.45);  // the effect and the voice last half a second
  ASSERT_EQ(app.PlayVoice(2, 12), 0);
  PlayFor(raw, 0.45);
  app.DestroyObjects();
  plat::SetHeadless(true);

  std::string bytes;
  ASSERT_TRUE(testing_support::ReadFile(raw.c_str(), &bytes));
  std::vector<int16_t> stereo(bytes.size() / 2);
  std::memcpy(stereo.data(), bytes.data(), stereo.size() * 2);
  const std::vector<int16_t> left = testing_support::ChannelOf(stereo, 0);
  // Tenths of a second with a steady tone, by the nearest of the three frequencies.
  std::map<int, int> heard;
  const size_t window = sound_data::kRate / 10;
  for (size_t at = 0; at + window <= left.size(); at += window) {
    const std::vector<int16_t> part(left.begin() + at, left.begin() + at + window);
    if (sound_data::RmsOf(part) < sound_data::kToneRms * 0.9) continue;
    const double f = sound_data::FrequencyOf(part);
    for (int want : {440, 1000, 880}) {
      if (std::abs(f - want) < 15) ++heard[want];
    }
  }
  EXPECT_GE(heard[440], 4) << "music";
  EXPECT_GE(heard[1000], 3) << "sound effect";
  EXPECT_GE(heard[880], 3) << "voice";
}

}  // namespace
