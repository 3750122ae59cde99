// A dialog on a real display: its controls are painted as boxes, and clicks and keys press its
// buttons.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/system/headless.h"
#include "platform/window/dialog.h"
#include "tests/support/x_display.h"

namespace {

constexpr int kListId = 1001;
constexpr std::array kControls{
    plat::DialogControl{kListId, plat::DialogControlKind::kListBox, {8, 8, 248, 168}, ""},
    plat::DialogControl{plat::kIdOk, plat::DialogControlKind::kDefaultButton, {40, 176, 120, 200}, "OK"},
    plat::DialogControl{plat::kIdCancel, plat::DialogControlKind::kButton, {136, 176, 216, 200}, "Cancel"},
};
constexpr plat::DialogTemplate kTemplate{"Pick a scene", 256, 208, kControls};

std::string g_display;
std::vector<int> g_commands;

intptr_t RecordCommands(plat::WindowHandle, uint32_t message, uintptr_t wparam, intptr_t) {
  if (message != plat::kMsgCommand) return 0;
  g_commands.push_back(static_cast<int>(wparam & 0xFFFFu));
  return 1;
}

// Dispatches what arrives for a while.
void Pump(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    plat::WindowMessage m;
    while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void RunDialogScenario() {
  plat::SetHeadless(false);
  const plat::WindowHandle dialog = plat::CreateDialogWindow(&kTemplate, 0, &RecordCommands, 0);
  ASSERT_NE(dialog, 0u);
  void* native = plat::GetNativeWindowHandle(dialog);
  ASSERT_NE(native, nullptr);
  ASSERT_TRUE(plat::InvalidateWindow(dialog));
  Pump(500);

  int32_t w = 0, h = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(testing_support::CaptureScreen(g_display, &w, &h, &pixels));
  plat::Point origin{};
  ASSERT_TRUE(plat::ClientToScreen(dialog, &origin));
  auto at = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(origin.y + y) * w + origin.x + x]; };
  EXPECT_EQ(at(2, 2), 0xFFD4D0C8u);      // the dialog's face
  EXPECT_EQ(at(100, 80), 0xFFFFFFFFu);   // inside the list box
  EXPECT_EQ(at(8, 80), 0xFF404040u);     // its edge
  EXPECT_EQ(at(80, 188), 0xFFD4D0C8u);   // inside the OK button
  EXPECT_EQ(at(41, 188), 0xFF404040u);   // the default button's edge is two pixels wide
  EXPECT_EQ(at(137, 188), 0xFFD4D0C8u);  // Cancel's is one

  testing_support::PushTestClick(native, 170, 190);  // Cancel
  testing_support::PushTestClick(native, 100, 80);   // the list box is no button
  testing_support::PushTestKey(native, testing_support::TestKey::kReturn);
  testing_support::PushTestKey(native, testing_support::TestKey::kEscape);
  Pump(300);
  EXPECT_EQ(g_commands, (std::vector<int>{plat::kIdCancel, plat::kIdOk, plat::kIdCancel}));
  plat::DestroyWindow(dialog);
}

TEST(DialogDisplay, PaintsControlsAndPressesButtonsFromClicksAndKeys) {
  if (!testing_support::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.Start(1024, 768));
  g_display = server.display();
  EXPECT_TRUE(testing_support::RunInChildProcess(RunDialogScenario)) << "the dialog scenario failed (see above)";
}

}  // namespace
