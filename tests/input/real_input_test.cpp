// Keys, buttons and motion from a real X server reach the input word through the display events
// the window layer gathers; a warp of the pointer moves the cursor without counting as movement;
// the cursor follows absolute and relative pointer moves alike.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/app/input_action.h"
#include "engine/app/morvane.h"
#include "platform/input/input.h"
#include "platform/system/headless.h"
#include "tests/support/frame_harness.h"
#include "tests/support/virtual_display.h"

using testing_support::FrameHarness;
using testing_support::VirtualDisplay;

namespace {

// Steps frames until the word has all of `bits` (or a second has passed); the word of all frames.
uint32_t StepUntil(FrameHarness& h, uint32_t bits) {
  uint32_t seen = 0;
  for (int i = 0; i < 100 && (seen & bits) != bits; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    h.Step();
    seen |= h.App().Input().current;
  }
  return seen;
}

}  // namespace

TEST(RealInput, KeysButtonsMotionAndWarpFromTheXServer) {
  if (!VirtualDisplay::Available() || !VirtualDisplay::HaveXdotool()) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/deps.sh installs them)";
  }
  FrameHarness h;
  VirtualDisplay display(h.Root());
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  ::setenv("DISPLAY", display.name().c_str(), 1);
  plat::SetHeadless(false);
  ASSERT_TRUE(h.Start());

  // Without a window manager the window gets the keyboard focus only when asked for it.
  const std::string window = "$(xdotool search --name 'Version: 1.0.0.0' | head -n 1)";
  ASSERT_TRUE(display.Run("sh -c \"xdotool windowfocus --sync " + window + "\""));
  ASSERT_TRUE(display.Run("sh -c \"xdotool mousemove --sync --window " + window + " 100 100\""));
  h.Step(3);

  ASSERT_TRUE(display.Run("xdotool key Return"));
  EXPECT_EQ(StepUntil(h, INPUT_OK | INPUT_MESPG) & (INPUT_OK | INPUT_MESPG), INPUT_OK | INPUT_MESPG);
  ASSERT_TRUE(display.Run("xdotool key Control_R"));
  EXPECT_TRUE(StepUntil(h, INPUT_SKIP) & INPUT_SKIP);
  ASSERT_TRUE(display.Run("xdotool click 1"));
  EXPECT_TRUE(StepUntil(h, INPUT_MOUSE0) & INPUT_MOUSE0);
  ASSERT_TRUE(display.Run("xdotool mousemove_relative --sync 20 0"));
  EXPECT_TRUE(StepUntil(h, INPUT_MOVE_RIGHT) & INPUT_MOVE_RIGHT);
  EXPECT_EQ(h.App().Input().mouse.GetCursorPoint(), (plat::Point{120, 100}));

  h.Step(3);
  plat::WarpInputCursor(h.Window(), 300, 200);
  uint32_t after_warp = 0;
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    h.Step();
    after_warp |= h.App().Input().current;
  }
  EXPECT_EQ(after_warp & (INPUT_MOVE_RIGHT | INPUT_MOVE_LEFT | INPUT_MOVE_UP | INPUT_MOVE_DOWN), 0u);
  EXPECT_EQ(h.App().Input().mouse.GetCursorPoint(), (plat::Point{300, 200}));

  // A pointer that reports absolute positions (tablet, virtual machine): the cursor follows it,
  // also back onto the point of an earlier relative move, and a relative move after it counts from there.
  struct Move {
    std::string command;
    plat::Point expected;
  };
  const Move moves[] = {
      {"mousemove --sync --window " + window + " 250 150", {250, 150}},
      {"mousemove --sync --window " + window + " 120 100", {120, 100}},
      {"mousemove --sync --window " + window + " 500 400", {500, 400}},
      {"mousemove_relative --sync -- -30 10", {470, 410}},
      {"mousemove --sync --window " + window + " 470 410", {470, 410}},
      {"mousemove --sync --window " + window + " 640 90", {640, 90}},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.command);
    ASSERT_TRUE(display.Run("sh -c \"xdotool " + move.command + "\""));
    for (int i = 0; i < 100 && h.App().Input().mouse.GetCursorPoint() != move.expected; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      h.Step();
    }
    EXPECT_EQ(h.App().Input().mouse.GetCursorPoint(), move.expected);
  }

  h.App().GetMainWnd().DestroyWindow();
  h.PumpMessages();
  EXPECT_EQ(h.App().Exit(), 0);
  plat::SetHeadless(true);
}
