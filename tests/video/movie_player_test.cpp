// Movies from an archive member through the player and the frame grabber: every container and
// codec pair plays each frame in order to its end, with the pictures the writer drew; the sound
// clock paces the pictures; damaged members fail to load; a device reset resumes where it was;
// pictures a few pixels wide play within their buffers.
#include "platform/video/movie_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "media/graphics/surface.h"
#include "media/sound/ds_obj.h"
#include "media/video/mem_stream.h"
#include "media/video/vmr_video.h"
#include "platform/gfx/device.h"
#include "platform/gfx/surface.h"
#include "platform/system/clock.h"
#include "platform/video/movie_encoder.h"
#include "tests/support/gfx_support.h"
#include "tests/support/picture_support.h"
#include "tests/support/sanitizers.h"
#include "tests/support/sound_render.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_activity.h"
#include "tests/support/watched_run.h"
#include "tools/fpk_writer.h"

namespace {

// A stand-in target window: events are taken from the player's queue in these tests.
const plat::WindowHandle kWindow = 0x7FFF0001;

std::string Movie(const plat::MovieSpec& spec) {
  std::string file, error;
  EXPECT_TRUE(plat::MakeMovie(spec, &file, &error)) << error;
  return file;
}

class MovieTest : public ::testing::Test {
 protected:
  void TearDown() override { plat::SetClockOverride(false); }
  std::string Pack(const std::vector<fpk::MemberInput>& members) {
    std::string archive, error;
    EXPECT_TRUE(fpk::BuildArchive(members, fpk::WriteOptions(), &archive, nullptr, &error)) << error;
    return dir_.Write("movie.fpk", archive);
  }
  // The number of the frame the grabber holds once the render thread would copy it; waits a
  // little for the player's threads.
  static int64_t Shown(CVMRVideo& video, int64_t want) {
    int64_t number = -1;
    for (int i = 0; i < 400; ++i) {
      video.GetGrabRenderer()->CopyHeldSample();
      number = video.GetGrabRenderer()->GetCopiedFrameNumber();
      if (number >= want) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return number;
  }
  static int64_t PictureNumber(CVMRVideo& video) {
    CGrabRenderer* g = video.GetGrabRenderer();
    return plat::ReadMoviePatternNumber(g->GetFrameBits(), g->GetFrameWidth(), g->GetFrameHeight(),
                                        g->GetFrameBitsPerPixel() / 8, g->GetFramePitch());
  }
  // Waits for the grabbed picture to show frame `n`.
  // The waits guard against a hang in this process's own time (the player's threads are its own):
  // a busy machine that keeps them from the processors slows the decoding, it does not hang it.
  static bool WaitPicture(CVMRVideo& video, int64_t n) {
    testing_support::OwnClock own(::getpid());
    while (own.Seconds() < kWaitGuardS) {
      video.GetGrabRenderer()->CopyHeldSample();
      if (PictureNumber(video) == n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  static bool WaitEnd(CVMRVideo& video) {
    testing_support::OwnClock own(::getpid());
    while (video.IsPlaying() && own.Seconds() < kWaitGuardS) {
      video.HandleEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return !video.IsPlaying();
  }
  static constexpr double kWaitGuardS = 10;
  testing_support::TempDir dir_;
};

TEST_F(MovieTest, EveryContainerAndCodecPlaysEachFrameToTheEnd) {
  struct Case {
    const char* member;
    const char* container;
    const char* video;
    const char* audio;
  };
  const Case cases[] = {
      {"OP.MPG", "mpeg", "mpeg1video", "mp2"}, {"OP.WMV", "asf", "wmv2", "wmav2"},
      {"OP.AVI", "avi", "mpeg4", "pcm_s16le"}, {"OP.MOV", "mov", "mjpeg", "pcm_s16le"},
      {"ED.AVI", "avi", "mjpeg", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    plat::MovieSpec spec;
    spec.container = c.container;
    spec.video_codec = c.video;
    spec.audio_codec = c.audio;
    spec.width = 322;  // rows of 966 bytes: not a multiple of four
    spec.height = 240;
    spec.frames = 24;
    const std::string pack = Pack({{c.member, Movie(spec)}});
    plat::SetClockOverride(true, 1000);
    CVMRVideo video;
    video.SetWindow(kWindow);
    video.SetRenderMode(VIDEO_RENDER_GRABBER);
    ASSERT_TRUE(video.Load(c.member, pack.c_str()));
    EXPECT_EQ(video.GetVideoWidth(), 322);
    EXPECT_EQ(video.GetVideoHeight(), 240);
    ASSERT_TRUE(video.Run());
    for (int64_t n = 0; n < spec.frames; ++n) {
      ASSERT_EQ(Shown(video, n), n);
      EXPECT_EQ(PictureNumber(video), n) << "the grabbed picture is the frame's own";
      plat::AdvanceClock(1000 / 30 + (n % 3 == 0));
    }
    plat::AdvanceClock(100);
    EXPECT_TRUE(WaitEnd(video)) << "the complete event ends the movie";
    const plat::MovieStats stats = video.GetPlayer().GetStats();
    EXPECT_EQ(stats.frames_shown, spec.frames);
    EXPECT_EQ(stats.frames_dropped, 0);
    // Rewound, the movie plays again from its first frame: the member is read again from its start.
    ASSERT_TRUE(video.GetPlayer().Rewind());
    ASSERT_TRUE(video.Run());
    for (int64_t n = 0; n < 3; ++n) {
      EXPECT_TRUE(WaitPicture(video, n)) << "frame " << n << " after the rewind";
      plat::AdvanceClock(1000 / 30 + 1);
    }
    video.Close();
  }
}

TEST_F(MovieTest, LateFramesAreDroppedAndPauseHoldsThePicture) {
  plat::MovieSpec spec;
  spec.audio_codec = "";
  spec.frames = 60;
  const std::string pack = Pack({{"OP.MPG", Movie(spec)}});
  plat::SetClockOverride(true, 0);
  CVMRVideo video;
  video.SetWindow(kWindow);
  video.SetRenderMode(VIDEO_RENDER_GRABBER);
  ASSERT_TRUE(video.Load("op.mpg", pack.c_str()));
  ASSERT_TRUE(video.Run());
  ASSERT_EQ(Shown(video, 0), 0);
  // A second at once: the frames in between are late and dropped, the one due now is shown.
  plat::AdvanceClock(1000);
  EXPECT_EQ(Shown(video, 30), 30);
  ASSERT_TRUE(video.Pause());
  plat::AdvanceClock(500);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Shown(video, 30), 30) << "paused: the clock holds";
  ASSERT_TRUE(video.Run());
  plat::AdvanceClock(34);
  EXPECT_EQ(Shown(video, 31), 31) << "resumed where it paused";
  EXPECT_GT(video.GetPlayer().GetStats().frames_dropped, 20);
  // Two stops in a row: the second answers at once.
  EXPECT_TRUE(video.Stop());
  EXPECT_TRUE(video.Stop());
  EXPECT_FALSE(video.IsPlaying());
}

// A decoder running behind the clock passes over the pictures that are late already instead of
// handing each one to the video thread: catching up costs no wake-up per picture.
TEST_F(MovieTest, PicturesLateWhenDecodedDoNotWakeTheVideoThread) {
  plat::MovieSpec spec;
  spec.audio_codec = "";
  spec.width = 160;
  spec.height = 120;
  spec.frames = 150;
  const std::string pack = Pack({{"OP.MPG", Movie(spec)}});
  plat::SetClockOverride(true, 0);
  CVMRVideo video;
  video.SetWindow(kWindow);
  video.SetRenderMode(VIDEO_RENDER_GRABBER);
  ASSERT_TRUE(video.Load("OP.MPG", pack.c_str()));
  ASSERT_TRUE(video.Run());
  ASSERT_EQ(Shown(video, 0), 0);
  const int64_t before = testing_support::NamedThreadSwitches("movie video");
  ASSERT_GE(before, 0) << "the video thread runs under its name";
  // Frames 148 and 149 are not a whole frame late; everything before them is.
  plat::AdvanceClock(4960);
  EXPECT_EQ(Shown(video, 148), 148);
  const int64_t woken = testing_support::NamedThreadSwitches("movie video") - before;
  EXPECT_LT(woken, 40) << "woken for each of the late pictures";
  const plat::MovieStats stats = video.GetPlayer().GetStats();
  EXPECT_EQ(stats.frames_shown, 2);
  EXPECT_GE(stats.frames_decoded, 149);
  EXPECT_EQ(stats.frames_dropped, 147);
  plat::AdvanceClock(20);
  EXPECT_EQ(Shown(video, 149), 149);
  plat::AdvanceClock(1000);
  EXPECT_TRUE(WaitEnd(video));
}

// Makes each frame of an AVI movie `factor` times as long (the stream header's time scale and the
// main header's frame length), as a slide show of one picture every minute is written.
void StretchAviFrames(std::string* avi, uint32_t factor) {
  auto scale = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, avi->data() + at, 4);
    v *= factor;
    std::memcpy(avi->data() + at, &v, 4);
  };
  const size_t main_header = avi->find("avih"), stream_header = avi->find("strh");
  ASSERT_NE(main_header, std::string::npos);
  ASSERT_EQ(avi->compare(stream_header + 8, 4, "vids"), 0) << "the picture stream's header comes first";
  scale(main_header + 8);     // microseconds a frame
  scale(stream_header + 28);  // the time scale: rate / scale frames a second
}

// The movie ends when its last picture has had its own time on the screen, however slow the
// movie's rate; without sound as with it.
TEST_F(MovieTest, TheLastPictureStaysForItsOwnDuration) {
  struct Case {
    const char* member;
    int32_t frames;
    int64_t frame_ms;
  };
  const Case cases[] = {{"ONE.AVI", 5, 1000}, {"SLOW.AVI", 2, 50000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    plat::MovieSpec spec;
    spec.container = "avi";
    spec.video_codec = "mjpeg";
    spec.audio_codec = "";
    spec.width = 160;
    spec.height = 120;
    spec.fps = 1;
    spec.frames = c.frames;
    std::string movie = Movie(spec);
    ASSERT_NO_FATAL_FAILURE(StretchAviFrames(&movie, static_cast<uint32_t>(c.frame_ms / 1000)));
    const std::string pack = Pack({{c.member, movie}});
    plat::SetClockOverride(true, 0);
    CVMRVideo video;
    video.SetWindow(kWindow);
    video.SetRenderMode(VIDEO_RENDER_GRABBER);
    ASSERT_TRUE(video.Load(c.member, pack.c_str()));
    ASSERT_TRUE(video.Run());
    for (int64_t n = 0; n < c.frames; ++n) {
      ASSERT_TRUE(WaitPicture(video, n)) << "frame " << n;
      plat::AdvanceClock(c.frame_ms - 1);
      video.CatchUp();
      video.HandleEvents();
      ASSERT_TRUE(video.IsPlaying()) << "ended a millisecond before frame " << n << " was over";
      video.GetGrabRenderer()->CopyHeldSample();
      EXPECT_EQ(PictureNumber(video), n);
      plat::AdvanceClock(1);
    }
    video.CatchUp();
    video.HandleEvents();
    EXPECT_FALSE(video.IsPlaying()) << "the movie's time is over";
    EXPECT_EQ(video.GetPlayer().GetStats().frames_shown, c.frames);
  }
}

// The grabber holds frames in the screen's own format, so the render thread's copy into the frame
// surface converts nothing: colours, their order and the rows arrive as the movie drew them.
TEST_F(MovieTest, GrabbedFramesReachTheScreenSurfaceInItsFormat) {
  // Four fields, top left clockwise: red, green, yellow, blue (R, G, B).
  const uint8_t kFields[4][3] = {{220, 40, 40}, {40, 200, 60}, {230, 220, 60}, {40, 60, 220}};
  plat::MovieSpec spec;
  spec.container = "avi";
  spec.video_codec = "mjpeg";
  spec.audio_codec = "";
  spec.width = 160;
  spec.height = 120;
  spec.frames = 2;
  spec.quality = 1;
  spec.draw_frame = [&](int64_t, uint8_t* bgr, int32_t pitch) {
    for (int32_t y = 0; y < spec.height; ++y) {
      for (int32_t x = 0; x < spec.width; ++x) {
        const int field = y < spec.height / 2 ? (x < spec.width / 2 ? 0 : 1) : (x < spec.width / 2 ? 3 : 2);
        for (int c = 0; c < 3; ++c) bgr[y * pitch + x * 3 + c] = kFields[field][2 - c];
      }
    }
  };
  const std::string pack = Pack({{"FIELDS.AVI", Movie(spec)}});
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  ASSERT_EQ(d3d.GetBackBufferFormat(), plat::kFmtX8R8G8B8);
  plat::SetClockOverride(true, 0);
  CVMRVideo video;
  video.SetD3D(&d3d);
  video.SetWindow(kWindow);
  video.SetRenderMode(VIDEO_RENDER_GRABBER);
  ASSERT_TRUE(video.Load("FIELDS.AVI", pack.c_str()));
  ASSERT_TRUE(video.Run());
  ASSERT_EQ(Shown(video, 0), 0);
  CGrabRenderer* grabber = video.GetGrabRenderer();
  EXPECT_EQ(grabber->GetFrameBitsPerPixel(), 32);
  EXPECT_FALSE(grabber->CopyHeldSample()) << "the frame held is copied once";
  CDD9Surface frame;
  ASSERT_TRUE(frame.Create(&d3d, 160, 120, d3d.GetBackBufferFormat(), false));
  plat::DeviceContext* dc = frame.GetDC();
  ASSERT_NE(dc, nullptr);
  ASSERT_TRUE(plat::BitBlt(dc, 0, 0, 160, 120, grabber->GetMemoryDC(), 0, 0));
  frame.ReleaseDC();
  const std::vector<uint32_t> pixels = testing_support::ReadPixels(frame.GetSurface());
  const int32_t centres[4][2] = {{40, 30}, {120, 30}, {120, 90}, {40, 90}};
  for (int f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    const uint32_t p = pixels[static_cast<size_t>(centres[f][1]) * 160 + centres[f][0]];
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), kFields[f][0], 6);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), kFields[f][1], 6);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), kFields[f][2], 6);
    const uint8_t* bits = grabber->GetFrameBits() + centres[f][1] * grabber->GetFramePitch() + centres[f][0] * 4;
    EXPECT_EQ(bits[0] | bits[1] << 8 | bits[2] << 16, static_cast<int>(p & 0xFFFFFF)) << "copied unchanged";
  }
  // Straight into a picture of another size, as the movie screen draws into its render target:
  // the same pixels as the long way through the frame surface, scaled alike.
  EXPECT_FALSE(grabber->HasNewSample()) << "the frame held was copied";
  CDD9Surface straight, long_way;
  ASSERT_TRUE(straight.Create(&d3d, 320, 240, d3d.GetBackBufferFormat(), false));
  ASSERT_TRUE(long_way.Create(&d3d, 320, 240, d3d.GetBackBufferFormat(), false));
  ASSERT_TRUE(grabber->DrawHeldSample(straight.GetSurface()->Pixels()));
  ASSERT_EQ(d3d.GetDevice()->StretchRect(frame.GetSurface(), nullptr, long_way.GetSurface(), nullptr,
                                         plat::TextureFilter::kNone),
            plat::kGfxOk);
  EXPECT_TRUE(testing_support::ReadPixels(straight.GetSurface()) == testing_support::ReadPixels(long_way.GetSurface()));
  // A picture of another format takes the long way.
  plat::PixelView other = straight.GetSurface()->Pixels();
  other.format = plat::kFmtA8R8G8B8;
  EXPECT_FALSE(grabber->DrawHeldSample(other));
}

TEST_F(MovieTest, TheSoundClockPacesThePictures) {
  CDSObj ds;
  ASSERT_TRUE(testing_support::CreateHeadlessSound(&ds));
  plat::MovieSpec spec;
  spec.frames = 90;
  const std::string pack = Pack({{"OP.MPG", Movie(spec)}});
  CVMRVideo video;
  video.SetWindow(kWindow);
  video.SetSound(&ds);
  video.SetRenderMode(VIDEO_RENDER_GRABBER);
  ASSERT_TRUE(video.Load("OP.MPG", pack.c_str()));
  ASSERT_TRUE(video.GetPlayer().HasSound());
  ASSERT_TRUE(video.Run());
  for (int i = 0; i < 500 && !video.GetPlayer().GetStats().sound_started; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(video.GetPlayer().GetStats().sound_started);
  // The picture follows the sound played: each rendered tenth of a second moves it three frames.
  std::vector<int16_t> heard;
  for (int step = 1; step <= 20; ++step) {
    if (step == 10) {
      ASSERT_TRUE(video.Pause());
      testing_support::RenderSound(&ds, 4410);
      ASSERT_TRUE(video.Run());
    }
    const auto out = testing_support::RenderSound(&ds, 4410);
    heard.insert(heard.end(), out.begin(), out.end());
    const int64_t due = (step * 100 - 1) * 30 / 1000;
    const int64_t shown = Shown(video, due - 1);
    EXPECT_NEAR(static_cast<double>(shown), static_cast<double>(due), 1.0) << "step " << step;
  }
  const auto left = testing_support::ChannelOf(heard, 0);
  EXPECT_GT(testing_support::Rms(left, left.size() / 4, left.size()), 2000.0) << "the movie's tone is heard";
}

TEST_F(MovieTest, DamagedOrMissingMoviesFailToLoad) {
  plat::MovieSpec spec;
  const std::string good = Movie(spec);
  const std::string pack = Pack({{"TRUNC.MPG", good.substr(0, 16)},
                                 {"NOISE.AVI", std::string(20000, '\x47')},
                                 {"EMPTY.WMV", ""},
                                 {"HALF.MPG", good.substr(0, good.size() / 2)}});
  for (const char* member : {"TRUNC.MPG", "NOISE.AVI", "EMPTY.WMV", "MISSING.MPG"}) {
    SCOPED_TRACE(member);
    CVMRVideo video;
    video.SetWindow(kWindow);
    video.SetRenderMode(VIDEO_RENDER_GRABBER);
    EXPECT_FALSE(video.Load(member, pack.c_str()));
    EXPECT_FALSE(video.Run());
    EXPECT_FALSE(GetMovieStream().IsOpen());
  }
  CVMRVideo video;
  video.SetRenderMode(VIDEO_RENDER_GRABBER);
  EXPECT_FALSE(video.Load("HALF.MPG", pack.c_str())) << "no target window";
  video.SetWindow(kWindow);
  video.SetRenderMode(VIDEO_RENDER_WINDOWLESS);
  EXPECT_FALSE(video.Load("HALF.MPG", pack.c_str())) << "no window renderer here";
  EXPECT_EQ(video.GetRenderMode(), VIDEO_RENDER_WINDOWED);
  // A movie cut in half plays what it has and completes.
  plat::SetClockOverride(true, 0);
  video.SetRenderMode(VIDEO_RENDER_GRABBER);
  ASSERT_TRUE(video.Load("HALF.MPG", pack.c_str()));
  ASSERT_TRUE(video.Run());
  for (int i = 0; i < 40; ++i) {
    plat::AdvanceClock(34);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  EXPECT_TRUE(WaitEnd(video));
}

TEST_F(MovieTest, TheRenderlessModeFillsThePlayersTextureAndSurvivesADeviceReset) {
  plat::MovieSpec spec;
  spec.audio_codec = "";
  spec.frames = 20;
  const std::string pack = Pack({{"OP.AVI", Movie([&] {
                                    plat::MovieSpec s = spec;
                                    s.container = "avi";
                                    s.video_codec = "mpeg4";
                                    return s;
                                  }())}});
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  plat::SetClockOverride(true, 0);
  CVMRVideo video;
  video.SetD3D(&d3d);
  video.SetWindow(kWindow);
  video.SetRenderMode(VIDEO_RENDER_RENDERLESS);
  ASSERT_TRUE(video.Load("OP.AVI", pack.c_str()));
  ASSERT_NE(video.GetTexture(), nullptr);
  EXPECT_EQ(video.GetVideoWidth(), 320);
  EXPECT_EQ(video.GetVideoHeight(), 240);
  // The frame on the screen: the player's texture drawn over the back buffer.
  auto screen_number = [&] {
    CDD9Texture* texture = video.GetTexture();
    if (texture == nullptr || !d3d.BeginScene()) return int64_t{-2};
    const plat::GfxRect whole{0, 0, 320, 240};
    texture->Draw(&whole, &whole, false);
    d3d.EndScene();
    CDD9Surface back;
    if (!d3d.GetBackBuffer(&back, 0)) return int64_t{-2};
    const std::vector<uint32_t> px = testing_support::ReadPixels(back.GetSurface());
    const int32_t w = back.GetWidth();
    back.Detach();
    return plat::ReadMoviePatternNumber(reinterpret_cast<const uint8_t*>(px.data()), 320, 240, 4, w * 4);
  };
  // The decoder runs on threads of its own however the clock is set: the frame shows once it has
  // been decoded (the bound only ends a test that has failed).
  auto wait_number = [&](int64_t n) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int64_t shown = -3;
    while ((shown = screen_number()) != n && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    if (shown != n) ADD_FAILURE() << "waited for frame " << n << " on the screen; it shows " << shown;
    return shown == n;
  };
  ASSERT_TRUE(video.Run());
  plat::AdvanceClock(34);
  EXPECT_TRUE(wait_number(1)) << "frame 0 is all black cells, as a new texture";
  // Device lost and reset: the texture is made again and the movie goes on from where it was.
  ASSERT_TRUE(video.OnLostDevice());
  EXPECT_FALSE(video.IsPlaying());
  d3d.Release();
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  ASSERT_TRUE(video.OnResetDevice(&d3d));
  EXPECT_TRUE(video.IsPlaying());
  plat::AdvanceClock(34);
  EXPECT_TRUE(wait_number(2));
}

// A sink of one frame format that keeps how far any pixel it was handed lies from one colour.
class ColourSink : public plat::VideoSink {
 public:
  ColourSink(int32_t bits, const uint8_t (&bgr)[3]) : bits_(bits), bgr_(bgr) {}
  bool CheckFormat(const plat::VideoFrameFormat& format) override { return format.bits_per_pixel == bits_; }
  void SetFormat(const plat::VideoFrameFormat& format) override { format_ = format; }
  void RenderSample(const std::shared_ptr<const plat::VideoSample>& sample) override {
    int worst = 0;
    const plat::VideoFrameFormat& f = sample->format;
    if (f.width != format_.width || f.height != format_.height ||
        sample->bits.size() < static_cast<size_t>(sample->pitch) * f.height) {
      worst = 256;
    } else {
      for (int32_t y = 0; y < f.height; ++y) {
        const uint8_t* row = sample->bits.data() + static_cast<size_t>(y) * sample->pitch;
        for (int32_t x = 0; x < f.width; ++x) {
          for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(row[x * bits_ / 8 + c] - bgr_[c]));
        }
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ++shown_;
    worst_ = std::max(worst_, worst);
  }
  int64_t Shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
  }
  int Worst() {
    std::lock_guard<std::mutex> lock(mutex_);
    return worst_;
  }

 private:
  const int32_t bits_;
  const uint8_t (&bgr_)[3];
  plat::VideoFrameFormat format_;
  std::mutex mutex_;
  int64_t shown_ = 0;
  int worst_ = 0;
};

// Pictures a few pixels wide, odd or thin, in every container and codec the game plays, as other
// writers make them: each plays every frame, in its colour, to its end, in both frame formats. The
// codec library's converter writes whole vector blocks; the library is not built with the
// sanitizers, so its writes past a block show only to an allocator that checks the bytes after
// every block when it is freed (glibc's, preloaded into a child that plays the table, outside the
// sanitizer builds). The child prints what went wrong and fails; a write past a block aborts it.
TEST_F(MovieTest, PicturesAFewPixelsWidePlayWithinTheirBuffers) {
  struct Codec {
    const char* container;
    const char* video;
    const char* pixels;
    bool even_only;  // the encoder takes no odd sizes (nor does any other writer)
  };
  const Codec codecs[] = {
      {"mpeg", "mpeg1video", "", false}, {"asf", "wmv2", "", true},           {"avi", "mpeg4", "", false},
      {"mov", "mjpeg", "", false},       {"avi", "mjpeg", "yuvj444p", false}, {"avi", "mjpeg", "yuvj422p", false},
  };
  std::vector<std::pair<int32_t, int32_t>> sizes;
  // Under ThreadSanitizer, which looks for races the size does not change, a few sizes.
  for (int32_t side = 1; side <= (testing_support::kThreadSanitizer ? 3 : 16); ++side) sizes.emplace_back(side, side);
  for (const auto& s : {std::pair{2, 64}, std::pair{64, 2}, std::pair{3, 7}, std::pair{17, 9}, std::pair{33, 5}}) {
    if (!testing_support::kThreadSanitizer) sizes.push_back(s);
  }
  static constexpr uint8_t kColour[3] = {40, 200, 220};  // B, G, R
  constexpr int32_t kFrames = 3;
  auto play_table = [&] {
    std::string failures;
    int played = 0;
    for (const Codec& c : codecs) {
      for (const auto& size : sizes) {
        const int32_t width = size.first, height = size.second;
        const std::string name = std::string(c.video) + "." + c.container + (c.pixels[0] ? "." : "") + c.pixels + " " +
                                 std::to_string(width) + "x" + std::to_string(height);
        plat::MovieSpec spec;
        spec.container = c.container;
        spec.video_codec = c.video;
        spec.audio_codec = "";
        spec.pixel_format = c.pixels;
        spec.width = width;
        spec.height = height;
        spec.frames = kFrames;
        spec.draw_frame = [&](int64_t, uint8_t* bgr, int32_t pitch) {
          for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) std::memcpy(bgr + y * pitch + x * 3, kColour, 3);
          }
        };
        std::string movie, error;
        if (!plat::MakeMovieOfAnySize(spec, &movie, &error)) {
          if (!c.even_only || (width % 2 == 0 && height % 2 == 0)) failures += name + ": not made: " + error + "\n";
          continue;
        }
        const std::string path = dir_.Write("tiny", movie);
        // Shared colour samples over an odd edge are the writer's guess (the library's own decoder
        // shows them as the player does): the colour is checked where every sample is whole.
        const bool even_colour = std::string(c.pixels) == "yuvj444p" || (width % 2 == 0 && height % 2 == 0);
        for (const int32_t bits : {24, 32}) {
          const std::string what = name + " to " + std::to_string(bits) + " bits: ";
          std::fprintf(stderr, "%s\n", what.c_str());
          plat::SetClockOverride(true, 0);
          ColourSink sink(bits, kColour);
          plat::MoviePlayer player;
          if (!player.OpenFile(path.c_str(), &sink, &error)) {
            failures += what + "refused: " + error + "\n";
            continue;
          }
          player.Run();
          testing_support::OwnClock own(::getpid());
          for (int64_t n = 1; n <= kFrames; ++n) {
            while (sink.Shown() < n && own.Seconds() < kWaitGuardS) {
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            plat::AdvanceClock(n < kFrames ? 34 : 100);
          }
          int32_t event = 0;
          while (!player.GetEvent(&event) && own.Seconds() < kWaitGuardS) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          const plat::MovieStats stats = player.GetStats();
          if (event != plat::kMovieEventComplete || stats.frames_shown != kFrames ||
              (even_colour && sink.Worst() > 24)) {
            failures += what + "event " + std::to_string(event) + ", " + std::to_string(stats.frames_shown) +
                        " pictures shown, a pixel off by " + std::to_string(sink.Worst()) + "\n";
          }
          player.Close();
          ++played;
        }
      }
    }
    std::fprintf(stderr, "%d plays\n%s", played, failures.c_str());
    std::fflush(stderr);
    std::_Exit(failures.empty() && played > 0 ? 0 : 1);
  };
  const char* preload = std::getenv("LD_PRELOAD");
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  const std::string kept_preload = preload != nullptr ? preload : "",
                    kept_tunables = tunables != nullptr ? tunables : "";
  if (!testing_support::kSanitized) {
    ::setenv("LD_PRELOAD", ("libc_malloc_debug.so.0" + (preload ? ":" + kept_preload : "")).c_str(), 1);
    ::setenv("GLIBC_TUNABLES", ((tunables ? kept_tunables + ":" : "") + "glibc.malloc.check=3").c_str(), 1);
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(play_table(), testing::ExitedWithCode(0), "");
  for (const auto& [name, kept, was] : {std::tuple{"LD_PRELOAD", kept_preload, preload != nullptr},
                                        std::tuple{"GLIBC_TUNABLES", kept_tunables, tunables != nullptr}}) {
    if (was) {
      ::setenv(name, kept.c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
}

TEST_F(MovieTest, StreamPointerAndReadsAreClippedToTheMember) {
  const std::string pack = Pack({{"A.MPG", std::string(1000, 'x')}});
  CMemStream stream;
  ASSERT_TRUE(stream.Open("A.MPG", pack.c_str()));
  EXPECT_EQ(stream.SetPointer(1000), kStreamOk);
  uint8_t buffer[4096];
  int32_t got = -1;
  EXPECT_EQ(stream.Read(buffer, 10, false, &got), kStreamOk);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(stream.SetPointer(-1), kStreamFalse);
  EXPECT_EQ(stream.SetPointer(1001), kStreamFalse);
  EXPECT_EQ(stream.GetPosition(), 1000);
  ASSERT_EQ(stream.SetPointer(900), kStreamOk);
  EXPECT_EQ(stream.Read(buffer, 4096, false, &got), kStreamOk);
  EXPECT_EQ(got, 100);
  EXPECT_FALSE(stream.Open("B.MPG", pack.c_str()));
  const char* type = nullptr;
  EXPECT_TRUE(CVMRVideo::GetMediaTypeFromExtension("op.MPEG", &type));
  EXPECT_STREQ(type, "MPEG1System");
  EXPECT_TRUE(CVMRVideo::GetMediaTypeFromExtension("a.wmv.mpg", &type));
  EXPECT_STREQ(type, "WMV1");
  EXPECT_FALSE(CVMRVideo::GetMediaTypeFromExtension("x.ogm", &type));
}

}  // namespace
