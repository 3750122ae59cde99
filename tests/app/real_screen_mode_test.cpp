// The screen-mode change on a real window under an X server of its own, with and without a window
// manager: start-up makes the device for the game window, full screen covers the monitor with the
// picture, and the way back gives the 800x600 window that shows what the device presents. Each is
// judged by what the X server shows, not by what the window module believes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/app/morvane.h"
#include "platform/gfx/device.h"
#include "platform/system/headless.h"
#include "tests/support/frame_harness.h"
#include "tests/support/picture_support.h"
#include "tests/support/real_display_game.h"
#include "tests/support/x_client.h"
#include "tests/support/x_display.h"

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

// The rectangle of the screen holding every pixel of `colour` (empty when none has it), read
// once two reads in a row agree (the display has caught up with the last present).
plat::Rect ColourOnScreen(testing_support::XClient& x, int32_t w, int32_t h, uint32_t colour) {
  plat::Rect last{-1, -1, -1, -1};
  for (int i = 0; i < 40; ++i) {
    std::vector<uint32_t> pixels;
    if (!x.CaptureRoot(0, 0, w, h, &pixels)) return plat::Rect{};
    plat::Rect r{w, h, 0, 0};
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t px = 0; px < w; ++px) {
        if (pixels[static_cast<size_t>(y) * w + px] != colour) continue;
        r = plat::Rect{std::min(r.left, px), std::min(r.top, y), std::max(r.right, px + 1), std::max(r.bottom, y + 1)};
      }
    }
    if (r.right <= r.left) r = plat::Rect{};
    if (r == last) return r;
    last = r;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return last;
}

// Where the X server has the window's client area, once it stands still.
plat::Rect WindowOnScreen(testing_support::XClient& x, unsigned long window) {
  plat::Rect last{-1, -1, -1, -1};
  for (int i = 0; i < 40; ++i) {
    int32_t sx = 0, sy = 0, sw = 0, sh = 0;
    if (!x.Geometry(window, &sx, &sy, &sw, &sh)) return plat::Rect{};
    const plat::Rect r{sx, sy, sx + sw, sy + sh};
    if (r == last) return r;
    last = r;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return last;
}

class RealScreenMode : public testing_support::RealDisplayGame {
 protected:
  // The mode key to full screen and back, each judged by what the X server shows: the window's
  // place and the picture's extent on the screen (a red picture, black bars beside it).
  void FullScreenAndBack() {
    FrameHarness& h = h_;
    h.WriteInstallFile("tex.bmp", testing_support::MakeBmp(4, 4, 24, testing_support::TestPicture(4, 4, 9)));
    ASSERT_TRUE(h.Start());
    CMorvane& app = h.App();
    CD3D9& d3d = app.Graphics().d3d;
    const plat::WindowHandle window = h.Window();
    ASSERT_TRUE(d3d.IsCreated());
    EXPECT_TRUE(d3d.IsWindowed());
    EXPECT_EQ(d3d.GetDevice()->present_parameters().device_window, plat::GetNativeWindowHandle(window));
    constexpr plat::Rect kMonitor{0, 0, 1280, 1024};
    EXPECT_EQ(d3d.GetMonitorRect(), (plat::GfxRect{0, 0, 1280, 1024}));
    ASSERT_TRUE(app.GetTexture(10)->LoadImageFile(&d3d, "tex.bmp", nullptr, 0, false));
    const std::vector<uint32_t> texture =
        testing_support::ReadPixels(app.GetTexture(10)->GetTiles()[0].colour->Level(0));
    h.Step(2);
    testing_support::XClient x(display().name());
    ASSERT_TRUE(x.connected());
    const unsigned long shown = x.FindWindow("Version: 1.0.0.0");
    ASSERT_NE(shown, 0u);
    const plat::Rect framed = WindowOnScreen(x, shown);
    EXPECT_EQ(framed.Width(), 800);
    EXPECT_EQ(framed.Height(), 600);
    const auto present_red = [&] {
      app.SetRenderSuspended(true);
      h.PumpMessages();
      return d3d.Clear(0x000000FF, nullptr, 0) && d3d.Present();
    };

    app.ToggleScreenMode();
    h.Step(2);
    ASSERT_TRUE(d3d.IsCreated());
    EXPECT_FALSE(d3d.IsWindowed());
    EXPECT_EQ(app.Scenario().settings.screen_mode, 1);
    EXPECT_EQ(WindowOnScreen(x, shown), kMonitor) << "the window does not cover the monitor";
    ASSERT_TRUE(present_red());
    // 800 x 600 fitted into 1280 x 1024: 1280 x 960, bars of 32 above and below.
    EXPECT_EQ(ColourOnScreen(x, 1280, 1024, 0xFFFF0000u), (plat::Rect{0, 32, 1280, 992}))
        << "the picture does not fill the screen";
    plat::Rect rect;
    ASSERT_TRUE(plat::GetClientRect(window, &rect));
    EXPECT_EQ(rect, (plat::Rect{0, 0, 1280, 1024})) << "the window module does not know the window's size";

    app.ToggleScreenMode();
    h.Step(2);
    ASSERT_TRUE(d3d.IsCreated());
    EXPECT_TRUE(d3d.IsWindowed());
    EXPECT_EQ(app.Scenario().settings.screen_mode, 0);
    const plat::Rect back = WindowOnScreen(x, shown);
    EXPECT_EQ(back.Width(), 800);
    EXPECT_EQ(back.Height(), 600);
    ASSERT_TRUE(plat::GetClientRect(window, &rect));
    EXPECT_EQ(rect, (plat::Rect{0, 0, 800, 600}));
    EXPECT_EQ(testing_support::ReadPixels(app.GetTexture(10)->GetTiles()[0].colour->Level(0)), texture);

    // The new device presents into the window where the window module says it is.
    ASSERT_TRUE(present_red());
    EXPECT_EQ(ColourOnScreen(x, 1280, 1024, 0xFFFF0000u), back) << "the picture is not the window's";
    const plat::GfxRect square{700, 500, 800, 600};
    ASSERT_TRUE(d3d.Clear(0x0000FF00, &square, 1));
    ASSERT_TRUE(d3d.Present());
    EXPECT_EQ(ClientPixel(display(), window, 10, 10, 0xFFFF0000u), 0xFFFF0000u);
    EXPECT_EQ(ClientPixel(display(), window, 750, 550, 0xFF00FF00u), 0xFF00FF00u);
    EXPECT_TRUE(h.Boxes().empty());

    app.GetMainWnd().DestroyWindow();
    h.PumpMessages();
    EXPECT_FALSE(d3d.IsCreated());
    EXPECT_EQ(app.Exit(), 0);
  }
};

// A bare X server (a kiosk, a session without a window manager): nothing carries a full-screen
// request out, and the window covers the monitor itself.
TEST_F(RealScreenMode, WithoutAWindowManagerFullScreenCoversTheMonitorAndF1Again) {
  testing_support::XClient x(display().name());
  ASSERT_FALSE(x.WindowManagerRunning());
  FullScreenAndBack();
}

// A small window manager that carries full-screen requests out (and frames windows).
TEST_F(RealScreenMode, UnderAWindowManagerFullScreenCoversTheMonitorAndF1Again) {
  if (!testing_support::WindowManager::Available()) GTEST_SKIP() << "evilwm is not installed";
  testing_support::WindowManager wm;
  ASSERT_TRUE(wm.Start(display().name())) << "evilwm did not start";
  FullScreenAndBack();
}

}  // namespace
