// The click that brings the game's window to the front, on a real display under a window manager:
// it reaches the game as a click. A click-to-focus manager gives the window the focus and hands
// it the press at once, before the game has taken its devices back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/input/input.h"
#include "platform/system/headless.h"
#include "platform/window/window.h"
#include "tests/support/shown_window.h"
#include "tests/support/x_client.h"
#include "tests/support/x_display.h"

namespace {

std::string g_display;
// Given up when the window goes inactive and taken again when it is active, as the game does.
std::unique_ptr<plat::InputDevice> g_mouse;

intptr_t GameProc(plat::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == plat::kMsgActivate) {
    if ((wparam & 0xFFFFu) == plat::kActivateInactive) {
      g_mouse->Unacquire();
    } else {
      g_mouse->Acquire();
    }
  }
  return plat::DefWindowProc(window, message, wparam, lparam);
}

void RunClickToFront() {
  ::setenv("DISPLAY", g_display.c_str(), 1);
  plat::SetHeadless(false);
  std::unique_ptr<plat::InputSystem> input;
  ASSERT_EQ(plat::CreateInputSystem(&input), plat::kInputOk);
  ASSERT_EQ(input->CreateDevice(plat::InputDeviceKind::kSystemMouse, &g_mouse), plat::kInputOk);
  testing_support::XClient x(g_display);
  const testing_support::ShownWindow game =
      testing_support::ShowWindowOnDisplay(x, "test.Game", &GameProc, "Game", {20, 20, 620, 470});
  ASSERT_NE(game.x_window, 0u);
  g_mouse->SetDataFormat(plat::kMouseStateSize);
  g_mouse->SetCooperativeLevel(game.handle, plat::kInputNonExclusive | plat::kInputForeground);
  g_mouse->Acquire();
  int32_t wx = 0, wy = 0, w = 0, h = 0;
  ASSERT_TRUE(x.Geometry(game.x_window, &wx, &wy, &w, &h));
  const std::string point = std::to_string(wx + 100) + " " + std::to_string(wy + 100);
  const std::string window = std::to_string(game.x_window);
  plat::MouseState mouse{};

  // A click on the desktop takes the focus away; the pointer then rests over the window.
  ASSERT_TRUE(testing_support::Xdotool(g_display, "mousemove " + point));
  ASSERT_TRUE(testing_support::Xdotool(g_display, "windowfocus $(xdotool search --maxdepth 0 --name '')"));
  testing_support::PumpWindowMessages(300);
  ASSERT_NE(plat::GetActiveWindow(), game.handle) << "the window kept the focus";
  g_mouse->GetDeviceState(plat::kMouseStateSize, &mouse);

  // Then one click on the window, pressed as it takes the focus and let go at once.
  ASSERT_TRUE(testing_support::Xdotool(g_display, "windowfocus " + window + " click 1"));
  testing_support::PumpWindowMessages(300);
  EXPECT_EQ(plat::GetActiveWindow(), game.handle) << "the window did not come to the front";
  ASSERT_EQ(g_mouse->GetDeviceState(plat::kMouseStateSize, &mouse), plat::kInputOk) << "the mouse is not back";
  EXPECT_NE(mouse.buttons[0] & 0x80, 0) << "the click that brought the window to the front was lost";

  // A click while the window is in front still counts once.
  ASSERT_TRUE(testing_support::Xdotool(g_display, "click 1"));
  testing_support::PumpWindowMessages(200);
  ASSERT_EQ(g_mouse->GetDeviceState(plat::kMouseStateSize, &mouse), plat::kInputOk);
  EXPECT_NE(mouse.buttons[0] & 0x80, 0);
  ASSERT_EQ(g_mouse->GetDeviceState(plat::kMouseStateSize, &mouse), plat::kInputOk);
  EXPECT_EQ(mouse.buttons[0] & 0x80, 0) << "a click read twice";
  g_mouse.reset();
  plat::DestroyWindow(game.handle);
}

TEST(RealFocusClick, TheClickThatBringsTheWindowToTheFrontReachesTheGame) {
  if (!testing_support::XvfbServer::Installed() || !testing_support::HaveXdotool()) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  if (!testing_support::WindowManager::Available()) GTEST_SKIP() << "evilwm is not installed";
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.Start(1024, 768));
  g_display = server.display();
  testing_support::WindowManager wm;
  ASSERT_TRUE(wm.Start(g_display)) << "evilwm did not start";
  EXPECT_TRUE(testing_support::RunInChildProcess(RunClickToFront)) << "the click scenario failed (see above)";
}

}  // namespace
