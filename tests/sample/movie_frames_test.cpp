// Movie frames in the sample game: a movie on the movie screen composes and presents a frame for
// each new picture and none between them, shows the same picture after every frame as when every
// frame is composed (a slow, a fast and a silent movie keep their timing, the last picture its
// full length), and a frame asked for between pictures is still composed; movies a few pixels
// wide play their length and the story goes on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/game_stage.h"
#include "engine/app/headless_player.h"
#include "engine/app/morvane.h"
#include "platform/system/file.h"
#include "platform/video/movie_encoder.h"
#include "tests/sample/game_driver.h"
#include "tests/support/build_dirs.h"
#include "tests/support/sanitizers.h"
#include "tests/support/scenario_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"

namespace {

using testing_support::TempDir;

const std::string kGame = sample_test::GameFolder();

// New game, the movie, and the title after it. Under a sanitizer the run ends soon after the
// title is back instead of idling there.
constexpr const char* kInput = testing_support::kSanitized
                                   ? "wait stage 3 110\n+0 click 566 327\nwait stage 24\nwait stage 3 110\n+30 end\n"
                                   : "wait stage 3 110\n+0 click 566 327\nwait stage 24\n+900 end\n";
// Movie frames after which the run asks for a frame to be drawn again.
constexpr int kRedrawAt = 40;

struct Frame {
  uint64_t picture = 0;   // hash of the last presented picture
  uint64_t composed = 0;  // frames composed so far
  int64_t shown = -1;     // the movie picture presented, -1 for none
  int32_t stage = 0;
  bool redraw_asked = false;
};

std::vector<Frame> Play(const std::string& game, bool skip_still_frames) {
  CMorvane& app = *GetMorvane();
  app.Handoff().still_frame_skipping = skip_still_frames;
  headless_player::Options options;
  options.install_folder = game;
  std::string error;
  if (!headless_player::ParseInput(kInput, &options, &error)) return {};
  std::vector<Frame> frames;
  int movie_frames = 0;
  options.after_frame = [&](int64_t) {
    Frame f;
    if (const plat::Device* device = app.Graphics().d3d.GetDevice()) {
      const plat::PresentedFrame shown = device->GetPresentedFrame();
      f.picture = std::hash<std::string_view>()(
          std::string_view(reinterpret_cast<const char*>(shown.pixels.data()), shown.pixels.size() * sizeof(uint32_t)));
      if (shown.width == 800 && shown.height == 600) {
        f.shown =
            plat::ReadMoviePatternNumber(reinterpret_cast<const uint8_t*>(shown.pixels.data()), 800, 600, 4, 800 * 4);
      }
    }
    f.composed = app.Handoff().composed_frames;
    f.stage = app.Stages().stage_record.stage;
    if (f.stage == GAMESTAGE_MOVIE && ++movie_frames == kRedrawAt) {
      // As the window does when it was uncovered.
      app.Handoff().redraw_requested.store(true);
      f.redraw_asked = true;
    }
    frames.push_back(f);
  };
  std::FILE* out = std::fopen("/dev/null", "w");
  const int status = headless_player::Play(options, out);
  if (out != nullptr) std::fclose(out);
  if (status != 0) return {};
  return frames;
}

TEST(StillFrames, AMovieComposesAFrameForEachNewPictureAndKeepsItsTiming) {
  ASSERT_TRUE(std::filesystem::exists(kGame + "/Morvane.ini")) << "the sample game is built by the default build";
  struct Case {
    const char* name;
    const char* container;
    const char* video;
    const char* audio;
    int32_t fps, frames;
  };
  const Case cases[] = {
      {"24 a second with sound", "mpeg", "mpeg1video", "mp2", 24, 48},
      {"1 a second, silent", "avi", "mjpeg", "", 1, 3},
      {"60 a second, silent", "mpeg", "mpeg1video", "", 60, 120},
  };
  for (const Case& c : cases) {
    // Under ThreadSanitizer the movie with sound alone: it starts every thread the silent ones do.
    if (testing_support::kThreadSanitizer && c.audio[0] == 0) continue;
    SCOPED_TRACE(c.name);
    TempDir dir;
    plat::MovieSpec spec;
    spec.container = c.container;
    spec.video_codec = c.video;
    spec.audio_codec = c.audio;
    spec.width = 800;
    spec.height = 600;
    spec.fps = c.fps;
    spec.frames = c.frames;
    std::string movie, error;
    ASSERT_TRUE(plat::MakeMovie(spec, &movie, &error)) << error;
    ASSERT_TRUE(sample_test::WriteSampleWithMovie(dir, movie, &error)) << error;
    const std::string game = dir.File("game");
    // Under a sanitizer, which looks for memory faults and races and not at pictures, the run
    // composing every frame is left out: the ordinary build compares the pictures.
    std::vector<Frame> reference;
    if (!testing_support::kSanitized) {
      reference = sample_test::ChildRun<Frame>([&] { return Play(game, false); }, dir.File("reference")).Take();
      ASSERT_FALSE(reference.empty());
    }
    const std::vector<Frame> frames =
        sample_test::ChildRun<Frame>([&] { return Play(game, true); }, dir.File("frames")).Take();
    ASSERT_FALSE(frames.empty());
    if (!testing_support::kSanitized) {
      ASSERT_EQ(frames.size(), reference.size());
    }

    // The same pictures at the same frames, and the movie screen left at the same frame.
    int mismatches = 0;
    for (size_t i = 0; i < reference.size() && mismatches < 5; ++i) {
      if (frames[i].picture != reference[i].picture || frames[i].stage != reference[i].stage) {
        ADD_FAILURE() << "frame " << i << " shows another picture than when every frame is composed"
                      << " stage " << frames[i].stage << "/" << reference[i].stage << " shown " << frames[i].shown
                      << "/" << reference[i].shown << " composed " << frames[i].composed - frames[i - 1].composed;
        ++mismatches;
      }
    }

    // While the movie plays: a frame for each new picture, one asked for, and the screen's first.
    size_t first = 0, last = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      if (frames[i].stage != GAMESTAGE_MOVIE) continue;
      if (first == 0) first = i;
      last = i;
    }
    ASSERT_GT(first, 0u);
    std::set<int64_t> pictures;
    int64_t composed = 0;
    for (size_t i = first + 1; i <= last; ++i) {
      const uint64_t n = frames[i].composed - frames[i - 1].composed;
      if (frames[i].shown >= 0) pictures.insert(frames[i].shown);
      if (frames[i].picture != frames[i - 1].picture) {
        EXPECT_EQ(n, 1u) << "frame " << i << " brings picture " << frames[i].shown;
      } else if (frames[i - 1].redraw_asked) {
        EXPECT_EQ(n, 1u) << "frame " << i << " was asked for";
      } else {
        EXPECT_EQ(n, 0u) << "frame " << i << " brings no new picture (" << frames[i].shown << ")";
      }
      composed += static_cast<int64_t>(n);
    }
    // Every picture of the movie comes on the screen, the fast one's as often as frames come.
    const int64_t movie_frames = static_cast<int64_t>(last - first);
    const int64_t expected = std::min<int64_t>(c.frames, movie_frames);
    EXPECT_GE(static_cast<int64_t>(pictures.size()), expected - 2);
    // No more frames than pictures, beside the black one before the first, the one asked for and
    // the one the movie's end leaves: about 24 a second for the movie of 24.
    EXPECT_LE(composed, c.frames + 3);
    // The movie lasts its length on the game's clock of 16 ms a frame.
    const double seconds = movie_frames * 0.016;
    EXPECT_NEAR(seconds, static_cast<double>(c.frames) / c.fps, 0.2);
    if (c.fps == 24) {
      EXPECT_NEAR(static_cast<double>(composed) / seconds, 24.0, 2.0);
    }
    if (!reference.empty()) {
      EXPECT_EQ(reference[last].composed - reference[first].composed, last - first) << "every frame composed";
    }
  }
}

// Movies a few pixels wide, odd or thin, as other writers make them: each plays its length on the
// movie screen (a movie refused leaves it at once), and the story goes on to the title.
TEST(StillFrames, MoviesAFewPixelsWidePlayTheirLengthAndTheStoryGoesOn) {
  ASSERT_TRUE(std::filesystem::exists(kGame + "/Morvane.ini")) << "the sample game is built by the default build";
  struct Case {
    const char* container;
    const char* video;
    const char* pixels;
    int32_t width, height;
  };
  const Case cases[] = {
      {"mpeg", "mpeg1video", "", 2, 2}, {"mov", "mjpeg", "yuvj444p", 1, 1}, {"avi", "mpeg4", "", 64, 2},
      {"asf", "wmv2", "", 2, 64},       {"avi", "mjpeg", "", 3, 7},
  };
  for (const Case& c : cases) {
    // Under ThreadSanitizer the first alone: every movie starts the same threads.
    if (testing_support::kThreadSanitizer && &c != &cases[0]) continue;
    SCOPED_TRACE(std::string(c.video) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    TempDir dir;
    plat::MovieSpec spec;
    spec.container = c.container;
    spec.video_codec = c.video;
    spec.audio_codec = "";
    spec.pixel_format = c.pixels;
    spec.width = c.width;
    spec.height = c.height;
    spec.frames = 15;  // half a second
    std::string movie, error;
    ASSERT_TRUE(plat::MakeMovieOfAnySize(spec, &movie, &error)) << error;
    ASSERT_TRUE(sample_test::WriteSampleWithMovie(dir, movie, &error)) << error;
    const std::vector<Frame> frames =
        sample_test::ChildRun<Frame>([&] { return Play(dir.File("game"), true); }, dir.File("frames")).Take();
    ASSERT_FALSE(frames.empty()) << "the run ended in failure";
    size_t first = 0, last = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      if (frames[i].stage != GAMESTAGE_MOVIE) continue;
      if (first == 0) first = i;
      last = i;
    }
    ASSERT_GT(first, 0u) << "the movie screen opened";
    EXPECT_NEAR((last - first) * 0.016, 0.5, 0.2) << "the movie played its length";
    bool title = false;
    for (size_t i = last + 1; i < frames.size(); ++i) title = title || frames[i].stage == GAMESTAGE_TITLE;
    EXPECT_TRUE(title) << "the story went on to the title";
  }
}

}  // namespace
