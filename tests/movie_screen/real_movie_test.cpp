// A movie played by the script's movie command in a real window under an X server of its own:
// the frame on the screen is read back (its number is drawn into the picture), and the screen
// is kept as build/screenshots/movie.png.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/app/morvane.h"
#include "engine/script/script_command.h"
#include "platform/image/image_file.h"
#include "platform/video/movie_encoder.h"
#include "tests/support/real_display_game.h"
#include "tests/support/x_display.h"
#include "tools/fpk_writer.h"

namespace {

constexpr int32_t kW = 800, kH = 600;

class RealMovie : public testing_support::RealDisplayGame {
 protected:
  void Write(const std::string& name, const std::vector<fpk::MemberInput>& members) {
    std::string archive, error;
    ASSERT_TRUE(fpk::BuildArchive(members, fpk::WriteOptions(), &archive, nullptr, &error)) << error;
    h_.WriteInstallFile(name, archive);
  }
};

TEST_F(RealMovie, TheMovieCommandShowsTheMovieInTheWindow) {
  plat::MovieSpec spec;
  spec.width = kW;
  spec.height = kH;
  spec.frames = 90;
  spec.audio_codec = "";
  std::string movie, error;
  ASSERT_TRUE(plat::MakeMovie(spec, &movie, &error)) << error;
  Write("data.fpk", {{"charaid.tbl", ""}, {"bmp.tbl", ""}, {"se.tbl", ""}, {"bgm.tbl", ""}, {"movie.tbl", "OP.MPG\n"}});
  Write("movie.fpk", {{"OP.MPG", movie}});
  // The test's clock: a slow build still sees a second of the movie after sixty frames.
  h_.SetClock(1000);
  ASSERT_TRUE(h_.Start());
  h_.Stages().stage = GAMESTAGE_SCRIPT;
  ScriptCommand c{};
  c.opcode = SC_MOVIE;
  c.a7 = 0;
  h_.App().ExecuteScriptCommand(c);
  ASSERT_EQ(h_.Stage(), GAMESTAGE_MOVIE);
  for (int i = 0; i < 60; ++i) {
    h_.AdvanceClock(16);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    h_.Step();
  }
  ASSERT_EQ(h_.Stage(), GAMESTAGE_MOVIE) << (h_.Boxes().empty() ? "" : h_.Boxes()[0].text);
  // Without frame steps nothing new is presented: the screen holds the last frame.
  const std::vector<uint32_t> shown = testing_support::SettledClientScreen(h_, display());
  ASSERT_EQ(shown.size(), static_cast<size_t>(kW * kH));
  const int64_t number =
      plat::ReadMoviePatternNumber(reinterpret_cast<const uint8_t*>(shown.data()), kW, kH, 4, kW * 4);
  EXPECT_GE(number, 25) << "about a second into the movie";
  EXPECT_LE(number, 30);
  std::filesystem::create_directories(std::string(MORVANE_BINARY_DIR) + "/screenshots");
  std::string png;
  ASSERT_TRUE(plat::WritePng(kW, kH, shown.data(), &png));
  std::ofstream(std::string(MORVANE_BINARY_DIR) + "/screenshots/movie.png", std::ios::binary) << png;
  // Skipped with a click, the stage leaves and the script goes on.
  h_.HoldInput(INPUT_MOUSE0);
  h_.Step();
  h_.HoldInput(0);
  h_.Step(3);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
}

}  // namespace
