// Painting the uncovered window on a real display: the letterbox bars of a monitor-sized window
// are black again and the last frame is back in the picture, with nothing drawn in between.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/app/morvane.h"
#include "platform/gfx/presenter.h"
#include "tests/support/frame_harness.h"
#include "tests/support/real_display_game.h"

namespace {

using testing_support::VirtualDisplay;

// The screen as the display shows it, once `ready` holds for it (or after a second).
template <typename Ready>
std::vector<uint32_t> Screen(const VirtualDisplay& display, int32_t* w, Ready ready) {
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 20; ++i) {
    int32_t h = 0;
    if (testing_support::CaptureScreen(display.name(), w, &h, &pixels) && ready(pixels, *w)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return pixels;
}

// Fills the whole client area white, as another window would have left it.
void CoverWindow(plat::WindowHandle window) {
  uint32_t white = 0xFFFFFFFF;
  const plat::PixelView pixel{reinterpret_cast<uint8_t*>(&white), 4, 1, 1, plat::kFmtX8R8G8B8};
  plat::Rect client;
  plat::GetClientRect(window, &client);
  const plat::GfxRect whole{0, 0, client.right, client.bottom};
  plat::PresentToWindow(plat::GetNativeWindowHandle(window), pixel, plat::GfxRect{0, 0, 1, 1}, &whole, false);
}

class RealPaint : public testing_support::RealDisplayGame {};

TEST_F(RealPaint, APaintBlackensTheLetterboxBarsAndPresentsTheLastFrame) {
  ASSERT_TRUE(h_.Start());
  CMorvane& app = h_.App();
  CD3D9& d3d = app.Graphics().d3d;
  const plat::WindowHandle window = h_.Window();
  // A monitor-sized window on the 1280 x 1024 screen: the 4:3 picture fills 1280 x 960 between
  // two bars of 32 lines.
  ASSERT_TRUE(app.ChangeScreenMode(true, true, -1, true));
  ASSERT_TRUE(d3d.IsLetterboxed());
  ASSERT_EQ(d3d.GetLetterboxRect(), (plat::GfxRect{0, 32, 1280, 992}));
  app.SetRenderSuspended(true);
  ASSERT_TRUE(d3d.Clear(0x000000FF, nullptr, 0));  // red
  ASSERT_TRUE(d3d.Present());

  // Where the display put the window: the top-left corner of the white cover.
  CoverWindow(window);
  int32_t w = 0;
  const auto first_white = [](const std::vector<uint32_t>& px) {
    for (size_t i = 0; i < px.size(); ++i)
      if (px[i] == 0xFFFFFFFFu) return static_cast<int64_t>(i);
    return int64_t{-1};
  };
  const std::vector<uint32_t> covered =
      Screen(display(), &w, [&](const std::vector<uint32_t>& px, int32_t) { return first_white(px) >= 0; });
  const int64_t corner = first_white(covered);
  ASSERT_GE(corner, 0);
  const int32_t ox = static_cast<int32_t>(corner % w), oy = static_cast<int32_t>(corner / w);
  ASSERT_LT(ox + 100, w);

  plat::SendMessage(window, plat::kMsgPaint, 0, 0);
  const auto at = [&](const std::vector<uint32_t>& px, int32_t x, int32_t y) {
    return px[static_cast<size_t>(oy + y) * w + ox + x];
  };
  const std::vector<uint32_t> painted = Screen(display(), &w, [&](const std::vector<uint32_t>& px, int32_t) {
    return at(px, 10, 10) == 0xFF000000u && at(px, 10, 40) == 0xFFFF0000u;
  });
  EXPECT_EQ(at(painted, 10, 10), 0xFF000000u);  // the top bar
  EXPECT_EQ(at(painted, 90, 31), 0xFF000000u);
  EXPECT_EQ(at(painted, 10, 32), 0xFFFF0000u);  // the picture
  EXPECT_EQ(at(painted, 90, 40), 0xFFFF0000u);
  EXPECT_TRUE(h_.Boxes().empty());

  app.GetMainWnd().DestroyWindow();
  h_.PumpMessages();
  EXPECT_EQ(app.Exit(), 0);
}

}  // namespace
