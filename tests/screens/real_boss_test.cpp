// The boss-key screen in a real window under an X server of its own: a scene, then the board with
// two stones over it under the board's window title, then the scene again under the game's title.
// The board is kept as build/screenshots/boss.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "media/graphics/kg_encoder.h"
#include "platform/image/image_file.h"
#include "tests/support/build_dirs.h"
#include "tests/support/picture_support.h"
#include "tests/support/real_display_game.h"
#include "tests/support/scenario_data.h"

namespace {

using testing_support::FrameHarness;

constexpr int32_t kW = 800, kH = 600;
constexpr uint32_t kSky = 0xFF5080B0, kBoard = 0xFFC89850, kLine = 0xFF402010;
constexpr uint32_t kBlack = 0xFF101010, kWhite = 0xFFF0F0F0, kMarker = 0xFF3060C0, kWaiting = 0xFF808080;

constexpr char kScene[] = R"(
act A
text: page
scene 1/0 next=end jumps=0
  cg 0
  mes 0 0 0 1
  end
)";

void Fill(std::vector<uint32_t>* px, int32_t stride, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c) {
  for (int32_t y = t; y < b; ++y) {
    for (int32_t x = l; x < r; ++x) (*px)[static_cast<size_t>(y) * stride + x] = c;
  }
}

// The board: a wooden square with the cell lines where the engine places the stones.
std::vector<uint32_t> Board() {
  std::vector<uint32_t> px(kW * kH, 0xFF204020);
  Fill(&px, kW, 205, 99, 604, 498, kBoard);
  for (int32_t i = 0; i <= 7; ++i) {
    Fill(&px, kW, 205 + 57 * i, 99, 207 + 57 * i, 498, kLine);
    Fill(&px, kW, 205, 99 + 57 * i, 604, 101 + 57 * i, kLine);
  }
  return px;
}

// Stones as discs, the markers and plates as panels where the engine cuts them.
std::vector<uint32_t> Chips() {
  constexpr int32_t s = 512;
  std::vector<uint32_t> px(s * 384, 0);
  for (int32_t side = 0; side < 2; ++side) {
    for (int32_t y = 0; y < 55; ++y) {
      for (int32_t x = 0; x < 62; ++x) {
        const int32_t dx = x - 31, dy = y - 28;
        if (dx * dx + dy * dy < 22 * 22) px[static_cast<size_t>(y) * s + 62 * side + x] = side == 0 ? kBlack : kWhite;
      }
    }
  }
  for (int32_t side = 0; side < 2; ++side) {
    Fill(&px, s, 4, 55 + 158 * side + 4, 135, 134 + 158 * side - 4, kMarker);
    Fill(&px, s, 4, 134 + 158 * side + 4, 135, 213 + 158 * side - 4, kWaiting);
  }
  for (int32_t n = 0; n < 3; ++n) Fill(&px, s, 139, 84 * n + 4, 492, 84 * n + 80, 0xFFE0D060);
  return px;
}

class RealBoss : public testing_support::RealDisplayGame {};

TEST_F(RealBoss, TheBoardCoversTheSceneUnderItsOwnTitleAndGoes) {
  if (!testing_support::VirtualDisplay::HaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  FrameHarness& h = h_;
  auto members = testing_support::ScenarioMembers(kScene);
  testing_support::PutMember(&members, "charaid.tbl", "narrator\n");
  testing_support::PutMember(&members, "bmp.tbl", "BG.BMP\r");
  for (const char* table : {"se.tbl", "bgm.tbl", "movie.tbl"}) testing_support::PutMember(&members, table, "");
  h.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));
  h.WriteInstallFile("cg.fpk",
                     testing_support::ArchiveBytes(
                         {{"BG.BMP", testing_support::MakeBmp(kW, kH, 24, std::vector<uint32_t>(kW * kH, kSky))}}));
  const std::vector<uint32_t> chips = Chips();
  // The message window's sheet, empty: the window draws nothing.
  const std::vector<uint32_t> window_sheet(1024 * 1024, 0);
  h.WriteInstallFile("chip.fpk",
                     testing_support::ArchiveBytes({{"bossbg.bmp", testing_support::MakeBmp(kW, kH, 24, Board())},
                                                    {"bosschip.kg", EncodeKG(512, 384, chips.data())},
                                                    {"MesChip.kg", EncodeKG(1024, 1024, window_sheet.data())}}));
  ASSERT_TRUE(h.Start());
  CMorvane& app = h.App();
  app.Scenario().settings.text_speed = 0;
  app.ApplyReadingSettings();
  app.InitNewGame();
  ASSERT_TRUE(app.Scenario().script.Jump(0, 1, 0));
  app.SetStage(GAMESTAGE_SCRIPT);
  app.SetSubState(GAMESTAGE_SCRIPT, 0);
  for (int frames = 0; !(app.Stages().stage_record.stage == GAMESTAGE_SCRIPT &&
                         app.GetSubState(GAMESTAGE_SCRIPT) == SCRIPT_PAGE_WAIT);) {
    ASSERT_LT(++frames, 300) << "the page never showed";
    h.Step();
  }
  const std::string title = plat::GetWindowTitle(h.Window());
  std::vector<uint32_t> shown = testing_support::SettledClientScreen(h, display());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[50 * kW + 400], kSky);

  // The window is found by the game's title before the board changes it.
  const std::string window_file = h.Root() + "/window";
  ASSERT_TRUE(display().Run("sh -c \"xdotool search --name 'Version: 1.0.0.0' | head -n 1 > " + window_file + "\""));
  app.PushStage(GAMESTAGE_BOSS);
  h.Step(3);
  ASSERT_EQ(app.GetSubState(GAMESTAGE_BOSS), 200);
  // Black in the centre cell, white right of it: the X server's pointer moved and clicked.
  for (const int32_t column : {3, 4}) {
    const std::string to = std::to_string(205 + 57 * column + 28) + " " + std::to_string(99 + 57 * 3 + 28);
    ASSERT_TRUE(display().Run("sh -c \"xdotool mousemove --sync --window $(cat " + window_file + ") " + to + "\""));
    h.Step(2);
    ASSERT_TRUE(display().Run("xdotool mousedown 1"));
    h.Step(2);
    ASSERT_TRUE(display().Run("xdotool mouseup 1"));
    h.Step(2);
  }
  h.Step(2);
  shown = testing_support::SettledClientScreen(h, display());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(plat::GetWindowTitle(h.Window()), testing_support::Sjis("ＧＯ！目並べ"));
  EXPECT_EQ(shown[(99 + 57 * 3 + 28) * kW + 205 + 57 * 3 + 31], kBlack);
  EXPECT_EQ(shown[(99 + 57 * 3 + 28) * kW + 205 + 57 * 4 + 31], kWhite);
  EXPECT_EQ(shown[(99 + 57 * 5 + 28) * kW + 205 + 57 * 5 + 28], kBoard);
  EXPECT_EQ(shown[50 * kW + 400], 0xFF204020u);
  // Black to move again: its marker lit, white's waiting.
  EXPECT_EQ(shown[(72 + 40) * kW + 7 + 60], kMarker);
  EXPECT_EQ(shown[(72 + 40) * kW + 654 + 60], kWaiting);
  std::filesystem::create_directories(std::string(testing_support::BinaryDir()) + "/screenshots");
  std::string png;
  ASSERT_TRUE(plat::WritePng(kW, kH, shown.data(), &png));
  std::ofstream(std::string(testing_support::BinaryDir()) + "/screenshots/boss.png", std::ios::binary) << png;

  h.HoldInput(INPUT_BOSS);
  h.Step();
  h.HoldInput(0);
  h.Step(2);
  ASSERT_EQ(app.Stages().stage_record.stage, GAMESTAGE_SCRIPT);
  shown = testing_support::SettledClientScreen(h, display());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[50 * kW + 400], kSky);
  EXPECT_EQ(plat::GetWindowTitle(h.Window()), title);

  app.GetMainWnd().DestroyWindow();
  h.PumpMessages();
}

}  // namespace
