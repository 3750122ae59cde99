// The movie stage in the running application: the script's movie command plays a movie of the
// table from "movie.fpk" on the screen and the scenario goes on after it; skippable and not
// skippable movies; the movie voice; a movie that cannot be loaded; a device reset mid-movie.
#include <gtest/gtest.h>

#include "engine/app/morvane.h"
#include "engine/script/script_command.h"
#include "platform/video/movie_encoder.h"
#include "screens/movie_texts.h"
#include "tests/support/frame_harness.h"
#include "tests/support/picture_support.h"
#include "tools/fpk_writer.h"

namespace {

using testing_support::FrameHarness;

class MovieStage : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MovieSpec spec;
    spec.width = 800;
    spec.height = 600;
    spec.audio_codec = "";
    spec.frames = 45;
    std::string movie, error;
    ASSERT_TRUE(plat::MakeMovie(spec, &movie, &error)) << error;
    Write("data.fpk", {{"charaid.tbl", ""},
                       {"bmp.tbl", ""},
                       {"se.tbl", ""},
                       {"bgm.tbl", ""},
                       {"movie.tbl", "OP.MPG\r\nMISSING.MPG\r\nBROKEN.AVI opening\r\n"}});
    Write("movie.fpk", {{"OP.MPG", movie}, {"BROKEN.AVI", movie.substr(0, 8)}});
    h_.SetClock(1000);
    ASSERT_TRUE(h_.Start());
    h_.Stages().stage = GAMESTAGE_SCRIPT;
  }
  void Write(const std::string& name, const std::vector<fpk::MemberInput>& members) {
    std::string archive, error;
    ASSERT_TRUE(fpk::BuildArchive(members, fpk::WriteOptions(), &archive, nullptr, &error)) << error;
    h_.WriteInstallFile(name, archive);
  }
  void MovieCommand(int32_t number, bool not_skippable) {
    ScriptCommand c{};
    c.opcode = SC_MOVIE;
    c.a7 = number;
    c.a3 = not_skippable ? 1 : 0;
    EXPECT_FALSE(h_.App().ExecuteScriptCommand(c)) << "the batch ends with the movie command";
    EXPECT_EQ(h_.Stage(), GAMESTAGE_MOVIE);
  }
  // The frame number the screen shows, read from the back buffer.
  int64_t OnScreen() {
    CDD9Surface back;
    if (!h_.App().GetD3D().GetBackBuffer(&back, 0)) return -2;
    const std::vector<uint32_t> pixels = testing_support::ReadPixels(back.GetSurface());
    const int32_t w = back.GetWidth(), hgt = back.GetHeight();
    back.Detach();
    return plat::ReadMoviePatternNumber(reinterpret_cast<const uint8_t*>(pixels.data()), w, hgt, 4, w * 4);
  }
  // One game frame with the clock moved on by a movie frame; the player's threads get a moment.
  void Frame() {
    h_.AdvanceClock(34);
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (h_.App().GetVideo(0)->GetGrabRenderer() == nullptr) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
    h_.Step();
  }
  bool PlayToEnd(int limit) {
    for (int i = 0; i < limit && h_.Stage() == GAMESTAGE_MOVIE; ++i) Frame();
    return h_.Stage() == GAMESTAGE_SCRIPT;
  }
  FrameHarness h_;
};

TEST_F(MovieStage, AMovieNotSkippablePlaysOnScreenToItsEndThenTheScriptGoesOn) {
  MovieCommand(0, true);
  h_.Step();
  EXPECT_EQ(h_.SubState(GAMESTAGE_MOVIE), 100);
  EXPECT_TRUE(h_.App().IsMovieScreen());
  EXPECT_EQ(h_.App().GetSurface(4)->GetWidth(), 800);
  int64_t last = -1;
  int increases = 0;
  for (int i = 0; i < 30; ++i) {
    // Clicks and the page key do nothing to a movie that cannot be skipped.
    h_.HoldInput(i % 2 ? INPUT_MOUSE0 | INPUT_MESPG : 0);
    Frame();
    const int64_t shown = OnScreen();
    if (shown >= 0) {
      EXPECT_GE(shown, last) << "frames only move forward";
      increases += shown > last;
      last = shown;
    }
  }
  h_.HoldInput(0);
  EXPECT_GE(increases, 10) << "the movie moves on the screen";
  EXPECT_EQ(h_.Stage(), GAMESTAGE_MOVIE);
  EXPECT_TRUE(PlayToEnd(200));
  EXPECT_FALSE(h_.App().IsMovieScreen());
  EXPECT_EQ(h_.App().GetSurface(4)->GetSurface(), nullptr) << "surface 4 is released";
  EXPECT_TRUE(h_.Boxes().empty());
}

TEST_F(MovieStage, ASkippableMovieEndsOnAClickAndFlagOneMakesEveryMovieSkippable) {
  h_.App().SPTSetFlagValue(FLAG_MOVIE_SKIPPABLE, 1);
  MovieCommand(0, true);
  EXPECT_TRUE(h_.Stages().movie_skippable);
  h_.Step();
  Frame();
  h_.HoldInput(INPUT_MOUSE0);
  Frame();
  h_.HoldInput(0);
  Frame();
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT) << "released button: the movie stops and the stage leaves";
}

TEST_F(MovieStage, MoviesThatCannotPlayLeaveWithTheirBox) {
  for (int32_t number : {1, 2, 3}) {
    SCOPED_TRACE(number);
    h_.ClearBoxes();
    h_.Stages().stage = GAMESTAGE_SCRIPT;
    MovieCommand(number, false);
    h_.Step(2);
    EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
    ASSERT_EQ(h_.Boxes().size(), 1u);
    EXPECT_EQ(h_.Boxes()[0].text, movie_texts::kMovieLoadFailed);
  }
  h_.ClearBoxes();
  h_.Stages().stage = GAMESTAGE_SCRIPT;
  MovieCommand(10, false);
  h_.Step();
  h_.Step();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT) << "number 10 leaves at once, without a box";
  EXPECT_TRUE(h_.Boxes().empty());
}

TEST_F(MovieStage, TheMovieVoiceIsDisarmedByTheCommandAndPlaysWhenArmed) {
  h_.App().SetMovieVoice(2, 12, 5);
  EXPECT_TRUE(h_.App().GetMovieVoice().armed);
  MovieCommand(0, false);
  EXPECT_FALSE(h_.App().GetMovieVoice().armed) << "the movie command disarms the voice";
  h_.App().SetMovieVoice(2, 12, 3);
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_FALSE(h_.App().GetMovieVoice().armed) << "played (or tried) once its frame passed";
  EXPECT_TRUE(PlayToEnd(200));
}

TEST_F(MovieStage, ADeviceResetDuringTheMovieResumesIt) {
  MovieCommand(0, true);
  h_.Step();
  for (int i = 0; i < 10; ++i) Frame();
  const int64_t before = OnScreen();
  ASSERT_GE(before, 3);
  h_.App().WaitRenderIdle();
  ASSERT_TRUE(h_.App().ChangeScreenMode(true, false, -1, true));
  EXPECT_TRUE(h_.App().GetVideo(0)->IsPlaying()) << "running again after the reset";
  int64_t after = -1;
  for (int i = 0; i < 10; ++i) {
    Frame();
    after = std::max(after, OnScreen());
  }
  EXPECT_GT(after, before) << "the movie goes on where it was";
  EXPECT_TRUE(PlayToEnd(200));
}

}  // namespace
