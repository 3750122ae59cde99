// The screen-mode change on a real window under an X server of its own: start-up makes the device
// for the game window, full screen covers the monitor, and the way back gives the framed 800x600
// window that shows what the device presents.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/app/morvane.h"
#include "platform/gfx/device.h"
#include "platform/system/headless.h"
#include "tests/support/frame_harness.h"
#include "tests/support/picture_support.h"
#include "tests/support/real_display_game.h"
#include "tests/support/x_client.h"

namespace {

using testing_support::FrameHarness;
using testing_support::VirtualDisplay;

// The screen pixel at a point of the window's client area, once the display shows `expected`
// there (or after a second).
uint32_t ClientPixel(const VirtualDisplay& display, plat::WindowHandle window, int32_t x, int32_t y,
                     uint32_t expected) {
  plat::Point p{x, y};
  plat::ClientToScreen(window, &p);
  uint32_t pixel = 0;
  for (int i = 0; i < 20; ++i) {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (testing_support::CaptureScreen(display.name(), &w, &h, &pixels) && p.x >= 0 && p.x < w && p.y >= 0 && p.y < h) {
      pixel = pixels[static_cast<size_t>(p.y) * w + p.x];
      if (pixel == expected) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return pixel;
}

class RealScreenMode : public testing_support::RealDisplayGame {};

TEST_F(RealScreenMode, DeviceOnTheGameWindowSwitchesToFullScreenAndBack) {
  FrameHarness& h = h_;
  const VirtualDisplay& display = this->display();
  h.WriteInstallFile("tex.bmp", testing_support::MakeBmp(4, 4, 24, testing_support::TestPicture(4, 4, 9)));

  ASSERT_TRUE(h.Start());
  CMorvane& app = h.App();
  CD3D9& d3d = app.Graphics().d3d;
  const plat::WindowHandle window = h.Window();
  ASSERT_TRUE(d3d.IsCreated());
  EXPECT_TRUE(d3d.IsWindowed());
  EXPECT_EQ(d3d.GetDevice()->present_parameters().device_window, plat::GetNativeWindowHandle(window));
  EXPECT_EQ(d3d.GetMonitorRect(), (plat::GfxRect{0, 0, 1280, 1024}));
  ASSERT_TRUE(app.GetTexture(10)->LoadImageFile(&d3d, "tex.bmp", nullptr, 0, false));
  const std::vector<uint32_t> texture = testing_support::ReadPixels(app.GetTexture(10)->GetTiles()[0].colour->Level(0));
  h.Step(2);

  app.ToggleScreenMode();
  h.Step(2);
  ASSERT_TRUE(d3d.IsCreated());
  EXPECT_FALSE(d3d.IsWindowed());
  EXPECT_EQ(app.Scenario().settings.screen_mode, 1);
  // The window module keeps the window where the display has it: over the monitor once a window
  // manager carries the request out, where it was on this display, which has none.
  plat::Rect rect;
  ASSERT_TRUE(plat::GetWindowRect(window, &rect));
  testing_support::XClient x(display.name());
  int32_t sx = 0, sy = 0, sw = 0, sh = 0;
  ASSERT_TRUE(x.Geometry(x.FindWindow("Version: 1.0.0.0"), &sx, &sy, &sw, &sh));
  EXPECT_EQ(rect, (plat::Rect{sx, sy, sx + sw, sy + sh}));

  app.ToggleScreenMode();
  h.Step(2);
  ASSERT_TRUE(d3d.IsCreated());
  EXPECT_TRUE(d3d.IsWindowed());
  EXPECT_EQ(app.Scenario().settings.screen_mode, 0);
  ASSERT_TRUE(plat::GetClientRect(window, &rect));
  EXPECT_EQ(rect, (plat::Rect{0, 0, 800, 600}));
  EXPECT_EQ(testing_support::ReadPixels(app.GetTexture(10)->GetTiles()[0].colour->Level(0)), texture);

  // The new device presents into the window where the window module says it is.
  ASSERT_TRUE(d3d.Clear(0x000000FF, nullptr, 0));
  const plat::GfxRect square{700, 500, 800, 600};
  ASSERT_TRUE(d3d.Clear(0x0000FF00, &square, 1));
  ASSERT_TRUE(d3d.Present());
  EXPECT_EQ(ClientPixel(display, window, 10, 10, 0xFFFF0000u), 0xFFFF0000u);
  EXPECT_EQ(ClientPixel(display, window, 750, 550, 0xFF00FF00u), 0xFF00FF00u);
  EXPECT_TRUE(h.Boxes().empty());

  app.GetMainWnd().DestroyWindow();
  h.PumpMessages();
  EXPECT_FALSE(d3d.IsCreated());
  EXPECT_EQ(app.Exit(), 0);
}

}  // namespace
