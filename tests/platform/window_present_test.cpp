// Presenting into a real window: an X server of the test's own, an SDL window on it, and the
// screen read back after the device presents, windowed and letterboxed over the whole monitor.
#include <gtest/gtest.h>

#include "media/graphics/d3d9.h"
#include "platform/system/headless.h"
#include "tests/support/x_display.h"

namespace {

struct Screen {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

std::string g_display;

// Red left half, blue right half, a green square at (100, 100)-(150, 150).
void DrawPicture(CD3D9* d3d) {
  ASSERT_TRUE(d3d->Clear(0x000000FF, nullptr, 0));
  const plat::GfxRect right{400, 0, 800, 600};
  ASSERT_TRUE(d3d->Clear(0x00FF0000, &right, 1));
  const plat::GfxRect square{100, 100, 150, 150};
  ASSERT_TRUE(d3d->Clear(0x0000FF00, &square, 1));
}

void PresentScenario(CD3D9* d3d, void* window) {
  Screen screen;
  d3d->SetWindow(window);
  ASSERT_EQ(d3d->SetDisplayMode(800, 600, plat::kFmtX8R8G8B8), 0);
  ASSERT_EQ(d3d->EnumAdapters(), 1);
  ASSERT_TRUE(d3d->CreateDevice(0, true, 1));
  EXPECT_EQ(d3d->GetMonitorRect(), (plat::GfxRect{0, 0, 1280, 768}));
  testing_support::WaitForWindowSize(window, 800, 600, 1000);
  DrawPicture(d3d);
  ASSERT_TRUE(d3d->Present());
  ASSERT_TRUE(testing_support::CaptureScreen(g_display, &screen.w, &screen.h, &screen.pixels));
  ASSERT_EQ(screen.w, 1280);
  // The window is centred on the monitor and shows the picture pixel for pixel.
  int32_t wx = 0, wy = 0;
  testing_support::GetTestWindowPosition(window, &wx, &wy);
  EXPECT_EQ(wx, 240);
  EXPECT_EQ(wy, 84);
  EXPECT_EQ(screen.At(wx + 10, wy + 10), 0xFFFF0000u);
  EXPECT_EQ(screen.At(wx + 700, wy + 590), 0xFF0000FFu);
  EXPECT_EQ(screen.At(wx + 100, wy + 100), 0xFF00FF00u);
  EXPECT_EQ(screen.At(wx + 149, wy + 149), 0xFF00FF00u);
  EXPECT_EQ(screen.At(wx + 150, wy + 150), 0xFFFF0000u);
  EXPECT_EQ(screen.At(wx + 399, wy + 300), 0xFFFF0000u);
  EXPECT_EQ(screen.At(wx + 400, wy + 300), 0xFF0000FFu);

  // Monitor-sized window: the 800x600 picture scaled into the letterbox (128, 0)-(1152, 768).
  d3d->Release();
  d3d->SetWindowOptions(kWindowOptionMonitorSized);
  ASSERT_TRUE(d3d->CreateDevice(0, true, 1));
  EXPECT_EQ(d3d->GetLetterboxRect(), (plat::GfxRect{128, 0, 1152, 768}));
  testing_support::WaitForWindowSize(window, 1280, 768, 2000);
  DrawPicture(d3d);
  ASSERT_TRUE(d3d->Present());
  ASSERT_TRUE(testing_support::CaptureScreen(g_display, &screen.w, &screen.h, &screen.pixels));
  testing_support::GetTestWindowPosition(window, &wx, &wy);
  EXPECT_EQ(wx, 0);
  EXPECT_EQ(wy, 0);
  EXPECT_EQ(screen.At(140, 10), 0xFFFF0000u);
  EXPECT_EQ(screen.At(1140, 760), 0xFF0000FFu);
  EXPECT_EQ(screen.At(288, 160), 0xFF00FF00u);  // game (100..150) lands on (256..320, 128..192)
  const uint32_t bar = screen.At(60, 400);
  EXPECT_NE(bar, 0xFFFF0000u);  // left of the letterbox the picture is not drawn
  EXPECT_NE(bar, 0xFF0000FFu);
  // Game coordinates of a point on the screen go through the letterbox.
  EXPECT_EQ(d3d->ClientToGame(288, 160), (plat::GfxPoint{125, 125}));
}

void RunWindowScenario() {
  plat::SetHeadless(false);
  void* window = testing_support::CreateTestWindow(0, 0, 800, 600);
  ASSERT_NE(window, nullptr);
  {
    CD3D9 d3d;
    PresentScenario(&d3d, window);
  }
  testing_support::DestroyTestWindow(window);
}

TEST(WindowPresent, PresentsWindowedAndLetterboxedIntoTheWindow) {
  if (!testing_support::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.Start(1280, 768));
  g_display = server.display();
  EXPECT_TRUE(testing_support::RunInChildProcess(RunWindowScenario)) << "the window scenario failed (see above)";
}

}  // namespace
