// Buttons in a real window under an X server of its own: the pointer of the X server moves over a
// button, which lights up on the screen, and a click there is reported once. The screen with the
// button lit is kept as build/screenshots/buttons.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/morvane.h"
#include "engine/ui/button_tables.h"
#include "media/graphics/kg_encoder.h"
#include "platform/image/image_file.h"
#include "tests/support/build_dirs.h"
#include "tests/support/real_display_game.h"
#include "tests/support/scenario_data.h"

namespace {

using testing_support::SettledClientScreen;

constexpr int32_t kW = 800;
// The sheet: each of the three buttons' normal, hover and pressed pictures side by side.
constexpr uint32_t kNormal = 0xFF3050A0, kHover = 0xFFF0C030, kPressed = 0xFFC03040;

class RealButtons : public testing_support::RealDisplayGame {};

TEST_F(RealButtons, ThePointerLightsAButtonAndAClickIsReportedOnce) {
  if (!testing_support::VirtualDisplay::HaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  std::vector<uint32_t> sheet(600 * 40);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 600; ++x) sheet[y * 600 + x] = x < 200 ? kNormal : x < 400 ? kHover : kPressed;
  h_.WriteInstallFile("chip.fpk", testing_support::ArchiveBytes(
                                      {{"MesChip.kg", EncodeKG(800, 416, std::vector<uint32_t>(800 * 416, 0).data())},
                                       {"menu.kg", EncodeKG(600, 40, sheet.data())}}));
  ASSERT_TRUE(h_.Start());
  CMorvane& app = h_.App();
  ASSERT_TRUE(app.LoadTexture("menu.kg", 8, nullptr));
  CButtonManager& buttons = app.Ui().button_manager;
  buttons.Push("Menu");
  for (int32_t i = 0; i < 3; ++i) {
    buttons.AddButton(
        button_tables::Stepped(i + 1, {300, 200 + 60 * i, 500, 240 + 60 * i}, 8, {0, 0, 200, 40}, 200, 0));
  }
  buttons.SetEnable(true);

  const std::string window = "$(xdotool search --name 'Version: 1.0.0.0' | head -n 1)";
  ASSERT_TRUE(display().Run("sh -c \"xdotool mousemove --sync --window " + window + " 400 280\""));
  auto frames = [&](int n) {
    int32_t clicked = -1;
    for (int i = 0; i < n; ++i) {
      h_.Step();
      const int32_t id = app.UpdateButtons();
      if (id != -1) clicked = id;
    }
    return clicked;
  };
  EXPECT_EQ(frames(4), -1);
  EXPECT_EQ(buttons.GetHoverId(), 2);
  const std::vector<uint32_t> lit = SettledClientScreen(h_, display());
  ASSERT_FALSE(lit.empty());
  EXPECT_EQ(lit[210 * kW + 400], kNormal);
  EXPECT_EQ(lit[270 * kW + 400], kHover);
  EXPECT_EQ(lit[330 * kW + 400], kNormal);
  std::filesystem::create_directories(std::string(testing_support::BinaryDir()) + "/screenshots");
  std::string png;
  ASSERT_TRUE(plat::WritePng(kW, 600, lit.data(), &png));
  std::ofstream(std::string(testing_support::BinaryDir()) + "/screenshots/buttons.png", std::ios::binary) << png;

  ASSERT_TRUE(display().Run("xdotool mousedown 1"));
  EXPECT_EQ(frames(4), -1);
  EXPECT_EQ(SettledClientScreen(h_, display())[270 * kW + 400], kPressed);
  ASSERT_TRUE(display().Run("xdotool mouseup 1"));
  EXPECT_EQ(frames(4), 2) << "the release over the pressed button is the click";
  EXPECT_EQ(frames(4), -1);

  app.GetMainWnd().DestroyWindow();
  h_.PumpMessages();
}

}  // namespace
