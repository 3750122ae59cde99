// The Ogg players rendered on demand: a voice decoded whole, streams that end and report it,
// streams that loop without a gap, and the thread hand-over of Play, Stop and Rewind.
#include "media/sound/ogg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "media/sound/ds_obj.h"
#include "media/sound/ogg_lock.h"
#include "media/sound/oggs.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/sound_render.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_activity.h"

namespace {

using testing_support::ChannelOf;
using testing_support::RenderSound;
using testing_support::Rms;
using testing_support::ZeroCrossings;

constexpr double kAmplitude = 0.5;
constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kSlice = 441;
// RMS of a sine of kAmplitude at full scale.
const double kToneRms = kAmplitude * 32767 / std::sqrt(2.0);

class OggPlayers : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing_support::CreateHeadlessSound(&ds_)); }

  std::string Tone(const std::string& name, int rate, int channels, double seconds, double frequency = 440) {
    return dir_.Write(
        name, testing_support::MakeOggTone(rate, channels, static_cast<int>(seconds * rate), frequency, kAmplitude));
  }

  testing_support::TempDir dir_;
  CDSObj ds_;
};

TEST_F(OggPlayers, VoiceIsDecodedWholeIntoOneStaticBuffer) {
  struct Case {
    int rate, channels;
  };
  for (const Case c : {Case{22050, 1}, Case{44100, 2}, Case{11025, 1}}) {
    SCOPED_TRACE(c.rate);
    const int frames = c.rate * 3 / 10;
    COGGS voice;
    ASSERT_TRUE(voice.Load(&ds_, Tone("voice.ogg", c.rate, c.channels, 0.3).c_str(), ""));
    EXPECT_EQ(+voice.GetFormat().samples_per_sec, static_cast<uint32_t>(c.rate));
    EXPECT_EQ(+voice.GetFormat().channels, c.channels);
    EXPECT_EQ(+voice.GetFormat().block_align, c.channels * 2);
    ASSERT_TRUE(voice.SetVolume(0));
    ASSERT_TRUE(voice.Play());
    // The whole member plays: it ends exactly after its last frame at the output rate.
    const uint32_t length = static_cast<uint32_t>(frames) * (kOutputRate / c.rate);
    const auto out = ChannelOf(RenderSound(&ds_, length - 1), 0);
    EXPECT_TRUE(voice.IsPlaying());
    RenderSound(&ds_, 1);
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_NEAR(Rms(out, 0, out.size()), kToneRms, kToneRms * 0.05);
    EXPECT_NEAR(ZeroCrossings(out, 0, out.size()), 2 * 440 * 0.3, 3);
  }
}

// Frames of output until a one-shot stream stops: its data rounded up to whole halves.
uint32_t ExpectedStreamFrames(const COGG& player, int source_frames) {
  const uint32_t align = player.GetFormat().block_align;
  const uint32_t half = player.GetHalfSize();
  const uint32_t halves = (source_frames * align + half - 1) / half;
  return halves * (half / align) * (kOutputRate / player.GetFormat().samples_per_sec);
}

TEST_F(OggPlayers, OneShotStreamEndsAfterItsLastHalfAndReportsIt) {
  struct Case {
    int rate, channels;
    double seconds;
  };
  // 3.5 s at 11025 Hz is longer than the ring; with an odd half size it used to stop at 2.5 s.
  for (const Case c : {Case{44100, 2, 1.2}, Case{22050, 1, 1.2}, Case{11025, 1, 1.2}, Case{11025, 1, 3.5}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.seconds << " s");
    const int frames = static_cast<int>(c.seconds * c.rate);
    COGG music;
    ASSERT_TRUE(music.Load(&ds_, Tone("music.ogg", c.rate, c.channels, c.seconds).c_str(), ""));
    EXPECT_EQ(music.GetHalfSize() % music.GetFormat().block_align, 0u) << "halves hold whole frames";
    const uint32_t expected = ExpectedStreamFrames(music, frames);
    ASSERT_TRUE(music.Play());
    EXPECT_TRUE(music.IsPlaying()) << "playing from the call on";
    std::vector<int16_t> out;
    uint32_t rendered = 0;
    while (music.IsPlaying() && rendered < expected + 10 * kSlice) {
      const auto slice = ChannelOf(RenderSound(&ds_, kSlice), 0);
      out.insert(out.end(), slice.begin(), slice.end());
      rendered += kSlice;
    }
    EXPECT_GT(rendered, expected);
    EXPECT_LE(rendered, expected + kSlice);
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(music.GetEndState(), 2);
    // The tone runs to the member's end, then silence until the stop.
    const size_t end = static_cast<size_t>(c.seconds * kOutputRate);
    for (size_t at = 0; at + kOutputRate / 10 <= end - kOutputRate / 20; at += kOutputRate / 10) {
      ASSERT_NEAR(Rms(out, at, at + kOutputRate / 10), kToneRms, kToneRms * 0.1) << "at frame " << at;
    }
    EXPECT_EQ(Rms(out, end + kOutputRate / 100, out.size()), 0.0);
    // Stopping an ended stream returns at once; Rewind plays it again from the start.
    music.Stop();
    ASSERT_TRUE(music.Rewind(0));
    ASSERT_TRUE(music.Play());
    const auto again = ChannelOf(RenderSound(&ds_, kOutputRate / 2), 0);
    EXPECT_NEAR(Rms(again, 0, again.size()), kToneRms, kToneRms * 0.1);
  }
}

TEST_F(OggPlayers, LoopingStreamWrapsWithoutAGap) {
  struct Case {
    int rate, channels;
    double seconds;
  };
  for (const Case c : {Case{44100, 2, 0.7}, Case{22050, 1, 1.3}, Case{11025, 1, 0.7}, Case{11025, 1, 3.2}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.seconds << " s");
    COGG music;
    ASSERT_TRUE(music.Load(&ds_, Tone("loop.ogg", c.rate, c.channels, c.seconds).c_str(), ""));
    ASSERT_TRUE(music.PlayLoop());
    const auto out = ChannelOf(RenderSound(&ds_, kOutputRate * 7), 0);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(music.GetEndPosition(), 0u);
    const size_t window = kOutputRate / 20;
    for (size_t at = 0; at + window <= out.size(); at += window) {
      ASSERT_GT(Rms(out, at, at + window), kToneRms * 0.8) << "gap at frame " << at;
    }
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_TRUE(music.Rewind(0)) << "the thread is gone once Stop returns";
  }
}

TEST_F(OggPlayers, PlayStopAndRewindHandOverTheThread) {
  COGG music;
  EXPECT_FALSE(music.Play()) << "nothing loaded";
  EXPECT_FALSE(music.Rewind(0));
  music.Stop();
  ASSERT_TRUE(music.Load(&ds_, Tone("a.ogg", 22050, 2, 2.0).c_str(), ""));
  ASSERT_TRUE(music.Play());
  EXPECT_FALSE(music.Play()) << "already streaming";
  EXPECT_FALSE(music.PlayLoop());
  EXPECT_FALSE(music.Rewind(0)) << "refused while the thread runs";
  RenderSound(&ds_, kOutputRate / 4);
  // Stop without anything rendering: the thread notices at its next wait and is joined.
  music.Stop();
  EXPECT_FALSE(music.IsPlaying());
  // Play goes on from where it stopped.
  ASSERT_TRUE(music.Play());
  EXPECT_TRUE(music.IsPlaying());
  const auto out = ChannelOf(RenderSound(&ds_, kOutputRate / 4), 0);
  EXPECT_NEAR(Rms(out, 0, out.size()), kToneRms, kToneRms * 0.1);
  // Loading another member and releasing stop the running stream first.
  ASSERT_TRUE(music.Load(&ds_, Tone("b.ogg", 44100, 1, 1.0).c_str(), ""));
  EXPECT_FALSE(music.IsPlaying());
  ASSERT_TRUE(music.PlayLoop());
  RenderSound(&ds_, kOutputRate / 10);
  music.Release();
  EXPECT_FALSE(music.IsPlaying());
  EXPECT_FALSE(music.IsCreated());
  // A player destroyed while it streams joins its thread first.
  auto other = std::make_unique<COGG>();
  ASSERT_TRUE(other->Load(&ds_, Tone("c.ogg", 44100, 2, 1.0).c_str(), ""));
  ASSERT_TRUE(other->PlayLoop());
  RenderSound(&ds_, kOutputRate / 10);
  other.reset();
  RenderSound(&ds_, kOutputRate / 10);
}

// Between its notifications the stream's thread sleeps: time passing and output mixed within one
// half of the buffer do not wake it. Stop wakes it at once, and the thread is gone.
TEST_F(OggPlayers, TheStreamThreadSleepsBetweenItsNotificationsAndEndsWithTheStream) {
  COGG music;
  ASSERT_TRUE(music.Load(&ds_, Tone("a.ogg", 44100, 2, 3.0).c_str(), ""));
  ASSERT_TRUE(music.PlayLoop());
  RenderSound(&ds_, kSlice);  // the first notification, answered before this returns
  ASSERT_EQ(testing_support::CountThreads("ogg stream"), 1);
  const int64_t before = testing_support::NamedThreadSwitches("ogg stream");
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    RenderSound(&ds_, kSlice);  // far from the half
  }
  EXPECT_LE(testing_support::NamedThreadSwitches("ogg stream") - before, 2);
  music.Stop();
  EXPECT_EQ(testing_support::CountThreads("ogg stream"), 0);
  EXPECT_FALSE(music.IsPlaying());
}

TEST_F(OggPlayers, BrokenMembersFailToLoadForBothPlayers) {
  const std::string good = testing_support::MakeOggTone(22050, 1, 22050, 440);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"garbage", std::string(5000, 'x')},
      {"headers cut off", good.substr(0, 60)},
      {"not Ogg", "RIFF\x10\0\0\0WAVEfmt "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.Write("bad.ogg", c.bytes);
    COGG stream;
    EXPECT_FALSE(stream.Load(&ds_, path.c_str(), ""));
    EXPECT_FALSE(stream.IsCreated());
    EXPECT_FALSE(stream.Play());
    COGGS voice;
    EXPECT_FALSE(voice.Load(&ds_, path.c_str(), ""));
    EXPECT_FALSE(voice.IsCreated());
  }
  COGG missing;
  EXPECT_FALSE(missing.Load(&ds_, dir_.File("missing.ogg").c_str(), ""));
}

TEST_F(OggPlayers, StreamsAndVoiceMixTogetherAndCountLockUsers) {
  const int users = OGG_CriticalSection.GetUserCount();
  {
    COGG music, effect;
    EXPECT_EQ(OGG_CriticalSection.GetUserCount(), users + 2);
    COGGS voice;
    ASSERT_TRUE(music.Load(&ds_, Tone("m.ogg", 44100, 2, 1.5, 220).c_str(), ""));
    ASSERT_TRUE(effect.Load(&ds_, Tone("e.ogg", 22050, 1, 0.5, 880).c_str(), ""));
    ASSERT_TRUE(voice.Load(&ds_, Tone("v.ogg", 22050, 1, 0.8, 660).c_str(), ""));
    ASSERT_TRUE(music.SetVolume(-602));
    ASSERT_TRUE(effect.SetPan(-10000));
    ASSERT_TRUE(music.PlayLoop());
    ASSERT_TRUE(effect.Play());
    ASSERT_TRUE(voice.Play());
    const auto out = RenderSound(&ds_, kOutputRate);
    // The effect plays on the left only: the right channel holds music and voice alone.
    const auto left = ChannelOf(out, 0), right = ChannelOf(out, 1);
    const double music_rms = kToneRms / 2;
    EXPECT_NEAR(Rms(right, 0, 20000), std::sqrt(music_rms * music_rms + kToneRms * kToneRms), kToneRms * 0.1);
    EXPECT_NEAR(Rms(left, 0, 20000), std::sqrt(music_rms * music_rms + 2 * kToneRms * kToneRms), kToneRms * 0.1);
    EXPECT_NEAR(Rms(right, 36000, 44100), music_rms, kToneRms * 0.05) << "voice and effect have ended";
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_FALSE(voice.IsPlaying());
  }
  EXPECT_EQ(OGG_CriticalSection.GetUserCount(), users);
}

// The nice values of this process's threads.
std::vector<int> ThreadNiceValues() {
  std::vector<int> values;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream in(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis: state is field 3, nice field 19.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 19 && fields >> field; ++i) {
    }
    values.push_back(std::stoi(field));
  }
  return values;
}

// Raising a thread's priority takes CAP_SYS_NICE.
bool MayRaisePriority() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("CapEff:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> 23 & 1) != 0;
  }
  return false;
}

TEST_F(OggPlayers, TheStreamThreadRunsAboveNormalPriorityWhereAllowed) {
  if (!MayRaisePriority()) GTEST_SKIP() << "this process may not raise a thread's priority";
  COGG music;
  ASSERT_TRUE(music.Load(&ds_, Tone("a.ogg", 22050, 1, 2.0).c_str(), ""));
  const auto raised = [] {
    const std::vector<int> v = ThreadNiceValues();
    return std::count_if(v.begin(), v.end(), [](int n) { return n < 0; });
  };
  EXPECT_EQ(raised(), 0);
  ASSERT_TRUE(music.Play());
  // The output waits for the stream thread to answer the start of the buffer, which it does only
  // after taking its priority; the thread then waits for the next half, still there.
  RenderSound(&ds_, 2 * kSlice);
  EXPECT_EQ(raised(), 1);
  music.Release();
}

TEST_F(OggPlayers, StopWaitsAtMostTwoSecondsForAStalledStreamThread) {
  // The stream thread stalls once it has been woken past the middle and reached the lock, which a
  // busy machine may take longer than the pause before the stop to come to: a stop before it
  // stalled is no stall, and the case is tried again with a longer pause.
  bool stalled = false;
  for (const int pause_ms : {100, 400, 1600, 6400}) {
    SCOPED_TRACE(pause_ms);
    COGG music;
    // Longer than the ring, so every refill decodes further through the archive lock.
    ASSERT_TRUE(music.Load(&ds_, Tone("long.ogg", 22050, 1, 10.0).c_str(), ""));
    ASSERT_TRUE(music.Play());
    std::unique_lock<OggCriticalSection> held(OGG_CriticalSection);
    // Past the middle of the buffer: the thread refills a half and then waits for the lock. The
    // output waits for the refill meanwhile, as a sound card's callback would, on a thread of its
    // own.
    std::thread output([this] { RenderSound(&ds_, kOutputRate / 2 + kSlice); });
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    const auto start = std::chrono::steady_clock::now();
    music.Stop();
    const auto waited = std::chrono::steady_clock::now() - start;
    stalled = waited >= std::chrono::milliseconds(1900);
    // The two seconds are the player's own bound; past ten times them it hangs.
    EXPECT_LT(waited, std::chrono::seconds(20));
    held.unlock();
    output.join();
    // Once it can go on, the thread ends; releasing the player waits for it.
    music.Release();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_FALSE(music.IsCreated());
    if (stalled) break;
  }
  EXPECT_TRUE(stalled) << "the stop never met a stalled stream thread";
}

}  // namespace
