// Compressed WAVE members: each codec the tools write decodes back to its PCM source within the
// codec's error, whole (static loader) and chunk by chunk (streamed player), and the streamed
// player's chunking, looping, silence and failures.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "media/sound/ds_obj.h"
#include "media/sound/dsb_obj.h"
#include "media/sound/dsbs_obj.h"
#include "media/sound/wave_conv.h"
#include "platform/video/wave_codec.h"
#include "tests/support/sound_render.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_activity.h"
#include "tests/support/wave_fixture.h"
#include "tools/fpk_writer.h"

namespace {

using testing_support::ChannelOf;
using testing_support::RenderSound;
using testing_support::Rms;

constexpr uint32_t kRate = 44100;

// Two tones, so a shifted or wrongly decoded signal does not line up by chance.
std::vector<int16_t> Tones(size_t frames, uint16_t channels) {
  std::vector<int16_t> out(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double v = 0.4 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 1250 * t);
    for (uint16_t c = 0; c < channels; ++c) out[i * channels + c] = static_cast<int16_t>(v * 32767 * (c ? 0.5 : 1));
  }
  return out;
}

std::string Encode(const std::string& codec, const std::vector<int16_t>& pcm, uint16_t channels) {
  std::string file, error;
  EXPECT_TRUE(plat::EncodeWaveFile(codec, channels, kRate, pcm.data(), pcm.size() / channels, &file, &error))
      << codec << ": " << error;
  return file;
}

// Signal-to-noise ratio in dB of `decoded` against `source`, at the shift (codec delay) that fits
// best, over the middle of the signal.
double BestSnr(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded, size_t* shift_out) {
  double best = -100;
  const size_t begin = 4096, length = source.size() / 2;
  for (size_t shift = 0; shift < 2400 && begin + shift + length <= decoded.size(); ++shift) {
    double signal = 0, noise = 0;
    for (size_t i = begin; i < begin + length; i += 7) {
      const double s = source[i], d = decoded[i + shift];
      signal += s * s;
      noise += (s - d) * (s - d);
    }
    const double snr = 10 * std::log10(signal / std::max(noise, 1.0));
    if (snr > best) {
      best = snr;
      *shift_out = shift;
    }
  }
  return best;
}

struct WaveFile {
  std::vector<uint8_t> format;
  std::vector<uint8_t> data;
};

WaveFile Split(const std::string& file) {
  WaveFile out;
  for (size_t at = 12; at + 8 <= file.size();) {
    uint32_t size;
    std::memcpy(&size, file.data() + at + 4, 4);
    const std::string id = file.substr(at, 4);
    const auto* body = reinterpret_cast<const uint8_t*>(file.data() + at + 8);
    if (id == "fmt ") out.format.assign(body, body + size);
    if (id == "data") out.data.assign(body, body + std::min<size_t>(size, file.size() - at - 8));
    at += 8 + size + (size & 1);
  }
  return out;
}

class CompressedWave : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing_support::CreateHeadlessSound(&ds_)); }
  std::string Pack(const std::vector<fpk::MemberInput>& members) {
    std::string archive, error;
    EXPECT_TRUE(fpk::BuildArchive(members, fpk::WriteOptions(), &archive, nullptr, &error)) << error;
    return dir_.Write("se2.fpk", archive);
  }
  CDSObj ds_;
  testing_support::TempDir dir_;
};

TEST_F(CompressedWave, EveryCodecDecodesToItsSourceWithinTheCodecsError) {
  struct Case {
    const char* codec;
    double min_snr_db;
  };
  // Waveform coders follow the samples closely; the perceptual MPEG coders only roughly.
  const Case cases[] = {{"ima", 20}, {"msadpcm", 20}, {"alaw", 30}, {"mulaw", 30}, {"mp3", 10}, {"mp2", 10}};
  for (uint16_t channels : {1, 2}) {
    const std::vector<int16_t> source = Tones(kRate, channels);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.codec) + (channels == 1 ? " mono" : " stereo"));
      const WaveFile wave = Split(Encode(c.codec, source, channels));
      ASSERT_GE(wave.format.size(), sizeof(plat::WaveFormatEx));
      ConvertedSampleBlock out;
      const WaveSampleBlock in{reinterpret_cast<const plat::WaveFormatEx*>(wave.format.data()),
                               static_cast<uint32_t>(wave.format.size()), static_cast<uint32_t>(wave.data.size()),
                               wave.data.data()};
      ASSERT_TRUE(CWaveConv().Convert(&out, in));
      EXPECT_EQ(out.format.format_tag, plat::kWaveFormatPcm);
      EXPECT_EQ(out.format.channels, channels);
      EXPECT_EQ(out.format.samples_per_sec, kRate);
      EXPECT_EQ(out.format.bits_per_sample, 16);
      std::vector<int16_t> decoded(out.data.size() / 2);
      std::memcpy(decoded.data(), out.data.data(), decoded.size() * 2);
      for (uint16_t ch = 0; ch < channels; ++ch) {
        std::vector<int16_t> a, b;
        for (size_t i = ch; i < source.size(); i += channels) a.push_back(source[i]);
        for (size_t i = ch; i < decoded.size(); i += channels) b.push_back(decoded[i]);
        size_t shift = 0;
        const double snr = BestSnr(a, b, &shift);
        EXPECT_GE(snr, c.min_snr_db) << "channel " << ch << " shift " << shift;
        EXPECT_GE(b.size() + 0, a.size()) << "no samples lost";
      }
    }
  }
}

TEST_F(CompressedWave, DataDecodedInPiecesEqualsTheWholeDecodedAtOnce) {
  // MPEG audio frames do not follow the pieces' edges and carry state (bit reservoir, overlap)
  // from one frame to the next; the block coders have fixed blocks. However the data is cut, one
  // decoder fed piece by piece gives the samples of the whole, and after its end starts afresh.
  const char* const codecs[] = {"mp3", "mp2", "ima", "msadpcm", "mulaw"};
  const uint32_t pieces[] = {8192, 8192 / 417 * 417, 1000, 4097, 1};
  for (uint16_t channels : {1, 2}) {
    for (const char* codec : codecs) {
      SCOPED_TRACE(std::string(codec) + (channels == 1 ? " mono" : " stereo"));
      const WaveFile wave = Split(Encode(codec, Tones(kRate * 2, channels), channels));
      const WaveSampleBlock in{reinterpret_cast<const plat::WaveFormatEx*>(wave.format.data()),
                               static_cast<uint32_t>(wave.format.size()), static_cast<uint32_t>(wave.data.size()),
                               wave.data.data()};
      ConvertedSampleBlock whole;
      ASSERT_TRUE(CWaveConv().Convert(&whole, in));
      for (uint32_t piece : pieces) {
        SCOPED_TRACE(piece);
        CWaveConv converter;
        ConvertedSampleBlock out;
        ASSERT_TRUE(converter.Begin(&out, in));
        EXPECT_EQ(std::memcmp(&out.format, &whole.format, sizeof out.format), 0);
        for (int pass = 0; pass < 2; ++pass) {
          out.data.clear();
          for (size_t at = 0; at < wave.data.size(); at += piece) {
            const auto n = static_cast<uint32_t>(std::min<size_t>(piece, wave.data.size() - at));
            ASSERT_TRUE(converter.Continue(&out, wave.data.data() + at, n));
          }
          ASSERT_TRUE(converter.End(&out));
          ASSERT_EQ(out.data.size(), whole.data.size()) << "pass " << pass;
          EXPECT_TRUE(out.data == whole.data) << "pass " << pass;
        }
      }
    }
  }
}

TEST_F(CompressedWave, StaticAndStreamedPlayersSoundAlike) {
  // Streamed in chunks, played through the channel the game uses for sound effects, a member
  // must sound exactly as the whole member converted at once: no gap or click at chunk edges.
  struct Case {
    const char* member;
    const char* codec;
    uint16_t channels;
  };
  const Case cases[] = {{"SE001.WAV", "ima", 1},
                        {"SE002.WAV", "mulaw", 1},
                        {"SE003.WAV", "mp3", 1},
                        {"SE004.WAV", "mp3", 2},
                        {"SE005.WAV", "mp2", 2}};
  constexpr uint32_t kSeconds = 3;
  std::vector<fpk::MemberInput> members;
  for (const Case& c : cases)
    members.push_back({c.member, Encode(c.codec, Tones(kRate * kSeconds, c.channels), c.channels)});
  const std::string pack = Pack(members);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    // Half a second past the end: the codec's own delay and padding lengthen the sound a little,
    // and after it both are silent.
    const uint32_t frames = kRate * kSeconds + kRate / 2;
    CDSBObj whole;
    ASSERT_TRUE(whole.Load(&ds_, c.member, pack.c_str()));
    ASSERT_TRUE(whole.Play());
    const auto expected = RenderSound(&ds_, frames);
    whole.Release();
    EXPECT_LT(Rms(ChannelOf(expected, 0), frames - kRate / 8, frames), 1.0) << "silence after the end";

    CDSBSObj stream;
    ASSERT_TRUE(stream.Load(&ds_, c.member, pack.c_str()));
    EXPECT_FALSE(stream.IsShort());
    EXPECT_LE(stream.GetChunk(), 8192u);
    ASSERT_TRUE(stream.Play());
    EXPECT_TRUE(stream.IsPlaying());
    const auto streamed = RenderSound(&ds_, frames);
    ASSERT_EQ(streamed.size(), expected.size());
    size_t differing = 0, first = expected.size();
    for (size_t i = 0; i < expected.size(); ++i) {
      if (expected[i] != streamed[i]) {
        ++differing;
        first = std::min(first, i / 2);
      }
    }
    EXPECT_EQ(differing, 0u) << "first differing frame " << first;
    // The two silent halves pass, then the stream stops by itself (a half of MPEG audio holds
    // about a second).
    RenderSound(&ds_, kRate);
    for (int i = 0; i < 400 && stream.IsPlaying(); ++i) RenderSound(&ds_, 441);
    // The thread notes its end just after the buffer stops; on a busy machine that takes a moment.
    for (int i = 0; i < 200 && stream.IsPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_TRUE(stream.Rewind(0));
    EXPECT_FALSE(stream.Rewind(1));
    // Rewound, it plays the same from the start again; looping, every pass is the whole member.
    ASSERT_TRUE(stream.PlayLoop());
    const auto looped = RenderSound(&ds_, kRate * kSeconds * 2);
    stream.Stop();
    ASSERT_TRUE(whole.Load(&ds_, c.member, pack.c_str()));
    ASSERT_TRUE(whole.PlayLoop());
    const auto whole_looped = RenderSound(&ds_, kRate * kSeconds * 2);
    whole.Release();
    differing = 0;
    first = looped.size();
    for (size_t i = 0; i < looped.size(); ++i) {
      if (looped[i] != whole_looped[i]) {
        ++differing;
        first = std::min(first, i / 2);
      }
    }
    EXPECT_EQ(differing, 0u) << "first differing frame " << first;
  }
}

TEST_F(CompressedWave, StreamChunksFollowTheCodecBlocks) {
  const std::vector<int16_t> source = Tones(kRate, 1);
  const std::string ima = Encode("ima", source, 1);
  const std::string pack = Pack({{"IMA.WAV", ima}, {"MP3.WAV", Encode("mp3", source, 1)}});
  CDSBSObj stream;
  ASSERT_TRUE(stream.Load(&ds_, "IMA.WAV", pack.c_str()));
  const WaveFile wave = Split(ima);
  plat::WaveFormatEx format;
  std::memcpy(&format, wave.format.data(), sizeof format);
  EXPECT_EQ(stream.GetChunk(), 8192u / format.block_align * format.block_align);
  // An MPEG Layer-3 member is read in whole frames of the format's block size.
  ASSERT_TRUE(stream.Load(&ds_, "MP3.WAV", pack.c_str()));
  const WaveFile mp3 = Split(Encode("mp3", source, 1));
  const uint32_t block = mp3.format[24] | mp3.format[25] << 8;
  ASSERT_GT(block, 0u);
  EXPECT_EQ(stream.GetChunk(), 8192u / block * block);
  ASSERT_TRUE(stream.Play());
  const auto out = ChannelOf(RenderSound(&ds_, kRate / 2), 0);
  EXPECT_GT(Rms(out, kRate / 8, out.size()), 3000.0) << "the decoded tone is heard";
}

TEST_F(CompressedWave, ShortAndLoopingPcmStreams) {
  // A payload one byte short of a chunk plays from one static buffer; a whole chunk streams.
  const std::string short_samples(8191, '\x10');
  const std::string long_samples(8192 * 3 + 100, '\x10');
  const std::string pack = Pack({{"SHORT.WAV", testing_support::PcmWave(1, kRate, 8, short_samples)},
                                 {"CHUNK.WAV", testing_support::PcmWave(1, kRate, 8, std::string(8192, '\x10'))},
                                 {"LOOP.WAV", testing_support::PcmWave(1, kRate, 16, long_samples)},
                                 {"EIGHT.WAV", testing_support::PcmWave(1, kRate, 8, long_samples)}});
  CDSBSObj stream;
  ASSERT_TRUE(stream.Load(&ds_, "SHORT.WAV", pack.c_str()));
  EXPECT_TRUE(stream.IsShort());
  ASSERT_TRUE(stream.Play());
  EXPECT_FALSE(stream.IsPlaying()) << "a short sound runs no stream";
  EXPECT_FALSE(stream.Rewind(0));
  ASSERT_TRUE(stream.Load(&ds_, "CHUNK.WAV", pack.c_str()));
  EXPECT_FALSE(stream.IsShort());

  // A looping stream whose payload is no multiple of the chunk goes on without a gap: every
  // sample of four seconds is the payload's value.
  ASSERT_TRUE(stream.Load(&ds_, "LOOP.WAV", pack.c_str()));
  ASSERT_TRUE(stream.PlayLoop());
  auto out = ChannelOf(RenderSound(&ds_, kRate * 4), 0);
  size_t off = 0;
  for (int16_t v : out) off += v != 0x1010;
  EXPECT_EQ(off, 0u);
  stream.Stop();
  EXPECT_FALSE(stream.IsPlaying());

  // An 8-bit stream ends in 0x80 silence (zero after mixing), not in a full negative level.
  ASSERT_TRUE(stream.Load(&ds_, "EIGHT.WAV", pack.c_str()));
  ASSERT_TRUE(stream.Play());
  out = ChannelOf(RenderSound(&ds_, kRate * 2), 0);
  EXPECT_EQ(out[100], static_cast<int16_t>((0x10 - 0x80) << 8));
  EXPECT_EQ(out[long_samples.size() + 200], 0);
  EXPECT_EQ(out.back(), 0);
}

// A stream that does not loop plays its last data, then two silent halves, and stops where the
// play cursor reaches the half after them; only then does it report its end.
TEST_F(CompressedWave, AStreamEndsAfterTwoSilentHalvesBehindItsLastData) {
  constexpr uint32_t kSlice = 300;  // no divisor of a half, so each stop falls inside one slice
  struct Case {
    const char* member;
    uint32_t payload;  // bytes of 16-bit stereo samples
    uint32_t halves;   // halves played before the stop: data, then two of silence
  };
  // A payload of one whole chunk ends in a refill that finds nothing left: that half is silent too.
  const Case cases[] = {{"PARTLY.WAV", 8192 * 3 + 100, 4 + 2}, {"WHOLE.WAV", 8192, 2 + 2}};
  std::vector<fpk::MemberInput> members;
  for (const Case& c : cases)
    members.push_back({c.member, testing_support::PcmWave(2, kRate, 16, std::string(c.payload, '\x10'))});
  const std::string pack = Pack(members);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    CDSBSObj stream;
    ASSERT_TRUE(stream.Load(&ds_, c.member, pack.c_str()));
    ASSERT_EQ(stream.GetHalfSize(), 8192u);
    const uint32_t stop_frame = c.halves * 8192 / 4;
    ASSERT_TRUE(stream.Play());
    std::vector<int16_t> heard;
    uint32_t rendered = 0;
    // Rendering waits for the stream thread's answers, so the buffer's own state after each slice
    // shows whether the thread has stopped it.
    while (stream.CDSBObj::IsPlaying() && rendered < stop_frame * 2) {
      ASSERT_TRUE(stream.IsPlaying()) << "reported ended while the buffer plays, at frame " << rendered;
      const auto slice = ChannelOf(RenderSound(&ds_, kSlice, kSlice), 0);
      heard.insert(heard.end(), slice.begin(), slice.end());
      rendered += kSlice;
    }
    EXPECT_EQ(rendered, (stop_frame / kSlice + 1) * kSlice) << "the buffer stopped in another slice";
    for (int i = 0; i < 500 && stream.IsPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(stream.IsPlaying());
    const size_t data_frames = c.payload / 4;
    size_t off = 0;
    for (size_t i = 0; i < heard.size(); ++i) off += heard[i] != (i < data_frames ? 0x1010 : 0);
    EXPECT_EQ(off, 0u) << "the payload, then silence";
  }
}

// Between its notifications the stream's thread sleeps, however long; Stop wakes it at once.
TEST_F(CompressedWave, TheStreamThreadSleepsBetweenItsNotificationsAndEndsWithTheStream) {
  const std::string pack = Pack({{"LOOP.WAV", testing_support::PcmWave(1, kRate, 16, std::string(8192 * 4, '\x10'))}});
  CDSBSObj stream;
  ASSERT_TRUE(stream.Load(&ds_, "LOOP.WAV", pack.c_str()));
  ASSERT_TRUE(stream.PlayLoop());
  RenderSound(&ds_, 100, 100);  // the first notification, answered before this returns
  ASSERT_EQ(testing_support::CountThreads("wave stream"), 1);
  const int64_t before = testing_support::NamedThreadSwitches("wave stream");
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    RenderSound(&ds_, 100, 100);  // far from the half
  }
  EXPECT_LE(testing_support::NamedThreadSwitches("wave stream") - before, 2);
  stream.Stop();
  EXPECT_EQ(testing_support::CountThreads("wave stream"), 0);
  EXPECT_FALSE(stream.IsPlaying());
}

TEST_F(CompressedWave, DamagedMembersFailToLoadAndStreamsStopWhileRefilling) {
  const std::vector<int16_t> source = Tones(kRate, 1);
  const std::string ima = Encode("ima", source, 1);
  std::string no_codec = ima;
  no_codec[20] = '\x21';  // format tag 0x7A21: no codec
  no_codec[21] = '\x7A';
  const std::string pack = Pack({{"TRUNC.WAV", ima.substr(0, ima.size() / 2)},
                                 {"NOCODEC.WAV", no_codec},
                                 {"GARBAGE.WAV", std::string(5000, '\x55')},
                                 {"GOOD.WAV", ima}});
  for (const char* member : {"TRUNC.WAV", "NOCODEC.WAV", "GARBAGE.WAV", "MISSING.WAV"}) {
    SCOPED_TRACE(member);
    CDSBSObj stream;
    EXPECT_FALSE(stream.Load(&ds_, member, pack.c_str()));
    EXPECT_FALSE(stream.IsCreated());
    EXPECT_FALSE(stream.Play());
    EXPECT_FALSE(stream.IsPlaying());
    CDSBObj whole;
    EXPECT_FALSE(whole.Load(&ds_, member, pack.c_str()));
  }
  // Why a compressed member does not play goes to standard error, with its name and codec.
  for (bool streamed : {false, true}) {
    testing::internal::CaptureStderr();
    CDSBSObj stream;
    CDSBObj whole;
    EXPECT_FALSE(streamed ? stream.Load(&ds_, "NOCODEC.WAV", pack.c_str())
                          : whole.Load(&ds_, "NOCODEC.WAV", pack.c_str()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("sound NOCODEC.WAV in "), std::string::npos) << said;
    EXPECT_NE(said.find("0x7A21"), std::string::npos) << said;
  }
  // Stopping, loading anew and destroying a stream while its thread refills never touches freed
  // memory (the sanitizer build watches this).
  for (int i = 0; i < 20; ++i) {
    auto stream = std::make_unique<CDSBSObj>();
    ASSERT_TRUE(stream->Load(&ds_, "GOOD.WAV", pack.c_str()));
    ASSERT_TRUE(stream->PlayLoop());
    RenderSound(&ds_, 441 * (i % 5 + 1), 441);
    if (i % 3 == 0) stream->Stop();
    if (i % 3 == 1) {
      ASSERT_TRUE(stream->Load(&ds_, "GOOD.WAV", pack.c_str()));
    }
  }
}

}  // namespace
