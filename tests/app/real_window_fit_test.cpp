// The picture in a window of any size, on a real display: resized from outside (as a tiling window
// manager does), the window shows the whole picture in its own shape between black bars, and a
// click on the letterboxed picture reaches the button under it. The screen is kept as
// build/screenshots/window_fit.png.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/morvane.h"
#include "engine/ui/button_tables.h"
#include "media/graphics/kg_encoder.h"
#include "platform/image/image_file.h"
#include "tests/support/build_dirs.h"
#include "tests/support/real_display_game.h"
#include "tests/support/scenario_data.h"
#include "tests/support/x_client.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlack = 0xFF000000u;
constexpr uint32_t kNormal = 0xFF3050A0, kHover = 0xFFF0C030, kPressed = 0xFFC03040;

class RealWindowFit : public testing_support::RealDisplayGame {
 protected:
  // The game window's client area as the screen shows it, once `ready` holds (or after two seconds).
  template <typename Ready>
  std::vector<uint32_t> Client(testing_support::XClient& x, unsigned long window, int32_t* w, int32_t* h, Ready ready) {
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 40; ++i) {
      int32_t cx = 0, cy = 0;
      if (x.Geometry(window, &cx, &cy, w, h) && x.CaptureRoot(cx, cy, *w, *h, &pixels) && ready(pixels, *w)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pixels;
  }

  // Pumps until the window module has seen the new client size.
  bool WaitForClientSize(int32_t w, int32_t h) {
    for (int i = 0; i < 100; ++i) {
      h_.PumpMessages();
      plat::Rect r;
      if (plat::GetClientRect(h_.Window(), &r) && r.right == w && r.bottom == h) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

TEST_F(RealWindowFit, AResizedWindowLetterboxesThePictureAndClicksReachTheButtonUnderThePointer) {
  if (!testing_support::VirtualDisplay::HaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  std::vector<uint32_t> sheet(600 * 40);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 600; ++x) sheet[y * 600 + x] = x < 200 ? kNormal : x < 400 ? kHover : kPressed;
  h_.WriteInstallFile("chip.fpk", testing_support::ArchiveBytes(
                                      {{"MesChip.kg", EncodeKG(800, 416, std::vector<uint32_t>(800 * 416, 0).data())},
                                       {"menu.kg", EncodeKG(600, 40, sheet.data())}}));
  ASSERT_TRUE(h_.Start());
  CMorvane& app = h_.App();
  CD3D9& d3d = app.Graphics().d3d;
  testing_support::XClient x(display().name());
  ASSERT_TRUE(x.connected());
  const unsigned long window = x.FindWindow("Version: 1.0.0.0");
  ASSERT_NE(window, 0u);

  ASSERT_TRUE(display().Run("xdotool windowsize " + std::to_string(window) + " 1000 700"));
  ASSERT_TRUE(WaitForClientSize(1000, 700));
  EXPECT_EQ(d3d.GetPictureRect(), (plat::GfxRect{33, 0, 966, 700}));

  // A red picture with a green 120 x 120 square at (100, 100): on the screen the square stays square.
  app.SetRenderSuspended(true);
  ASSERT_TRUE(d3d.Clear(0x000000FF, nullptr, 0));
  const plat::GfxRect square{100, 100, 220, 220};
  ASSERT_TRUE(d3d.Clear(0x0000FF00, &square, 1));
  ASSERT_TRUE(d3d.Present());
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> shot = Client(x, window, &w, &h, [](const std::vector<uint32_t>& px, int32_t cw) {
    return cw == 1000 && px.size() == 1000u * 700u && px[350 * 1000 + 500] == kRed && px[350 * 1000 + 10] == kBlack;
  });
  ASSERT_EQ(w, 1000);
  ASSERT_EQ(h, 700);
  const auto at = [&](int32_t cx, int32_t cy) { return shot[static_cast<size_t>(cy) * w + cx]; };
  EXPECT_EQ(at(10, 350), kBlack);  // the bars
  EXPECT_EQ(at(32, 10), kBlack);
  EXPECT_EQ(at(967, 690), kBlack);
  EXPECT_EQ(at(990, 350), kBlack);
  EXPECT_EQ(at(34, 10), kRed);  // the picture, top to bottom
  EXPECT_EQ(at(964, 690), kRed);
  int32_t green_w = 0, green_h = 0;
  for (int32_t cx = 0; cx < w; ++cx) green_w += at(cx, 190) == kGreen;
  for (int32_t cy = 0; cy < h; ++cy) green_h += at(190, cy) == kGreen;
  EXPECT_NEAR(green_w, 140, 2);  // 120 game pixels at 933 / 800
  EXPECT_NEAR(green_h, 140, 2);
  std::filesystem::create_directories(std::string(testing_support::BinaryDir()) + "/screenshots");
  std::string png;
  ASSERT_TRUE(plat::WritePng(w, h, shot.data(), &png));
  std::ofstream(std::string(testing_support::BinaryDir()) + "/screenshots/window_fit.png", std::ios::binary) << png;
  app.SetRenderSuspended(false);

  // Three buttons stacked at game (300..500, 200..240), (.., 260..300), (.., 320..360).
  ASSERT_TRUE(app.LoadTexture("menu.kg", 8, nullptr));
  CButtonManager& buttons = app.Ui().button_manager;
  buttons.Push("Menu");
  for (int32_t i = 0; i < 3; ++i) {
    buttons.AddButton(
        button_tables::Stepped(i + 1, {300, 200 + 60 * i, 500, 240 + 60 * i}, 8, {0, 0, 200, 40}, 200, 0));
  }
  buttons.SetEnable(true);
  auto frames = [&](int n) {
    int32_t clicked = -1;
    for (int i = 0; i < n; ++i) {
      h_.Step();
      const int32_t id = app.UpdateButtons();
      if (id != -1) clicked = id;
    }
    return clicked;
  };
  // Game (400, 280) is the middle button's; its client point, unscaled, would be the third button's.
  const plat::GfxPoint client = d3d.GameToClient(400, 280);
  EXPECT_EQ(client, (plat::GfxPoint{499, 326}));
  ASSERT_TRUE(display().Run("xdotool mousemove --sync --window " + std::to_string(window) + " " +
                            std::to_string(client.x) + " " + std::to_string(client.y)));
  EXPECT_EQ(frames(4), -1);
  EXPECT_EQ(buttons.GetHoverId(), 2);
  const std::vector<uint32_t> lit = Client(x, window, &w, &h, [&](const std::vector<uint32_t>& px, int32_t cw) {
    return cw == 1000 && px.size() == 1000u * 700u && px[static_cast<size_t>(client.y) * cw + client.x] == kHover;
  });
  EXPECT_EQ(lit[static_cast<size_t>(client.y) * 1000 + client.x], kHover);
  ASSERT_TRUE(display().Run("xdotool click 1"));
  EXPECT_EQ(frames(6), 2) << "the click on the scaled picture reaches the button under the pointer";

  // A click on the bar beside the picture reaches no button.
  ASSERT_TRUE(display().Run("xdotool mousemove --sync --window " + std::to_string(window) + " 10 326 click 1"));
  EXPECT_EQ(frames(6), -1);
  EXPECT_LT(d3d.ClientToGame(10, 326).x, 0);

  app.GetMainWnd().DestroyWindow();
  h_.PumpMessages();
}

// F1 to full screen where nothing carries the request out (no window manager): the window covers
// the monitor itself, and the picture is drawn whole for the monitor, between bars, with game
// points mapped through it.
TEST_F(RealWindowFit, FullScreenOnABareServerDrawsForTheMonitor) {
  ASSERT_TRUE(h_.Start());
  CMorvane& app = h_.App();
  CD3D9& d3d = app.Graphics().d3d;
  testing_support::XClient x(display().name());
  ASSERT_TRUE(x.connected());
  ASSERT_FALSE(x.WindowManagerRunning());
  const unsigned long window = x.FindWindow("Version: 1.0.0.0");
  ASSERT_NE(window, 0u);

  app.ToggleScreenMode();
  h_.Step(2);
  ASSERT_FALSE(d3d.IsWindowed());
  ASSERT_TRUE(WaitForClientSize(1280, 1024));
  plat::Point origin{0, 0};
  plat::ClientToScreen(h_.Window(), &origin);
  EXPECT_EQ(origin, (plat::Point{0, 0}));
  // 800 x 600 fitted into 1280 x 1024.
  EXPECT_EQ(d3d.GetPictureRect(), (plat::GfxRect{0, 32, 1280, 992}));
  EXPECT_EQ(d3d.GameToClient(800, 600), (plat::GfxPoint{1280, 992}));

  app.SetRenderSuspended(true);
  ASSERT_TRUE(d3d.Clear(0x000000FF, nullptr, 0));
  const plat::GfxRect corner{700, 500, 800, 600};
  ASSERT_TRUE(d3d.Clear(0x0000FF00, &corner, 1));
  ASSERT_TRUE(d3d.Present());
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> shot = Client(x, window, &w, &h, [](const std::vector<uint32_t>& px, int32_t cw) {
    return cw == 1280 && px.size() == 1280u * 1024u && px[985 * 1280 + 1275] == kGreen;
  });
  ASSERT_EQ(shot.size(), 1280u * 1024u);
  EXPECT_EQ(shot[10 * 1280 + 640], kBlack) << "the bar above the picture";
  EXPECT_EQ(shot[40 * 1280 + 5], kRed);
  EXPECT_EQ(shot[985 * 1280 + 1275], kGreen) << "the bottom-right corner of the picture is at the screen's";
  EXPECT_EQ(shot[1000 * 1280 + 640], kBlack) << "the bar below the picture";

  app.GetMainWnd().DestroyWindow();
  h_.PumpMessages();
}

}  // namespace
