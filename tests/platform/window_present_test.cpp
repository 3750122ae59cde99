// Presenting into a real window: an X server of the test's own, an SDL window on it, and the
// screen read back after the device presents, windowed and letterboxed over the whole monitor.
#include <gtest/gtest.h>

#include "media/graphics/d3d9.h"
#include "platform/system/headless.h"
#include "tests/support/x_display.h"

namespace {

class WindowPresentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_.Start(1280, 768));
    plat::SetHeadless(false);
    window_ = testing_support::CreateTestWindow(0, 0, 800, 600);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    d3d_.Release();
    if (window_ != nullptr) testing_support::DestroyTestWindow(window_);
  }
  // Draws the test picture: red left half, blue right half, a green square at (100, 100)-(150, 150).
  void DrawPicture() {
    ASSERT_TRUE(d3d_.Clear(0x000000FF, nullptr, 0));
    const plat::GfxRect right{400, 0, 800, 600};
    ASSERT_TRUE(d3d_.Clear(0x00FF0000, &right, 1));
    const plat::GfxRect square{100, 100, 150, 150};
    ASSERT_TRUE(d3d_.Clear(0x0000FF00, &square, 1));
  }
  uint32_t ScreenPixel(int32_t x, int32_t y) const { return screen_[static_cast<size_t>(y) * screen_w_ + x]; }
  void Capture() { ASSERT_TRUE(testing_support::CaptureScreen(server_.display(), &screen_w_, &screen_h_, &screen_)); }

  testing_support::XvfbServer server_;
  void* window_ = nullptr;
  CD3D9 d3d_;
  int32_t screen_w_ = 0, screen_h_ = 0;
  std::vector<uint32_t> screen_;
};

TEST_F(WindowPresentTest, PresentsWindowedAndLetterboxedIntoTheWindow) {
  d3d_.SetWindow(window_);
  ASSERT_EQ(d3d_.SetDisplayMode(800, 600, plat::kFmtX8R8G8B8), 0);
  ASSERT_EQ(d3d_.EnumAdapters(), 1);
  ASSERT_TRUE(d3d_.CreateDevice(0, true, 1));
  EXPECT_EQ(d3d_.GetMonitorRect(), (plat::GfxRect{0, 0, 1280, 768}));
  testing_support::WaitForWindowSize(window_, 800, 600, 1000);
  DrawPicture();
  ASSERT_TRUE(d3d_.Present());
  Capture();
  ASSERT_EQ(screen_w_, 1280);
  // The window is centred on the monitor and shows the picture pixel for pixel.
  int32_t wx = 0, wy = 0;
  testing_support::GetTestWindowPosition(window_, &wx, &wy);
  EXPECT_EQ(wx, 240);
  EXPECT_EQ(wy, 84);
  EXPECT_EQ(ScreenPixel(wx + 10, wy + 10), 0xFFFF0000u);
  EXPECT_EQ(ScreenPixel(wx + 700, wy + 590), 0xFF0000FFu);
  EXPECT_EQ(ScreenPixel(wx + 100, wy + 100), 0xFF00FF00u);
  EXPECT_EQ(ScreenPixel(wx + 149, wy + 149), 0xFF00FF00u);
  EXPECT_EQ(ScreenPixel(wx + 150, wy + 150), 0xFFFF0000u);
  EXPECT_EQ(ScreenPixel(wx + 399, wy + 300), 0xFFFF0000u);
  EXPECT_EQ(ScreenPixel(wx + 400, wy + 300), 0xFF0000FFu);

  // Monitor-sized window: the 800x600 picture scaled into the letterbox (128, 0)-(1152, 768).
  d3d_.Release();
  d3d_.SetWindowOptions(kWindowOptionMonitorSized);
  ASSERT_TRUE(d3d_.CreateDevice(0, true, 1));
  EXPECT_EQ(d3d_.GetLetterboxRect(), (plat::GfxRect{128, 0, 1152, 768}));
  testing_support::WaitForWindowSize(window_, 1280, 768, 2000);
  DrawPicture();
  ASSERT_TRUE(d3d_.Present());
  Capture();
  testing_support::GetTestWindowPosition(window_, &wx, &wy);
  EXPECT_EQ(wx, 0);
  EXPECT_EQ(wy, 0);
  EXPECT_EQ(ScreenPixel(140, 10), 0xFFFF0000u);
  EXPECT_EQ(ScreenPixel(1140, 760), 0xFF0000FFu);
  EXPECT_EQ(ScreenPixel(288, 160), 0xFF00FF00u);  // game (100..150) lands on (256..320, 128..192)
  const uint32_t bar = ScreenPixel(60, 400);
  EXPECT_NE(bar, 0xFFFF0000u);  // left of the letterbox the picture is not drawn
  EXPECT_NE(bar, 0xFF0000FFu);
  // Game coordinates of a point on the screen go through the letterbox.
  EXPECT_EQ(d3d_.ClientToGame(288, 160), (plat::GfxPoint{125, 125}));
}

}  // namespace
