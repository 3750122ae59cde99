// A movie played by `morvane-tool play` on the sample game: two runs from the same input show the
// same pictures at the same frames, and the movie moves with the frame count, not with how fast
// the machine decodes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/image/image_file.h"
#include "platform/system/file.h"
#include "platform/video/movie_encoder.h"
#include "tests/sample/game_driver.h"
#include "tests/support/build_dirs.h"
#include "tests/support/scenario_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"

namespace {

using testing_support::TempDir;

const std::string kGame = sample_test::GameFolder();

// Frames after the movie screen starts at which the runs take their shots.
constexpr int kShotFrames[] = {30, 90, 150};

// The sample game opening with its ending movie, replaced by a numbered
// one with sound, 800 x 600 as the screen.
bool WriteGame(const TempDir& dir, std::string* error) {
  plat::MovieSpec spec;
  spec.width = 800;
  spec.height = 600;
  spec.frames = 90;
  std::string movie;
  if (!plat::MakeMovie(spec, &movie, error)) return false;
  return sample_test::WriteSampleWithMovie(dir, movie, error);
}

// The movie frame a shot shows, -1 when it cannot be read.
int64_t ShownFrame(const std::string& png) {
  plat::DecodedImage image;
  if (plat::DecodeImageFromMemory(png.data(), png.size(), &image) != plat::kGfxOk || image.info.width != 800 ||
      image.info.height != 600) {
    return -1;
  }
  return plat::ReadMoviePatternNumber(reinterpret_cast<const uint8_t*>(image.pixels.data()), 800, 600, 4, 800 * 4);
}

TEST(MovieRuns, TheToolShowsTheSameMoviePicturesOnEveryRun) {
  ASSERT_TRUE(std::filesystem::exists(kGame + "/Morvane.ini")) << "the sample game is built by the default build";
  TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteGame(dir, &error)) << error;
  std::string outputs[2];
  std::vector<std::string> shots[2];
  for (int run = 0; run < 2; ++run) {
    const std::string prefix = dir.File("run" + std::to_string(run) + "-");
    std::string input = "wait stage 3 110\n+0 click 566 327\nwait stage 24\n";
    for (int frame : kShotFrames)
      input += "+" + std::to_string(frame) + " shot " + prefix + std::to_string(frame) + ".png\n";
    input += "+" + std::to_string(kShotFrames[std::size(kShotFrames) - 1] + 1) + " end\n";
    dir.Write("input.txt", input);
    int status = -1;
    outputs[run] = testing_support::RunTool(
        "play " + dir.File("game") + " --save-dir " + dir.File("saves") + " --input " + dir.File("input.txt"), &status,
        true);
    ASSERT_EQ(status, 0) << outputs[run];
    for (int frame : kShotFrames) {
      std::string png;
      ASSERT_TRUE(testing_support::ReadFile((prefix + std::to_string(frame) + ".png").c_str(), &png)) << frame;
      shots[run].push_back(png);
    }
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  // The movie screen's clock is the frame count: 16 ms a frame, about 29 movie frames per 60.
  int64_t last = -1;
  for (size_t i = 0; i < std::size(kShotFrames); ++i) {
    SCOPED_TRACE(kShotFrames[i]);
    EXPECT_TRUE(shots[0][i] == shots[1][i]) << "the runs differ";
    const int64_t shown = ShownFrame(shots[0][i]);
    ASSERT_GE(shown, 0) << "no movie picture";
    if (last >= 0) {
      EXPECT_GE(shown - last, 27);
      EXPECT_LE(shown - last, 31);
    }
    last = shown;
  }
}

}  // namespace
