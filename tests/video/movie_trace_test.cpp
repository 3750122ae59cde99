// The codec library's own log lines: silent unless the development trace is asked for, and then on
// standard error through the trace, also from the decoders' threads.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "media/video/vmr_video.h"
#include "platform/system/clock.h"
#include "platform/video/movie_encoder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace_capture.h"
#include "tools/fpk_writer.h"

namespace {

const plat::WindowHandle kWindow = 0x7FFF0001;

// A Motion JPEG movie whose pictures from the fourth on hold no picture data at all.
std::string DamagedMovie() {
  plat::MovieSpec spec;
  spec.container = "mov";
  spec.video_codec = "mjpeg";
  spec.audio_codec = "";
  spec.width = 160;
  spec.height = 120;
  spec.frames = 12;
  std::string file, error;
  EXPECT_TRUE(plat::MakeMovie(spec, &file, &error)) << error;
  size_t start = 0;
  for (int picture = 0; (start = file.find("\xFF\xD8", start)) != std::string::npos; ++picture) {
    const size_t end = file.find("\xFF\xD9", start);
    if (end == std::string::npos) break;
    if (picture >= 3)
      std::fill(file.begin() + static_cast<std::ptrdiff_t>(start), file.begin() + static_cast<std::ptrdiff_t>(end) + 2,
                '\0');
    start = end + 2;
  }
  return file;
}

TEST(MovieTrace, TheCodecLibraryLogsOnlyThroughTheTrace) {
  testing_support::TempDir dir;
  std::string archive, error;
  ASSERT_TRUE(fpk::BuildArchive({{"ED.MOV", DamagedMovie()}}, fpk::WriteOptions(), &archive, nullptr, &error)) << error;
  const std::string pack = dir.Write("movie.fpk", archive);
  auto play = [&] {
    plat::SetClockOverride(true, 1000);
    CVMRVideo video;
    video.SetWindow(kWindow);
    video.SetRenderMode(VIDEO_RENDER_GRABBER);
    if (video.Load("ED.MOV", pack.c_str()) && video.Run()) {
      for (int i = 0; i < 200 && video.IsPlaying(); ++i) {
        plat::AdvanceClock(40);
        video.HandleEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    video.Close();
    plat::SetClockOverride(false);
  };
  EXPECT_EQ(testing_support::StandardErrorOf(false, play), "");
  const std::string said = testing_support::StandardErrorOf(true, play);
  EXPECT_TRUE(testing_support::LineHolds(said, {"[mjpeg @ ", "No JPEG data found"})) << said;
}

}  // namespace
