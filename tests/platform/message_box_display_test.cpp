// The message box on a real display (an X server of its own): Japanese text legible, drawn by the
// project's own font layer, Enter answering OK and Escape Cancel, and the window under it taking
// keys and clicks again once it is answered.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/input/input.h"
#include "platform/system/headless.h"
#include "platform/system/message_box.h"
#include "tests/support/frame_harness.h"
#include "tests/support/screen_text.h"
#include "tests/support/shown_window.h"
#include "tests/support/x_client.h"
#include "tests/support/x_display.h"

namespace {

std::string g_display;
constexpr char kCaption[] = "\xE7\xA2\xBA\xE8\xAA\x8D\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88";  // "確認テスト"
// Where the box draws its first line: its margin, in the client area.
constexpr int kMargin = 16;

// Pixels of the first line that differ from the same text drawn by the font layer, black on
// white, at the box's margin; -1 when nothing could be compared.
int FirstLineMismatches(unsigned long box, testing_support::XClient& x, const std::string& line) {
  int32_t bx = 0, by = 0, bw = 0, bh = 0;
  if (!x.Geometry(box, &bx, &by, &bw, &bh)) return -1;
  int32_t w = 0, h = 0;
  std::vector<uint32_t> screen;
  if (!testing_support::CaptureScreen(g_display, &w, &h, &screen)) return -1;
  return testing_support::ScreenTextMismatches(screen, w, h, bx + kMargin, by + kMargin, line);
}

// Shows a box and, from another thread, reads it back and presses `key`; answers the box's answer.
int ShowAndAnswer(const std::string& text, const char* key, int* mismatches) {
  std::thread helper([&] {
    testing_support::XClient x(g_display);
    unsigned long box = 0;
    for (int i = 0; i < 500 && box == 0; ++i) {
      box = x.FindWindow(kCaption);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (box == 0) {
      ADD_FAILURE() << "no box on the screen";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // drawn and mapped
    *mismatches = FirstLineMismatches(box, x, text.substr(0, text.find('\n')));
    x.PressKey(box, key);
  });
  const int answer =
      plat::ShowMessageBox(text.c_str(), testing_support::Sjis(kCaption).c_str(), plat::MessageBoxType::kOkCancel);
  helper.join();
  return answer;
}

void RunBoxScenario() {
  ::setenv("DISPLAY", g_display.c_str(), 1);
  plat::SetHeadless(false);
  const std::string text = testing_support::Sjis("セーブデータが開けませんでした\n二行目の説明");
  int mismatches = -1;
  EXPECT_EQ(ShowAndAnswer(text, "Return", &mismatches), plat::kAnswerOk);
  EXPECT_EQ(mismatches, 0) << "the first line differs from the font layer's glyphs";
  EXPECT_EQ(ShowAndAnswer(text, "Escape", &mismatches), plat::kAnswerCancel);
}

TEST(MessageBoxDisplay, JapaneseTextIsLegibleAndEnterAndEscapeAnswer) {
  if (!testing_support::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.Start(1024, 768));
  g_display = server.display();
  EXPECT_TRUE(testing_support::RunInChildProcess(RunBoxScenario)) << "the box scenario failed (see above)";
}

// The window under the box, with a mouse and a keyboard that follow its activation as the game's
// devices do: given up when it goes inactive, taken again when it is active.
std::unique_ptr<plat::InputDevice> g_mouse;
std::unique_ptr<plat::InputDevice> g_keyboard;

intptr_t GameProc(plat::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == plat::kMsgActivate && (wparam & 0xFFFFu) != plat::kActivateInactive) {
    g_mouse->Acquire();
    g_keyboard->Acquire();
  }
  return plat::DefWindowProc(window, message, wparam, lparam);
}

// A point of a window's client area, in screen coordinates, for xdotool.
std::string ScreenPoint(testing_support::XClient& x, unsigned long window, int32_t cx, int32_t cy) {
  int32_t wx = 0, wy = 0, w = 0, h = 0;
  x.Geometry(window, &wx, &wy, &w, &h);
  return std::to_string(wx + (cx < 0 ? w + cx : cx)) + " " + std::to_string(wy + (cy < 0 ? h + cy : cy));
}

void RunFocusScenario() {
  ::setenv("DISPLAY", g_display.c_str(), 1);
  plat::SetHeadless(false);
  std::unique_ptr<plat::InputSystem> input;
  ASSERT_EQ(plat::CreateInputSystem(&input), plat::kInputOk);
  ASSERT_EQ(input->CreateDevice(plat::InputDeviceKind::kSystemMouse, &g_mouse), plat::kInputOk);
  ASSERT_EQ(input->CreateDevice(plat::InputDeviceKind::kSystemKeyboard, &g_keyboard), plat::kInputOk);
  testing_support::XClient x(g_display);
  const testing_support::ShownWindow game =
      testing_support::ShowWindowOnDisplay(x, "test.Game", &GameProc, "Game", {20, 20, 620, 470});
  ASSERT_NE(game.x_window, 0u);
  for (auto* device : {g_mouse.get(), g_keyboard.get()}) {
    device->SetDataFormat(device == g_mouse.get() ? plat::kMouseStateSize : plat::kKeyboardStateSize);
    device->SetCooperativeLevel(game.handle, plat::kInputNonExclusive | plat::kInputForeground);
    ASSERT_EQ(device->Acquire(), plat::kInputOk);
  }
  testing_support::PumpWindowMessages(300);

  // A person clicks the box's OK button.
  std::thread person([&] {
    testing_support::XClient px(g_display);
    unsigned long box = 0;
    for (int i = 0; i < 250 && box == 0; ++i) {
      box = px.FindWindow(kCaption);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (box == 0) {
      ADD_FAILURE() << "no box on the screen";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(
        testing_support::Xdotool(g_display, "mousemove " + ScreenPoint(px, box, -16 - 44, -16 - 13) + " click 1"));
    // A box the click did not answer would hold the scenario for ever.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    if (px.FindWindow(kCaption) != 0) px.PressKey(px.FindWindow(kCaption), "Return");
  });
  EXPECT_EQ(plat::ShowMessageBox(testing_support::Sjis("スクリプトが見つかりません").c_str(),
                                 testing_support::Sjis(kCaption).c_str(), plat::MessageBoxType::kOk),
            plat::kAnswerOk);
  person.join();
  testing_support::PumpWindowMessages(500);

  // Then a click on the game and Escape: both reach its devices.
  EXPECT_TRUE(testing_support::Xdotool(g_display,
                                       "mousemove " + ScreenPoint(x, game.x_window, 100, 100) + " click 1 key Escape"));
  testing_support::PumpWindowMessages(300);
  EXPECT_EQ(plat::GetActiveWindow(), game.handle) << "the game window is not active again";
  plat::MouseState mouse{};
  ASSERT_EQ(g_mouse->GetDeviceState(plat::kMouseStateSize, &mouse), plat::kInputOk) << "the mouse is not back";
  EXPECT_NE(mouse.buttons[0] & 0x80, 0) << "the click did not reach the game";
  uint8_t keys[plat::kKeyboardStateSize] = {};
  ASSERT_EQ(g_keyboard->GetDeviceState(plat::kKeyboardStateSize, keys), plat::kInputOk) << "the keyboard is not back";
  EXPECT_NE(keys[0x01] & 0x80, 0) << "Escape did not reach the game";
  g_mouse.reset();
  g_keyboard.reset();
  plat::DestroyWindow(game.handle);
}

// On an X server without a window manager nothing gives the keyboard back once the box is gone:
// the box does it itself.
TEST(MessageBoxDisplay, TheWindowUnderTheBoxTakesClicksAndKeysAgainAfterOk) {
  if (!testing_support::XvfbServer::Installed() || !testing_support::HaveXdotool()) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.Start(1024, 768));
  g_display = server.display();
  EXPECT_TRUE(testing_support::RunInChildProcess(RunFocusScenario)) << "the focus scenario failed (see above)";
}

}  // namespace
