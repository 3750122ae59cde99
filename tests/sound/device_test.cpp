// The device's capability search: what the primary buffer gets under each device policy and what
// every secondary buffer then asks for.
#include <gtest/gtest.h>

#include "media/sound/ds_obj.h"
#include "media/sound/dsb_obj.h"
#include "media/sound/ogg.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/sound_render.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wave_fixture.h"

namespace {

// Four capability flags compared together; the defaulted == lets one EXPECT_EQ check a device or
// buffer against a whole row of the case table.
struct Caps {
  bool hardware, volume, pan, frequency;
  bool operator==(const Caps&) const = default;
};

// Reads the same four queries from the device object and from both player types, so all three are
// compared in one shape.
template <typename T>
Caps CapsOf(const T& o) {
  return {o.HasHardware(), o.HasVolume(), o.HasPan(), o.HasFrequency()};
}

TEST(SoundDevice, CapabilitySearchFollowsTheDevicePolicy) {
  // Every case's supported mask is this default with location or control flags added or removed.
  constexpr uint32_t kDefault = plat::SoundDevicePolicy().supported_caps;
  struct Case {
    const char* name;
    uint32_t supported;
    bool use_hardware;
    Caps device, static_buffer, stream_buffer;
    // Only the last row sets this false: with no software location flag in the policy, loading the
    // streamed player is expected to fail, and its caps are then not compared.
    bool stream_loads = true;
  };
  // In every row the static buffer expects exactly the device's caps, while the streamed buffer
  // never expects hardware, not even when the device has it.
  const Case cases[] = {
      {"software mixer",
       kDefault,
       true,
       {false, true, true, true},
       {false, true, true, true},
       {false, true, true, true}},
      {"hardware accepted",
       kDefault | plat::kBufferLocHardware,
       true,
       {true, true, true, true},
       {true, true, true, true},
       {false, true, true, true}},
      {"hardware not wanted",
       kDefault | plat::kBufferLocHardware,
       false,
       {false, true, true, true},
       {false, true, true, true},
       {false, true, true, true}},
      {"no volume control",
       kDefault & ~plat::kBufferCtrlVolume,
       true,
       {false, false, true, true},
       {false, false, true, true},
       {false, false, true, true}},
      {"no pan or frequency",
       kDefault & ~(plat::kBufferCtrlPan | plat::kBufferCtrlFrequency),
       true,
       {false, true, false, false},
       {false, true, false, false},
       {false, true, false, false}},
      {"no location flags at all",
       kDefault & ~plat::kBufferLocSoftware,
       true,
       {false, true, true, true},
       {false, true, true, true},
       {false, true, true, true},
       false},
  };
  // Written once and reused by every case: a mono 22050 Hz 16-bit wave of 400 zero bytes, which is
  // 200 frames, and an Ogg tone of 4000 frames at 440 Hz.
  testing_support::TempDir dir;
  const std::string wave = dir.Write("a.wav", testing_support::PcmWave(1, 22050, 16, std::string(400, '\0')));
  const std::string ogg = dir.Write("a.ogg", testing_support::MakeOggTone(22050, 1, 4000, 440));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case installs its policy before a fresh device object is created for it.
    plat::SoundDevicePolicy policy;
    policy.supported_caps = c.supported;
    plat::SetSoundDevicePolicy(policy);
    CDSObj ds;
    // The second argument says whether hardware is wanted; the third row shows that false keeps
    // the device in software even where the policy offers hardware.
    ASSERT_TRUE(testing_support::CreateHeadlessSound(&ds, c.use_hardware));
    EXPECT_EQ(CapsOf(ds), c.device);
    // The primary format is expected to be 44100 Hz stereo 16-bit under every policy; the unary
    // plus promotes the field so gtest prints it as a number.
    EXPECT_EQ(+ds.GetPrimaryFormat().samples_per_sec, 44100u);
    EXPECT_EQ(+ds.GetPrimaryFormat().channels, 2);
    EXPECT_EQ(+ds.GetPrimaryFormat().bits_per_sample, 16);
    CDSBObj player;
    ASSERT_TRUE(player.Load(&ds, wave.c_str(), ""));
    EXPECT_EQ(CapsOf(player), c.static_buffer);
    // Streamed buffers always ask for a location: software unless the device has hardware.
    COGG stream;
    ASSERT_EQ(stream.Load(&ds, ogg.c_str(), ""), c.stream_loads);
    if (c.stream_loads) {
      EXPECT_EQ(CapsOf(stream), c.stream_buffer);
    }
    // A missing control is no error: the setters answer true and change nothing.
    EXPECT_TRUE(player.SetVolume(-10000));
    EXPECT_TRUE(player.SetPan(-10000));
    EXPECT_TRUE(player.SetFrequency(11025));
  }
  // The policy outlives the test, so the default is reinstalled for the tests that follow.
  plat::SetSoundDevicePolicy(plat::SoundDevicePolicy());
}

// Volume -5000 is asked for on a device whose policy lacks volume control; the one rendered stereo
// frame still carries the source sample 1234 unscaled on both channels.
TEST(SoundDevice, MissingVolumeControlPlaysAtFullVolume) {
  plat::SoundDevicePolicy policy;
  policy.supported_caps &= ~plat::kBufferCtrlVolume;
  plat::SetSoundDevicePolicy(policy);
  CDSObj ds;
  ASSERT_TRUE(testing_support::CreateHeadlessSound(&ds));
  testing_support::TempDir dir;
  CDSBObj player;
  ASSERT_TRUE(player.Load(
      &ds, dir.Write("a.wav", testing_support::PcmWave(1, 44100, 16, testing_support::Samples16({1234, 1234}))).c_str(),
      ""));
  EXPECT_TRUE(player.SetVolume(-5000));
  player.Play();
  EXPECT_EQ(testing_support::RenderSound(&ds, 1), (std::vector<int16_t>{1234, 1234}));
  plat::SetSoundDevicePolicy(plat::SoundDevicePolicy());
}

TEST(SoundDevice, FailedCreationLeavesPlayersSilentAndHarmless) {
  plat::SoundDevicePolicy policy;
  policy.creation_fails = true;
  plat::SetSoundDevicePolicy(policy);
  CDSObj ds;
  // Under a failing policy Create reports false and the object stays uncreated.
  EXPECT_FALSE(ds.Create(nullptr, true));
  EXPECT_FALSE(ds.IsCreated());
  // Reset before the later creation on the same object so that it can succeed.
  plat::SetSoundDevicePolicy(plat::SoundDevicePolicy());
  testing_support::TempDir dir;
  CDSBObj player;
  // Loading onto an uncreated device fails.
  EXPECT_FALSE(player.Load(&ds, dir.Write("a.wav", testing_support::PcmWave(1, 44100, 16, "ab")).c_str(), ""));
  // Play on the unloaded player answers true, yet IsPlaying stays false.
  EXPECT_TRUE(player.Play());
  EXPECT_FALSE(player.IsPlaying());
  // Create again after a failure, then Delete twice.
  ASSERT_TRUE(testing_support::CreateHeadlessSound(&ds));
  ds.Delete();
  ds.Delete();
  EXPECT_FALSE(ds.IsCreated());
}

}  // namespace
