// The real output path: SDL2 audio with its disk driver, which writes what the device plays to a
// file; the file must carry the tone that was played.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/audio/sound_device.h"
#include "platform/system/clock.h"
#include "platform/system/file.h"
#include "platform/system/headless.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_activity.h"

namespace {

TEST(SdlOutput, DiskDriverReceivesThePlayedTone) {
  testing_support::TempDir dir;
  const std::string raw = dir.File("out.raw");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  plat::SetHeadless(false);

  // 1000 Hz at 44100 Hz, half a second.
  const double pi = std::acos(-1.0);
  std::vector<int16_t> tone(22050);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<int16_t>(std::lrint(16000 * std::cos(2 * pi * 1000 * i / 44100.0)));
  {
    std::unique_ptr<plat::SoundDevice> device;
    ASSERT_EQ(plat::SoundDevice::Create(&device), plat::kSoundOk);
    ASSERT_FALSE(device->IsRenderedOnDemand());
    const plat::WaveFormatEx format = {plat::kWaveFormatPcm, 1, 44100, 88200, 2, 16, 0};
    plat::SoundBufferDesc desc;
    desc.flags = plat::kBufferCtrlVolume;
    desc.format = &format;
    desc.buffer_bytes = static_cast<uint32_t>(tone.size() * 2);
    std::unique_ptr<plat::SoundBuffer> buffer;
    ASSERT_EQ(device->CreateSoundBuffer(desc, &buffer), plat::kSoundOk);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(buffer->Lock(0, 0, &p1, &n1, &p2, &n2, plat::kLockEntireBuffer), plat::kSoundOk);
    std::memcpy(p1, tone.data(), n1);
    buffer->Unlock(p1, n1, p2, n2);
    ASSERT_EQ(buffer->Play(0), plat::kSoundOk);
    for (int i = 0; i < 100; ++i) {
      uint32_t status = 0;
      buffer->GetStatus(&status);
      if ((status & plat::kStatusPlaying) == 0) break;
      plat::SleepMs(20);
    }
    plat::SleepMs(100);
  }
  plat::SetHeadless(true);

  std::string bytes;
  ASSERT_TRUE(testing_support::ReadFile(raw.c_str(), &bytes));
  std::vector<int16_t> out(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  size_t first = 0;
  while (first < out.size() && out[first] == 0) ++first;
  first &= ~size_t{1};
  ASSERT_GE(out.size(), first + tone.size() * 2) << "the whole tone reached the device";
  int peak = 0;
  int crossings = 0;
  for (size_t i = 0; i < tone.size(); ++i) {
    const int16_t left = out[first + 2 * i], right = out[first + 2 * i + 1];
    ASSERT_EQ(left, right) << "a mono buffer plays on both sides";
    peak = std::max(peak, std::abs(static_cast<int>(left)));
    if (i > 0 && (out[first + 2 * (i - 1)] < 0) != (left < 0)) ++crossings;
  }
  EXPECT_NEAR(peak, 16000, 2);
  EXPECT_NEAR(crossings, 1000, 3) << "1000 Hz over half a second";
  // After the one-shot buffer ended the device plays silence.
  for (size_t i = first + tone.size() * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0);
}

// While nothing plays, the output's pull sleeps after two pulls of silence: SDL's audio thread
// stands still and the device is given nothing more. The next sound wakes it and is given from
// its first frame in the first pull, whole, and then the output plays out to silence and sleeps
// again. The disk driver's file shows every pull: nothing but the two silent ones comes before
// the sound, however long the output slept, so the device ran dry on silence (no click) and the
// sound came at once (no late start).
TEST(SdlOutput, SleepsWhileNothingPlaysAndWakesWithTheSoundFromItsFirstFrame) {
  testing_support::TempDir dir;
  const std::string raw = dir.File("out.raw");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  plat::SetHeadless(false);
  constexpr size_t kPullFrames = 512;

  // No zero in it, so its first frame and its end are plain to see.
  std::vector<int16_t> ramp(3000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(1000 + 7 * i);
  const auto asleep_within = [](plat::SoundDevice* device) {
    for (int i = 0; i < 1000 && !device->IsOutputAsleep(); ++i) plat::SleepMs(5);
    return device->IsOutputAsleep();
  };
  {
    std::unique_ptr<plat::SoundDevice> device;
    ASSERT_EQ(plat::SoundDevice::Create(&device), plat::kSoundOk);
    const plat::WaveFormatEx format = {plat::kWaveFormatPcm, 1, 44100, 88200, 2, 16, 0};
    plat::SoundBufferDesc desc;
    desc.format = &format;
    desc.buffer_bytes = static_cast<uint32_t>(ramp.size() * 2);
    std::unique_ptr<plat::SoundBuffer> buffer;
    ASSERT_EQ(device->CreateSoundBuffer(desc, &buffer), plat::kSoundOk);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(buffer->Lock(0, 0, &p1, &n1, &p2, &n2, plat::kLockEntireBuffer), plat::kSoundOk);
    std::memcpy(p1, ramp.data(), n1);
    buffer->Unlock(p1, n1, p2, n2);

    ASSERT_TRUE(asleep_within(device.get()));
    const int64_t before = testing_support::NamedThreadSwitches("SDLAudioP");
    ASSERT_GE(before, 0) << "SDL's audio thread is found by its name";
    plat::SleepMs(150);  // a running output would have pulled a dozen times
    EXPECT_LE(testing_support::NamedThreadSwitches("SDLAudioP") - before, 1);
    EXPECT_TRUE(device->IsOutputAsleep());

    ASSERT_EQ(buffer->Play(0), plat::kSoundOk);
    for (int i = 0; i < 500; ++i) {
      uint32_t status = 0;
      buffer->GetStatus(&status);
      if ((status & plat::kStatusPlaying) == 0) break;
      plat::SleepMs(5);
    }
    ASSERT_TRUE(asleep_within(device.get())) << "asleep again once the sound has ended";
  }
  plat::SetHeadless(true);

  std::string bytes;
  ASSERT_TRUE(testing_support::ReadFile(raw.c_str(), &bytes));
  std::vector<int16_t> out(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  // Two silent pulls (and any SDL wrote itself before the device was started), the ramp on both
  // sides from the next pull's first frame, and silence to the end of that pull and two more
  // (closing the device may take a pull or two of silence more). An output that pulled while
  // nothing played would have written a dozen pulls of silence before the ramp.
  size_t start = 0;
  while (start < out.size() && out[start] == 0) ++start;
  EXPECT_EQ(start % (kPullFrames * 2), 0u) << "the sound starts with a pull";
  EXPECT_GE(start, 2 * kPullFrames * 2);
  EXPECT_LE(start, 4 * kPullFrames * 2);
  const size_t sound_pulls = (ramp.size() + kPullFrames - 1) / kPullFrames;
  ASSERT_GE(out.size(), start + (sound_pulls + 2) * kPullFrames * 2);
  ASSERT_EQ(out.size() % (kPullFrames * 2), 0u);
  for (size_t i = 0; i < start; ++i) ASSERT_EQ(out[i], 0) << "at sample " << i;
  for (size_t i = 0; i < ramp.size(); ++i) {
    ASSERT_EQ(out[start + 2 * i], ramp[i]) << "at frame " << i;
    ASSERT_EQ(out[start + 2 * i + 1], ramp[i]) << "at frame " << i;
  }
  for (size_t i = start + ramp.size() * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "at sample " << i;
}

}  // namespace
