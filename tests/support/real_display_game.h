// The game on a real window: a fixture that starts an X server of its own (Xvfb), points the
// window system at it and leaves headless mode for the test's duration. Tests are skipped where
// Xvfb is not installed.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/system/headless.h"
#include "tests/support/frame_harness.h"
#include "tests/support/virtual_display.h"

namespace testing_support {

// The window's 800 x 600 client area as the screen shows it (0xFFRRGGBB); empty when the screen
// cannot be read.
inline std::vector<uint32_t> ClientArea(const VirtualDisplay& display, plat::WindowHandle window) {
  constexpr int32_t kW = 800, kH = 600;
  plat::Point origin{0, 0};
  plat::ClientToScreen(window, &origin);
  int32_t w = 0, h = 0;
  std::vector<uint32_t> all;
  if (!CaptureScreen(display.name(), &w, &h, &all)) return {};
  std::vector<uint32_t> out(kW * kH, 0);
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const int32_t sx = origin.x + x, sy = origin.y + y;
      if (sx >= 0 && sx < w && sy >= 0 && sy < h) out[y * kW + x] = all[static_cast<size_t>(sy) * w + sx];
    }
  }
  return out;
}

// The client area once two captures in a row agree (the display has caught up with the last present).
inline std::vector<uint32_t> SettledScreen(FrameHarness& h, const VirtualDisplay& display) {
  std::vector<uint32_t> last;
  for (int i = 0; i < 40; ++i) {
    std::vector<uint32_t> now = ClientArea(display, h.Window());
    if (!now.empty() && now == last) return now;
    last = std::move(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return last;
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
