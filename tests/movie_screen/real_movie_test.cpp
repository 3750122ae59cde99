// A movie with sound played by the script's movie command in a real window under an X server of its own:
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
#include "tests/support/build_dirs.h"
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
  std::string movie, error;
  ASSERT_TRUE(plat::MakeMovie(spec, &movie, &error)) << error;
  Write("data.fpk", {{"charaid.tbl", ""}, {"bmp.tbl", ""}, {"se.tbl", ""}, {"bgm.tbl", ""}, {"movie.tbl", "OP.MPG\n"}});
  Write("movie.fpk", {{"OP.MPG", movie}});
  h_.SetClock(1000);
  ASSERT_TRUE(h_.Start());
  h_.Stages().stage = GAMESTAGE_SCRIPT;
  ScriptCommand c{};
  c.opcode = SC_MOVIE;
  c.a7 = 0;
  h_.App().ExecuteScriptCommand(c);
  ASSERT_EQ(h_.Stage(), GAMESTAGE_MOVIE);
  h_.Step();
  // The sound played is the movie's clock: the pictures follow the time that passes.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 60; ++i) {
    h_.AdvanceClock(16);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    h_.Step();
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(h_.Stage(), GAMESTAGE_MOVIE) << (h_.Boxes().empty() ? "" : h_.Boxes()[0].text);
  const std::vector<uint32_t> shown = testing_support::SettledClientScreen(h_, display());
  ASSERT_EQ(shown.size(), static_cast<size_t>(kW * kH));
  const int64_t number =
      plat::ReadMoviePatternNumber(reinterpret_cast<const uint8_t*>(shown.data()), kW, kH, 4, kW * 4);
  // The window's repaints present the player's latest picture while the screen settles.
  const double settled = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(number, static_cast<int64_t>(elapsed * 30) - 12) << "after " << elapsed << " s";
  // The display library's silent outputs take sound a little faster than it plays.
  EXPECT_LE(number, static_cast<int64_t>(settled * 30 * 1.1) + 3) << "after " << settled << " s";
  std::filesystem::create_directories(std::string(testing_support::BinaryDir()) + "/screenshots");
  std::string png;
  ASSERT_TRUE(plat::WritePng(kW, kH, shown.data(), &png));
  std::ofstream(std::string(testing_support::BinaryDir()) + "/screenshots/movie.png", std::ios::binary) << png;
  // Skipped with a click, the stage leaves and the script goes on.
  h_.HoldInput(INPUT_MOUSE0);
  h_.Step();
  h_.HoldInput(0);
  h_.Step(3);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
}

}  // namespace
