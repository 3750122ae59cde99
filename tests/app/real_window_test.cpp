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

using testing_support::FrameHarness;

namespace {

// An X server that lives as long as the object; stopped by its own process id.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& work) {
    for (int n = 90; n < 190; ++n) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
          std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
        continue;
      }
      const std::string pid_file = work + "/xvfb.pid";
      const std::string command = "Xvfb :" + std::to_string(n) +
                                  " -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & echo $! > '" + pid_file +
                                  "'";
      if (std::system(command.c_str()) != 0) return;
      std::ifstream(pid_file) >> pid_;
      for (int i = 0; i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) display_ = ":" + std::to_string(n);
      return;
    }
  }
  ~VirtualDisplay() {
    if (pid_ > 0) std::system(("kill " + std::to_string(pid_) + " 2>/dev/null").c_str());
  }
  const std::string& name() const { return display_; }

 private:
  long pid_ = 0;
  std::string display_;
};

bool HaveXvfb() {
  return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

}  // namespace

TEST(RealWindow, OpensRunsFramesAndCloses) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
  FrameHarness h;
  VirtualDisplay display(h.Root());
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  ::setenv("DISPLAY", display.name().c_str(), 1);
  plat::SetHeadless(false);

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
  const std::string find = "DISPLAY=" + display.name() + " xdotool search --name 'Version: 1.0.0.0' >/dev/null 2>&1";
  if (std::system("command -v xdotool >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(find.c_str()), 0);
  }

  h.App().GetMainWnd().DestroyWindow();
  h.PumpMessages();
  EXPECT_FALSE(plat::IsWindow(window));
  EXPECT_TRUE(h.App().IsQuitting());
  EXPECT_EQ(h.App().Exit(), 0);
  plat::SetHeadless(true);
}
