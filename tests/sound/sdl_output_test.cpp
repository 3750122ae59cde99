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
  ASSERT_TRUE(plat::ReadWholeFile(raw.c_str(), &bytes));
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

}  // namespace
