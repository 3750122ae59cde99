// The mixer rendered on demand: exact samples at volume, pan and frequency settings, looping,
// clipping, two-region locks and the position notifications the streaming players wait on.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/audio/sound_device.h"
#include "platform/system/headless.h"
#include "tests/support/thread_activity.h"

namespace {

using plat::SoundBuffer;
using plat::SoundDevice;
using plat::WaveFormatEx;

// The default flags for MakeBuffer; position notification is left out and added only by
// MakeStream, so plain buffers refuse notification positions.
constexpr uint32_t kAllControls = plat::kBufferCtrlVolume | plat::kBufferCtrlPan | plat::kBufferCtrlFrequency;

// Block align is channels times bytes per sample and the byte rate is rate times align; for mono
// 16-bit 44100 Hz that is align 2 and 88200 bytes per second.
WaveFormatEx Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  return {plat::kWaveFormatPcm, channels, rate, rate * align, align, bits, 0};
}

// Headless is set before the device is created, so output comes only from explicit Render calls;
// EXPECT rather than ASSERT lets a failed creation return null.
std::unique_ptr<SoundDevice> OpenDevice() {
  plat::SetHeadless(true);
  std::unique_ptr<SoundDevice> device;
  EXPECT_EQ(SoundDevice::Create(&device), plat::kSoundOk);
  return device;
}

// Creates the buffer, locks it whole with kLockEntireBuffer so the zero offset and size are not
// used, and copies n1 bytes, the size the lock reports for its first region, so data must hold at
// least that many bytes.
std::unique_ptr<SoundBuffer> MakeBuffer(SoundDevice* device, const WaveFormatEx& format, const void* data,
                                        uint32_t bytes, uint32_t flags = kAllControls) {
  plat::SoundBufferDesc desc;
  desc.flags = flags;
  desc.format = &format;
  desc.buffer_bytes = bytes;
  std::unique_ptr<SoundBuffer> buffer;
  EXPECT_EQ(device->CreateSoundBuffer(desc, &buffer), plat::kSoundOk);
  if (buffer == nullptr) return nullptr;
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  EXPECT_EQ(buffer->Lock(0, 0, &p1, &n1, &p2, &n2, plat::kLockEntireBuffer), plat::kSoundOk);
  std::memcpy(p1, data, n1);
  buffer->Unlock(p1, n1, p2, n2);
  return buffer;
}

// Returns frames interleaved stereo frames, two samples each, left first.
std::vector<int16_t> Render(SoundDevice* device, uint32_t frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  EXPECT_TRUE(device->Render(out.data(), frames));
  return out;
}

// Takes every second sample starting at channel, so 0 gives the left channel and 1 the right.
std::vector<int16_t> Channel(const std::vector<int16_t>& stereo, int channel) {
  std::vector<int16_t> out;
  for (size_t i = channel; i < stereo.size(); i += 2) out.push_back(stereo[i]);
  return out;
}

// One volume, pan and frequency setting with the exact left and right samples it must produce.
struct SettingCase {
  const char* name;
  int32_t volume;
  int32_t pan;
  uint32_t frequency;  // 0: the buffer's own
  std::vector<int16_t> left;
  std::vector<int16_t> right;
};

// Mono 16-bit source at 44100 Hz; the output is 44100 Hz stereo.
const std::vector<int16_t> kSource = {10000, -20000, 30000, 2, -32768};

// Each case uses a fresh device and a 10-byte, five-frame buffer; full-rate cases render six
// frames so the last, 0, shows silence past the end. At -602 the gain 0.50003 turns -20000 into
// -10000.6, rounded to -10001, and -32768 into -16385; a negative pan at -602 applies that gain to
// the right channel only.
TEST(Mixer, StaticBufferAtVolumePanAndFrequencyIsSampleExact) {
  // At 22050 Hz each source frame spans two output frames and the ones between are midpoints,
  // (30000+2)/2 = 15001 and (-32768+0)/2 = -16384, toward silence past the end; at 88200 Hz every
  // second source frame is taken.
  const std::vector<SettingCase> cases = {
      {"full", 0, 0, 0, {10000, -20000, 30000, 2, -32768, 0}, {10000, -20000, 30000, 2, -32768, 0}},
      {"silent", -10000, 0, 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      // -6.02 dB is a gain of 0.50003
      {"half", -602, 0, 0, {5000, -10001, 15001, 1, -16385, 0}, {5000, -10001, 15001, 1, -16385, 0}},
      {"right only", 0, 10000, 0, {0, 0, 0, 0, 0, 0}, {10000, -20000, 30000, 2, -32768, 0}},
      {"left only", 0, -10000, 0, {10000, -20000, 30000, 2, -32768, 0}, {0, 0, 0, 0, 0, 0}},
      {"right at half", 0, -602, 0, {10000, -20000, 30000, 2, -32768, 0}, {5000, -10001, 15001, 1, -16385, 0}},
      // Half the rate: linear interpolation between neighbours; past the end is silence.
      {"half rate",
       0,
       0,
       22050,
       {10000, -5000, -20000, 5000, 30000, 15001, 2, -16383, -32768, -16384, 0},
       {10000, -5000, -20000, 5000, 30000, 15001, 2, -16383, -32768, -16384, 0}},
      {"double rate", 0, 0, 88200, {10000, 30000, -32768, 0}, {10000, 30000, -32768, 0}},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto device = OpenDevice();
    auto buffer = MakeBuffer(device.get(), Pcm(1, 44100, 16), kSource.data(), 10);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->SetVolume(c.volume), plat::kSoundOk);
    ASSERT_EQ(buffer->SetPan(c.pan), plat::kSoundOk);
    if (c.frequency != 0) {
      ASSERT_EQ(buffer->SetFrequency(c.frequency), plat::kSoundOk);
    }
    ASSERT_EQ(buffer->Play(0), plat::kSoundOk);
    auto out = Render(device.get(), static_cast<uint32_t>(c.left.size()));
    EXPECT_EQ(Channel(out, 0), c.left);
    EXPECT_EQ(Channel(out, 1), c.right);
    // Starts non-zero so a GetStatus that leaves it untouched fails the check.
    uint32_t status = 1;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u) << "a one-shot buffer stops at its end";
  }
}

// Halves between output steps round to the even neighbour, on both sides of zero.
TEST(Mixer, HalfwayValuesRoundToEven) {
  // At half rate the midpoints 1.5, 2.5, 0.5, -2.5 and (-3+0)/2 = -1.5 come out as 2, 2, 0, -2 and
  // -2, the even neighbours.
  auto device = OpenDevice();
  const int16_t source[] = {1, 2, 3, -2, -3};
  auto buffer = MakeBuffer(device.get(), Pcm(1, 44100, 16), source, sizeof source);
  ASSERT_NE(buffer, nullptr);
  ASSERT_EQ(buffer->SetFrequency(22050), plat::kSoundOk);
  ASSERT_EQ(buffer->Play(0), plat::kSoundOk);
  const std::vector<int16_t> expected = {1, 2, 2, 2, 3, 0, -2, -2, -3, -2, 0};
  auto out = Render(device.get(), static_cast<uint32_t>(expected.size()));
  EXPECT_EQ(Channel(out, 0), expected);
  EXPECT_EQ(Channel(out, 1), expected);
}

// Eight-bit samples are unsigned around 0x80 and scaled by 256: 0xFF gives 127*256 = 32512, 0x00
// gives -32768 and 0x81 gives 256.
TEST(Mixer, EightBitStereoSourcesAndClipping) {
  auto device = OpenDevice();
  const uint8_t eight[] = {0x80, 0xFF, 0x00, 0x81};  // two stereo frames
  auto a = MakeBuffer(device.get(), Pcm(2, 44100, 8), eight, 4);
  const int16_t loud[] = {30000, -30000, 30000, -30000};
  auto b = MakeBuffer(device.get(), Pcm(2, 44100, 16), loud, 8);
  auto c = MakeBuffer(device.get(), Pcm(2, 44100, 16), loud, 8);
  a->Play(0);
  auto out = Render(device.get(), 2);
  EXPECT_EQ(out, (std::vector<int16_t>{0, 32512, -32768, 256}));
  // The 8-bit buffer ended after its two frames, so only the two loud buffers sum here: 60000
  // clips to 32767 and -60000 to -32768.
  b->Play(0);
  c->Play(0);
  out = Render(device.get(), 2);
  EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 32767, -32768})) << "sums clip to 16 bits";
}

// Seven frames from a three-frame loop end one frame in, so the stopped play cursor is at byte 2;
// Stop renders silence and Play resumes from that frame, giving 2, 3 and then silence as a
// one-shot.
TEST(Mixer, LoopingBufferWrapsAndStopKeepsThePosition) {
  auto device = OpenDevice();
  const int16_t s[] = {1, 2, 3};
  auto buffer = MakeBuffer(device.get(), Pcm(1, 44100, 16), s, 6);
  buffer->Play(plat::kPlayLooping);
  EXPECT_EQ(Channel(Render(device.get(), 7), 0), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1}));
  buffer->Stop();
  uint32_t play = 0;
  buffer->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 2u);
  EXPECT_EQ(Channel(Render(device.get(), 2), 0), (std::vector<int16_t>{0, 0}));
  buffer->Play(0);
  EXPECT_EQ(Channel(Render(device.get(), 3), 0), (std::vector<int16_t>{2, 3, 0}));
}

// Forty bytes from offset 80 in a 100-byte buffer split into bytes 80 to 99 and a second region of
// 20 bytes at the start, which is why p1 lies 80 bytes past p2.
TEST(Mixer, LockHandsBackTwoRegionsWhenTheRangeWraps) {
  auto device = OpenDevice();
  const std::vector<uint8_t> zero(100, 0);
  auto buffer = MakeBuffer(device.get(), Pcm(1, 44100, 16), zero.data(), 100);
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  ASSERT_EQ(buffer->Lock(80, 40, &p1, &n1, &p2, &n2, 0), plat::kSoundOk);
  EXPECT_EQ(n1, 20u);
  EXPECT_EQ(n2, 20u);
  EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 80);
  EXPECT_EQ(buffer->Lock(0, 2, &p1, &n1, &p2, &n2, 0), plat::kSoundInvalidCall) << "already locked";
  buffer->Unlock(p1, n1, p2, n2);
  // An offset equal to the buffer size and a length beyond it are both refused.
  EXPECT_EQ(buffer->Lock(100, 2, &p1, &n1, &p2, &n2, 0), plat::kSoundInvalidParam);
  EXPECT_EQ(buffer->Lock(0, 101, &p1, &n1, &p2, &n2, 0), plat::kSoundInvalidParam);
}

// Each case breaks one rule: three channels, 12 bits, align 2 where stereo 16-bit needs 4, a 50 Hz
// rate, a byte rate of 1000 instead of 88200, or the non-PCM tag 0x11; the buffer pointer stays
// null for every refusal.
TEST(Mixer, RefusesFormatsAndSizesItCannotPlay) {
  auto device = OpenDevice();
  struct Case {
    const char* name;
    WaveFormatEx format;
    uint32_t bytes;
    int32_t result;
  };
  const Case cases[] = {
      {"three channels", {1, 3, 44100, 44100 * 6, 6, 16, 0}, 600, plat::kSoundBadFormat},
      {"12 bits", {1, 1, 44100, 44100 * 2, 2, 12, 0}, 600, plat::kSoundBadFormat},
      {"wrong block align", {1, 2, 44100, 44100 * 2, 2, 16, 0}, 600, plat::kSoundBadFormat},
      {"rate too low", {1, 1, 50, 100, 2, 16, 0}, 600, plat::kSoundBadFormat},
      {"wrong byte rate", {1, 1, 44100, 1000, 2, 16, 0}, 600, plat::kSoundBadFormat},
      {"compressed", {0x11, 1, 22050, 11100, 512, 4, 2}, 600, plat::kSoundBadFormat},
      {"empty", Pcm(1, 44100, 16), 0, plat::kSoundInvalidParam},
      {"less than a frame", Pcm(2, 44100, 16), 3, plat::kSoundInvalidParam},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::SoundBufferDesc desc;
    desc.format = &c.format;
    desc.buffer_bytes = c.bytes;
    std::unique_ptr<SoundBuffer> buffer;
    EXPECT_EQ(device->CreateSoundBuffer(desc, &buffer), c.result);
    EXPECT_EQ(buffer, nullptr);
  }
}

// Without control flags every setter is refused; with them volume must lie within -10000 to 0, pan
// within plus or minus 10000, 99 Hz is refused, and 0 restores the buffer's own 44100 Hz.
TEST(Mixer, ControlsNeedTheirCapabilityAndStayInRange) {
  auto device = OpenDevice();
  const int16_t s[] = {1, 2};
  auto bare = MakeBuffer(device.get(), Pcm(1, 44100, 16), s, 4, 0);
  EXPECT_EQ(bare->SetVolume(-100), plat::kSoundControlUnavailable);
  EXPECT_EQ(bare->SetPan(0), plat::kSoundControlUnavailable);
  EXPECT_EQ(bare->SetFrequency(22050), plat::kSoundControlUnavailable);
  auto full = MakeBuffer(device.get(), Pcm(1, 44100, 16), s, 4);
  EXPECT_EQ(full->SetVolume(1), plat::kSoundInvalidParam);
  EXPECT_EQ(full->SetVolume(-10001), plat::kSoundInvalidParam);
  EXPECT_EQ(full->SetPan(10001), plat::kSoundInvalidParam);
  EXPECT_EQ(full->SetFrequency(99), plat::kSoundInvalidParam);
  EXPECT_EQ(full->SetFrequency(0), plat::kSoundOk);
  uint32_t frequency = 0;
  full->GetFrequency(&frequency);
  EXPECT_EQ(frequency, 44100u);

  // The policy is checked when a buffer is created, here on a device opened under the default
  // policy, and a request for a control it lacks is refused.
  plat::SoundDevicePolicy policy;
  policy.supported_caps &= ~plat::kBufferCtrlPan;
  plat::SetSoundDevicePolicy(policy);
  plat::SoundBufferDesc desc;
  const WaveFormatEx format = Pcm(1, 44100, 16);
  desc.format = &format;
  desc.buffer_bytes = 4;
  desc.flags = plat::kBufferCtrlPan;
  std::unique_ptr<SoundBuffer> refused;
  EXPECT_EQ(device->CreateSoundBuffer(desc, &refused), plat::kSoundControlUnavailable);
  plat::SetSoundDevicePolicy(plat::SoundDevicePolicy());
}

// A streaming buffer of two halves with notifications at 0, half and stop.
struct Stream {
  std::unique_ptr<SoundBuffer> buffer;
  uint32_t half_frames;
};

// The halves are filled with the sample 100; notification offsets are in bytes, so for 100 frames
// per half the buffer is 400 bytes and the second notification sits at byte 200, while index 2
// fires on stop.
Stream MakeStream(SoundDevice* device, uint32_t half_frames) {
  std::vector<int16_t> data(half_frames * 2, 100);
  Stream s{MakeBuffer(device, Pcm(1, 44100, 16), data.data(), half_frames * 4,
                      kAllControls | plat::kBufferCtrlPositionNotify),
           half_frames};
  const plat::NotifyPosition positions[3] = {{0}, {half_frames * 2}, {plat::kNotifyOffsetStop}};
  EXPECT_EQ(s.buffer->SetNotificationPositions(3, positions), plat::kSoundOk);
  return s;
}

// WaitNotification with timeout 0 returns the index of a pending notification or kNotifyTimeout,
// and each signal is consumed by one wait.
TEST(Mixer, NotificationsFireAtStartHalfWrapAndStop) {
  auto device = OpenDevice();
  Stream s = MakeStream(device.get(), 100);
  SoundBuffer* b = s.buffer.get();
  EXPECT_EQ(b->WaitNotification(0), plat::kNotifyTimeout);
  b->Play(plat::kPlayLooping);
  EXPECT_EQ(b->WaitNotification(0), plat::kNotifyTimeout) << "nothing before the first mix";
  Render(device.get(), 1);
  EXPECT_EQ(b->WaitNotification(0), 0) << "offset 0 on the first mix after Play";
  EXPECT_EQ(b->WaitNotification(0), plat::kNotifyTimeout) << "auto-reset";
  // With the first frame mixed, 98 more reach frame 99, one short of the half.
  Render(device.get(), 98);
  EXPECT_EQ(b->WaitNotification(0), plat::kNotifyTimeout);
  Render(device.get(), 2);  // frames 99 and 100: the cursor reaches the half
  EXPECT_EQ(b->WaitNotification(0), 1);
  Render(device.get(), 100);  // wraps to offset 0
  EXPECT_EQ(b->WaitNotification(0), 0);
  // Stopping a playing buffer fires the stop entry, index 2.
  b->Stop();
  EXPECT_EQ(b->WaitNotification(0), 2);
  b->Stop();
  EXPECT_EQ(b->WaitNotification(0), plat::kNotifyTimeout) << "stopping a stopped buffer signals nothing";
  // Byte 200 is the start of the second half, so the next entry reached is index 1.
  EXPECT_EQ(b->SetCurrentPosition(200), plat::kSoundOk);
  b->Play(plat::kPlayLooping);
  Render(device.get(), 10);
  EXPECT_EQ(b->WaitNotification(0), 1) << "playing from the half reaches the half first";
}

// Fifty frames per half make a 100-frame, 200-byte buffer; rendering 150 frames plays it through,
// and the start, half and stop signals are then returned one per wait in that order.
TEST(Mixer, OneShotEndSignalsStopAndNotificationsNeedTheCapability) {
  auto device = OpenDevice();
  Stream s = MakeStream(device.get(), 50);
  s.buffer->Play(0);
  Render(device.get(), 150);
  EXPECT_EQ(s.buffer->WaitNotification(0), 0);
  EXPECT_EQ(s.buffer->WaitNotification(0), 1);
  EXPECT_EQ(s.buffer->WaitNotification(0), 2);
  const int16_t d[] = {1, 2};
  auto plain = MakeBuffer(device.get(), Pcm(1, 44100, 16), d, 4);
  const plat::NotifyPosition positions[1] = {{0}};
  EXPECT_EQ(plain->SetNotificationPositions(1, positions), plat::kSoundControlUnavailable);
  // Offset 200 equals the buffer size and is refused.
  const plat::NotifyPosition outside[1] = {{200}};
  EXPECT_EQ(s.buffer->SetNotificationPositions(1, outside), plat::kSoundInvalidParam);
}

// A thread waiting on a buffer's notifications is woken by them alone: another stream's
// notifications, its thread's answers and the mixing around them leave it asleep.
TEST(Mixer, AStreamWaiterWakesOnlyForItsOwnBuffer) {
  auto device = OpenDevice();
  Stream mine = MakeStream(device.get(), 100);
  Stream other = MakeStream(device.get(), 100);
  // -2 marks that the waiter's wait has not returned yet.
  std::atomic<int> got{-2};
  std::atomic<int> waiter_id{0};
  std::thread waiter([&] {
    waiter_id = testing_support::OwnThreadId();
    got = mine.buffer->WaitNotification(plat::kNotifyWaitForever);
  });
  // Counted from outside once the waiter sleeps: only what wakes it from then on counts.
  while (waiter_id.load() == 0) std::this_thread::yield();
  // The baseline is taken only once the waiter sleeps, so switches before it do not count.
  ASSERT_TRUE(testing_support::WaitUntilAsleep(waiter_id));
  const int64_t before = testing_support::ThreadSwitches(waiter_id);
  constexpr int kRounds = 100;
  std::atomic<int> answered{0};
  // Streamed mode makes each render wait for the partner thread's answer to the other buffer's
  // notification.
  other.buffer->SetStreamed(true);
  other.buffer->Play(plat::kPlayLooping);
  std::thread partner([&] {
    while (answered < kRounds && other.buffer->WaitNotification(plat::kNotifyWaitForever) >= 0) ++answered;
    other.buffer->Stop();
    other.buffer->SetStreamed(false);
  });
  // Each render passes one of the other buffer's notifications and waits for its thread's answer.
  while (answered < kRounds) Render(device.get(), 100);
  partner.join();
  const int64_t after = testing_support::ThreadSwitches(waiter_id);
  // The waiter has not returned despite all the other buffer's notifications.
  EXPECT_EQ(got.load(), -2);
  // Playing its own buffer fires offset 0 on the next mix, which wakes the waiter with index 0.
  mine.buffer->Play(plat::kPlayLooping);
  Render(device.get(), 1);
  waiter.join();
  EXPECT_EQ(got.load(), 0);
  ASSERT_GE(before, 0);
  // Two switches at most are allowed over all rounds.
  EXPECT_LE(after - before, 2) << "woken by the other buffer's notifications";
}

// A failing policy gives kSoundNoDriver and leaves the pointer null; the default is reinstalled
// afterwards.
TEST(Mixer, DeviceCreationCanBeMadeToFail) {
  plat::SoundDevicePolicy policy;
  policy.creation_fails = true;
  plat::SetSoundDevicePolicy(policy);
  std::unique_ptr<SoundDevice> device;
  EXPECT_EQ(SoundDevice::Create(&device), plat::kSoundNoDriver);
  EXPECT_EQ(device, nullptr);
  plat::SetSoundDevicePolicy(plat::SoundDevicePolicy());
}

}  // namespace
