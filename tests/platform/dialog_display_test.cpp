// A modal dialog on a real display (an X server of its own), used as a person uses it with real X
// key and pointer events: its list lines drawn by the project's own font layer, the selection
// and the focus shown, keys, clicks, a double-click and the wheel choosing a line, and the window
// under it taking no input meanwhile.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/headless.h"
#include "platform/window/control_paint.h"
#include "platform/window/dialog.h"
#include "tests/support/frame_harness.h"
#include "tests/support/screen_text.h"
#include "tests/support/shown_window.h"
#include "tests/support/x_client.h"
#include "tests/support/x_display.h"

namespace {

constexpr int kListId = 1001;
constexpr plat::Rect kList{8, 8, 248, 168};  // nine lines inside its frame
constexpr plat::Rect kOk{40, 176, 120, 200};
constexpr std::array kControls{
    plat::DialogControl{kListId, plat::DialogControlKind::kListBox, kList, ""},
    plat::DialogControl{plat::kIdOk, plat::DialogControlKind::kDefaultButton, kOk, "OK"},
    plat::DialogControl{plat::kIdCancel, plat::DialogControlKind::kButton, {136, 176, 216, 200}, "Cancel"},
};
constexpr plat::DialogTemplate kTemplate{"Pick a scene", 256, 208, kControls};
constexpr int kLines = 31;
constexpr int kFrame = 2;  // the list box's frame
constexpr int kInset = 2;  // between the frame and the texts
constexpr uint32_t kHighlight = 0xFF000000u | plat::kControlHighlight;

std::string g_display;
intptr_t g_chosen = -2;
int g_parent_input = 0;

// Line 1 is Japanese; the others read "line NN".
std::string LineText(int n) {
  if (n == 1) return testing_support::Sjis("第二幕　坂道");
  char text[16];
  std::snprintf(text, sizeof text, "line %02d", n);
  return text;
}

intptr_t PickProc(plat::WindowHandle dialog, uint32_t message, uintptr_t wparam, intptr_t) {
  const plat::WindowHandle list = plat::GetDialogItem(dialog, kListId);
  if (message == plat::kMsgInitDialog) {
    for (int n = 0; n < kLines; ++n) {
      const std::string text = LineText(n);
      plat::SendMessage(list, plat::kMsgLbAddString, 0, reinterpret_cast<intptr_t>(text.c_str()));
    }
    g_parent_input = 0;
    return 1;
  }
  if (message != plat::kMsgCommand) return 0;
  const int id = static_cast<int>(wparam & 0xFFFFu);
  if (id == plat::kIdOk) {
    g_chosen = plat::SendMessage(list, plat::kMsgLbGetCurSel, 0, 0);
    plat::EndDialogWindow(dialog, plat::kIdOk);
    return 1;
  }
  if (id == plat::kIdCancel) {
    plat::EndDialogWindow(dialog, plat::kIdCancel);
    return 1;
  }
  return 0;
}

// The window under the dialog counts what reaches it from the user.
intptr_t ParentProc(plat::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == plat::kMsgMouseMove || message == plat::kMsgClose) {
    ++g_parent_input;
    return 0;
  }
  return plat::DefWindowProc(window, message, wparam, lparam);
}

// The screen and where the dialog's client area is on it.
struct Screen {
  int32_t x = 0, y = 0;  // the client area's origin
  int32_t w = 0, h = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t cx, int32_t cy) const { return pixels[static_cast<size_t>(y + cy) * w + x + cx]; }
  // Mismatching glyph pixels of the list's text in its visible row `row`.
  int Row(int row, const std::string& text, uint32_t fg = 0x000000, uint32_t bg = 0xFFFFFF) const {
    return testing_support::ScreenTextMismatches(pixels, w, h, x + kList.left + kFrame + kInset,
                                                 y + kList.top + kFrame + row * plat::kListLineHeight, text, fg, bg);
  }
  bool RowSelected(int row) const {
    return At(kList.left + kFrame + 1, kList.top + kFrame + row * plat::kListLineHeight + 8) == kHighlight;
  }
};

class Person {
 public:
  explicit Person(unsigned long dialog) : dialog_(dialog) {}

  // Reads the screen until `ready` holds for it (two seconds at most).
  Screen Look(const std::function<bool(const Screen&)>& ready) {
    Screen s;
    for (int i = 0; i < 40; ++i) {
      int32_t cw = 0, ch = 0;
      x_.Geometry(dialog_, &s.x, &s.y, &cw, &ch);
      if (testing_support::CaptureScreen(g_display, &s.w, &s.h, &s.pixels) && ready(s)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return s;
  }
  void Do(const std::string& xdotool) { EXPECT_TRUE(testing_support::Xdotool(g_display, xdotool)) << xdotool; }
  // A point of the dialog's client area, in screen coordinates, for xdotool.
  std::string At(int32_t cx, int32_t cy) {
    int32_t x = 0, y = 0, w = 0, h = 0;
    x_.Geometry(dialog_, &x, &y, &w, &h);
    return std::to_string(x + cx) + " " + std::to_string(y + cy);
  }
  // Screen y of the middle of the list's visible row.
  static int32_t RowY(int row) { return kList.top + kFrame + row * plat::kListLineHeight + 8; }

 private:
  testing_support::XClient x_{g_display};
  unsigned long dialog_;
};

// A dialog still up a few seconds after what should have ended it is cancelled, so that the test
// fails instead of waiting for ever.
void CancelIfStillUp() {
  testing_support::XClient x(g_display);
  for (int i = 0; i < 150 && x.FindWindow("Pick a scene") != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (x.FindWindow("Pick a scene") != 0) testing_support::Xdotool(g_display, "key Escape");
}

unsigned long WaitForDialog() {
  testing_support::XClient x(g_display);
  for (int i = 0; i < 250; ++i) {
    if (unsigned long w = x.FindWindow("Pick a scene")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // mapped and drawn
      return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// The first dialog: keys, a click and the wheel; Space on the focused OK button ends it.
void DriveFirst(plat::WindowHandle, unsigned long parent) {
  const unsigned long dialog = WaitForDialog();
  if (dialog == 0) {
    ADD_FAILURE() << "no dialog on the screen";
    return;
  }
  Person p(dialog);
  Screen s = p.Look([](const Screen& shown) { return shown.Row(2, LineText(2)) == 0; });
  EXPECT_EQ(s.Row(1, LineText(1)), 0) << "the Japanese line differs from the font layer's glyphs";
  EXPECT_EQ(s.Row(2, LineText(2)), 0);
  EXPECT_EQ(s.Row(8, LineText(8)), 0);
  EXPECT_FALSE(s.RowSelected(0));

  p.Do("key Down Down Down");
  s = p.Look([](const Screen& shown) { return shown.RowSelected(2); });
  EXPECT_TRUE(s.RowSelected(2)) << "Down three times selects the third line";
  EXPECT_FALSE(s.RowSelected(0));

  p.Do("key End");  // the last line, the list scrolled to show it at the bottom
  s = p.Look([](const Screen& shown) { return shown.RowSelected(8); });
  EXPECT_TRUE(s.RowSelected(8));
  EXPECT_EQ(s.Row(0, LineText(kLines - 9)), 0);
  p.Do("key Page_Up");
  s = p.Look([](const Screen& shown) { return shown.RowSelected(0); });
  EXPECT_TRUE(s.RowSelected(0)) << "a page up from the last line";
  EXPECT_EQ(s.Row(0, LineText(kLines - 9), 0xFFFFFF, plat::kControlHighlight), 0) << "white on the highlight";
  p.Do("key Home");
  s = p.Look([](const Screen& shown) { return shown.Row(2, LineText(2)) == 0; });
  EXPECT_TRUE(s.RowSelected(0));

  p.Do("mousemove " + p.At(60, Person::RowY(4)) + " click 1");
  s = p.Look([](const Screen& shown) { return shown.RowSelected(4); });
  EXPECT_TRUE(s.RowSelected(4)) << "a click on the fifth line";
  p.Do("click 5 click 5");  // two notches down: six lines
  s = p.Look([](const Screen& shown) { return shown.Row(0, LineText(6)) == 0; });
  EXPECT_EQ(s.Row(0, LineText(6)), 0) << "the wheel scrolls the list";

  // The window under the dialog: pointer, clicks and its close button do nothing.
  testing_support::XClient x(g_display);
  p.Do("mousemove --window " + std::to_string(parent) + " 10 10 click 1 mousemove --window " + std::to_string(parent) +
       " 30 20");
  x.RequestClose(parent);

  p.Do("key Tab");  // from the list to OK
  s = p.Look([](const Screen& shown) { return shown.At(kOk.left + 4, kOk.top + 4) == 0xFF000000u; });
  EXPECT_EQ(s.At(kOk.left + 4, kOk.top + 4), 0xFF000000u) << "the focus frame on OK";
  p.Do("key Tab key shift+Tab key space");
  CancelIfStillUp();
}

// The second dialog: a double-click on a line chooses it.
void DriveSecond() {
  const unsigned long dialog = WaitForDialog();
  if (dialog == 0) {
    ADD_FAILURE() << "no second dialog on the screen";
    return;
  }
  Person p(dialog);
  p.Do("mousemove " + p.At(60, Person::RowY(3)) + " click --repeat 2 --delay 80 1");
  CancelIfStillUp();
}

void RunDialogScenario() {
  plat::SetHeadless(false);
  testing_support::XClient x(g_display);
  const testing_support::ShownWindow shown =
      testing_support::ShowWindowOnDisplay(x, "test.Parent", &ParentProc, "Parent", {20, 20, 720, 520});
  const plat::WindowHandle parent = shown.handle;
  const unsigned long parent_x = shown.x_window;
  ASSERT_NE(parent, 0u);
  ASSERT_NE(parent_x, 0u);

  std::thread first([&] { DriveFirst(parent, parent_x); });
  EXPECT_EQ(plat::RunModalDialog(&kTemplate, parent, &PickProc, 0), plat::kIdOk);
  first.join();
  EXPECT_EQ(g_chosen, 4) << "the line clicked, kept while the wheel scrolled";
  EXPECT_EQ(g_parent_input, 0) << "the window under the modal dialog took input";
  EXPECT_TRUE(plat::IsWindowEnabled(parent));
  EXPECT_EQ(plat::GetActiveWindow(), parent);

  g_chosen = -2;
  std::thread second(DriveSecond);
  EXPECT_EQ(plat::RunModalDialog(&kTemplate, parent, &PickProc, 0), plat::kIdOk);
  second.join();
  EXPECT_EQ(g_chosen, 3);
  plat::DestroyWindow(parent);
}

TEST(DialogDisplay, ListDrawnAndChosenWithRealKeysClicksAndWheelWhileTheParentWaits) {
  if (!testing_support::XvfbServer::Installed() || !testing_support::HaveXdotool()) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.Start(1024, 768));
  g_display = server.display();
  EXPECT_TRUE(testing_support::RunInChildProcess(RunDialogScenario)) << "the dialog scenario failed (see above)";
}

}  // namespace
