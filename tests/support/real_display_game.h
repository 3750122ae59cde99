// The game on a real window: a fixture that starts an X server of its own (Xvfb), points the
// window system at it and leaves headless mode for the test's duration. Tests are skipped where
// Xvfb is not installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/system/headless.h"
#include "tests/support/frame_harness.h"
#include "tests/support/virtual_display.h"
#include "tests/support/x_display.h"

namespace testing_support {

// The window's client area of w x h as the X server shows it (0xFFRRGGBB), empty when the screen
// cannot be read.
inline std::vector<uint32_t> CaptureClientArea(const VirtualDisplay& display, plat::WindowHandle window, int32_t w,
                                               int32_t h) {
  plat::Point origin{0, 0};
  plat::ClientToScreen(window, &origin);
  int32_t sw = 0, sh = 0;
  std::vector<uint32_t> all;
  if (!CaptureScreen(display.name(), &sw, &sh, &all)) return {};
  std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t sx = origin.x + x, sy = origin.y + y;
      if (sx >= 0 && sx < sw && sy >= 0 && sy < sh) out[static_cast<size_t>(y) * w + x] = all[static_cast<size_t>(sy) * sw + sx];
    }
  }
  return out;
}

class RealDisplayGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    display_ = std::make_unique<VirtualDisplay>(h_.Root());
    ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", display_->name().c_str(), 1);
    plat::SetHeadless(false);
  }
  void TearDown() override { plat::SetHeadless(true); }

  const VirtualDisplay& display() const { return *display_; }

  FrameHarness h_;
  std::unique_ptr<VirtualDisplay> display_;
};

}  // namespace testing_support
