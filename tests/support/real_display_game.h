// The game on a real window: a fixture that starts an X server of its own (Xvfb), points the
// window system at it and leaves headless mode for the test's duration. Tests are skipped where
// Xvfb is not installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/system/headless.h"
#include "tests/support/frame_harness.h"
#include "tests/support/virtual_display.h"
#include "tests/support/x_display.h"

namespace testing_support {

// The game window's 800 x 600 client area as the screen shows it (0xFFRRGGBB); empty when the
// screen cannot be read.
std::vector<uint32_t> ClientScreen(const VirtualDisplay& display, plat::WindowHandle window);
// The client area once two reads in a row agree (the display has caught up with the last present).
std::vector<uint32_t> SettledClientScreen(FrameHarness& h, const VirtualDisplay& display);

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
