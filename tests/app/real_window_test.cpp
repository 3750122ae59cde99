// The real window under an X server of its own (Xvfb on a free display number): it opens at
// 800x600 with its title, runs frames, and closes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/app/morvane.h"
#include "platform/system/headless.h"
#include "tests/support/frame_harness.h"
#include "tests/support/real_display_game.h"
#include "tests/support/x_client.h"

using testing_support::FrameHarness;
using testing_support::VirtualDisplay;

class RealWindow : public testing_support::RealDisplayGame {};

TEST_F(RealWindow, OpensRunsFramesAndCloses) {
  FrameHarness& h = h_;
  const VirtualDisplay& display = this->display();

  ASSERT_TRUE(h.Start());
  const plat::WindowHandle window = h.Window();
  ASSERT_NE(window, 0u);
  EXPECT_NE(plat::GetNativeWindowHandle(window), nullptr);
  plat::Rect client;
  ASSERT_TRUE(plat::GetClientRect(window, &client));
  EXPECT_EQ(client, (plat::Rect{0, 0, 800, 600}));
  h.Step(10);
  EXPECT_EQ(h.App().GetFrameCount(), 10u);
  EXPECT_EQ(h.Stage(), GAMESTAGE_LOGO);

  // The X server knows the window by its title.
  testing_support::XClient x(display.name());
  ASSERT_TRUE(x.connected());
  EXPECT_NE(x.FindWindow("Version: 1.0.0.0"), 0u);

  h.App().GetMainWnd().DestroyWindow();
  h.PumpMessages();
  EXPECT_FALSE(plat::IsWindow(window));
  EXPECT_TRUE(h.App().IsQuitting());
  EXPECT_EQ(h.App().Exit(), 0);
}
