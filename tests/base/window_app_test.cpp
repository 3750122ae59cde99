// The window base and the application base over the headless window layer.
#include <gtest/gtest.h>

#include <vector>

#include "base/app.h"
#include "base/qv_wnd.h"
#include "platform/system/headless.h"
#include "platform/system/message_box.h"
#include "tests/support/temp_dir.h"

namespace {

// Test window that records every message reaching WindowProc before passing it on to the base
// class. It also counts OnPaint calls, so the tests can see what the base class routes.
class RecordingWnd : public CQVWnd {
 public:
  intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    messages.push_back(message);
    return CQVWnd::WindowProc(message, wparam, lparam);
  }
  void OnPaint(uintptr_t) override { ++paints; }
  std::vector<uint32_t> messages;
  int paints = 0;
};

// SetUp turns on the headless window layer and points XDG_RUNTIME_DIR into the temporary folder.
class WindowBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetHeadless(true);
    ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  }
  testing_support::TempDir dir_;
};

}  // namespace

TEST_F(WindowBaseTest, CreateCentresTheClientAreaAndRoutesMessages) {
  RecordingWnd w;
  const plat::WindowHandle h = w.Create(0, 800, 600);
  ASSERT_NE(h, 0u);
  // A window object already bound to a window returns its existing handle and ignores the new
  // size.
  EXPECT_EQ(w.Create(0, 320, 200), h);  // bound already: nothing new
  plat::Rect client, outer;
  ASSERT_TRUE(w.GetClientRect(&client));
  ASSERT_TRUE(w.GetWindowRect(&outer));
  EXPECT_EQ(client, (plat::Rect{0, 0, 800, 600}));
  // The outer rectangle is larger than the 800×600 client area because the frame surrounds it.
  EXPECT_GT(outer.Width(), 800);
  EXPECT_GT(outer.Height(), 600);
  // The window is centred on a 1920×1080 screen. For example, an outer width of 816 gives left =
  // (1920 − 816) / 2 = 552.
  EXPECT_EQ(outer.left, (1920 - outer.Width()) / 2);
  EXPECT_EQ(outer.top, (1080 - outer.Height()) / 2);
  // The message before creation reaches the default procedure only; then creation and creating.
  ASSERT_GE(w.messages.size(), 2u);
  EXPECT_EQ(w.messages[0], plat::kMsgNcCreate);
  EXPECT_EQ(w.messages[1], plat::kMsgCreate);

  plat::Point p{10, 20};
  ASSERT_TRUE(w.ClientToScreen(&p));
  ASSERT_TRUE(w.ScreenToClient(&p));
  EXPECT_EQ(p, (plat::Point{10, 20}));

  w.ShowWindow(plat::kShow);
  // After the window is shown, UpdateWindow leads to exactly one OnPaint.
  EXPECT_TRUE(w.UpdateWindow());
  EXPECT_EQ(w.paints, 1);

  // The text is formatted printf-style: "%s %d" with "v" and 3 gives "v 3". GetWindowText then
  // returns its 3 characters.
  w.SetWindowText("%s %d", "v", 3);
  char text[16];
  EXPECT_EQ(w.GetWindowText(text, sizeof text), 3);
  EXPECT_STREQ(text, "v 3");
  // A null format leaves the window with no text.
  w.SetWindowText(nullptr);
  EXPECT_EQ(w.GetWindowTextLength(), 0);

  EXPECT_TRUE(w.DestroyWindow());
  // After DestroyWindow the object is unbound, and every wrapper from here on answers 0 or false.
  EXPECT_EQ(w.GetSafeHwnd(), 0u);
  EXPECT_FALSE(w.ShowWindow(plat::kShow));  // wrappers answer 0 without a window
}

TEST_F(WindowBaseTest, TwoObjectsOfOneClassCreateButCreateExRefusesAnExistingClass) {
  RecordingWnd a, b, c;
  EXPECT_NE(a.Create(0, 100, 100), 0u);
  EXPECT_NE(b.Create(0, 100, 100), 0u);
  plat::WindowCreateParams params;
  params.width = params.height = 50;
  // params keeps its default class name, which a and b have already registered through Create.
  // CreateEx therefore refuses it, while the new class name at 427 works.
  EXPECT_EQ(c.CreateEx(params), 0u);
  plat::WindowCreateParams fresh;
  fresh.class_name = "AnotherClass";
  fresh.width = fresh.height = 50;
  EXPECT_NE(c.CreateEx(fresh), 0u);
  a.DestroyWindow();
  b.DestroyWindow();
  c.DestroyWindow();
}

TEST_F(WindowBaseTest, DestroyPostsQuitAndThePumpsSetTheQuitFlag) {
  CApp app;
  ASSERT_TRUE(app.InitInstance(7, 0, "", 0));
  EXPECT_EQ(app.GetInstance(), 7u);
  RecordingWnd w;
  ASSERT_NE(w.Create(0, 64, 64), 0u);
  // Default handling of the close message destroys the window, and the destruction posts the quit
  // message.
  plat::PostMessage(w.GetSafeHwnd(), plat::kMsgClose, 0, 0);  // default handling destroys
  // The pump runs until PeekPumpMessage reports nothing left. Afterwards the window must be gone
  // and the quit flag set.
  while (app.PeekPumpMessage()) {
  }
  EXPECT_FALSE(plat::IsWindow(w.GetSafeHwnd()));
  EXPECT_TRUE(app.IsQuitting());  // the quit message was taken, not dispatched
  EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(WindowBaseTest, RunEndsOnQuitAndASecondCopyIsRefused) {
  plat::ClearRecordedMessageBoxes();
  CApp first(nullptr, "shared");
  // Both applications use the name "shared". While first is initialised, the second one's Run
  // refuses with −1 and shows one message box whose text begins with its own title, "Second".
  CApp second("Second", "shared");
  ASSERT_TRUE(first.InitInstance(0, 0, "", 0));
  EXPECT_EQ(second.Run(0, 0, "", 0), -1);
  auto boxes = plat::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.substr(0, 7), "Second\n");
  // Once first has exited, the name is free again for second.
  first.ExitInstance();

  // The quit message is posted before Run, so Run ends at once with exit code 0.
  plat::PostQuitMessage(0);
  EXPECT_EQ(second.Run(0, 0, "", 0), 0);
  EXPECT_TRUE(second.IsQuitting());
}

// The wrappers answer nothing without a window; with one they reach the layer: the icons and the
// font are kept per window, the capture follows the window that took it, placing moves and sizes
// by its flags, the drawing context is the window's, and there are no menus.
TEST_F(WindowBaseTest, TheWrappersKeepIconsFontAndCaptureAndPlaceTheWindow) {
  RecordingWnd unbound;
  EXPECT_EQ(unbound.SetIcon(7, plat::kIconBig), 0u);
  EXPECT_EQ(unbound.GetIcon(plat::kIconBig), 0u);
  EXPECT_EQ(unbound.GetDC(), 0u);
  EXPECT_EQ(unbound.GetWindowDC(), 0u);
  EXPECT_FALSE(unbound.ReleaseDC(0));
  EXPECT_FALSE(unbound.ReleaseCapture());
  EXPECT_FALSE(unbound.SetWindowPos(0, 0, 0, 10, 10, 0));

  RecordingWnd w;
  const plat::WindowHandle h = w.Create(0, 400, 300);
  ASSERT_NE(h, 0u);
  // SetIcon returns the icon it replaces for that size: 0 the first time, then 11 when the big
  // icon is replaced by 13.
  EXPECT_EQ(w.SetIcon(11, plat::kIconBig), 0u);
  EXPECT_EQ(w.SetIcon(12, plat::kIconSmall), 0u);
  EXPECT_EQ(w.SetIcon(13, plat::kIconBig), 11u);
  EXPECT_EQ(w.GetIcon(plat::kIconBig), 13u);
  EXPECT_EQ(w.GetIcon(plat::kIconSmall), 12u);

  // The font arrives with the window's messages.
  EXPECT_TRUE(w.SetFont(21, true));
  EXPECT_EQ(w.GetFont(), 0u);
  plat::WindowMessage m;
  while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
  EXPECT_EQ(w.GetFont(), 21u);

  // There are no menus: both lookups give 0 and SetMenu fails.
  EXPECT_EQ(w.GetMenu(), 0u);
  EXPECT_EQ(w.GetSystemMenu(false), 0u);
  EXPECT_FALSE(w.SetMenu(5));

  // The window's drawing context has the same value as its handle.
  EXPECT_EQ(w.GetDC(), static_cast<uintptr_t>(h));
  EXPECT_TRUE(w.ReleaseDC(w.GetWindowDC()));

  // Without a window SetCapture names the window holding the capture.
  EXPECT_EQ(w.SetCapture(), 0u);
  EXPECT_EQ(plat::GetCapture(), h);
  EXPECT_EQ(unbound.SetCapture(), h);
  EXPECT_TRUE(w.ReleaseCapture());
  EXPECT_EQ(plat::GetCapture(), 0u);
  w.SetCapture();
  ASSERT_TRUE(w.DestroyWindow());
  EXPECT_EQ(plat::GetCapture(), 0u) << "a window that is gone holds nothing";

  RecordingWnd placed;
  ASSERT_NE(placed.Create(0, 400, 300), 0u);
  plat::Rect before, r;
  ASSERT_TRUE(placed.GetWindowRect(&before));
  // kPosNoSize keeps the width and height, so only the corner moves to (30, 40).
  EXPECT_TRUE(placed.SetWindowPos(0, 30, 40, 0, 0, plat::kPosNoSize | plat::kPosNoZOrder));
  ASSERT_TRUE(placed.GetWindowRect(&r));
  EXPECT_EQ(r, (plat::Rect{30, 40, 30 + before.Width(), 40 + before.Height()}));
  // kPosNoMove keeps (30, 40), and the new 500×350 size puts the far corner at (530, 390).
  // kPosShowWindow also makes the window visible.
  EXPECT_TRUE(placed.SetWindowPos(0, 0, 0, 500, 350, plat::kPosNoMove | plat::kPosShowWindow));
  ASSERT_TRUE(placed.GetWindowRect(&r));
  EXPECT_EQ(r, (plat::Rect{30, 40, 530, 390}));
  EXPECT_TRUE(plat::IsWindowVisible(placed.GetSafeHwnd()));
  // Only the hide flag acts, so the window is hidden and its rectangle stays as it was.
  EXPECT_TRUE(placed.SetWindowPos(0, 0, 0, 0, 0, plat::kPosNoMove | plat::kPosNoSize | plat::kPosHideWindow));
  EXPECT_FALSE(plat::IsWindowVisible(placed.GetSafeHwnd()));
  ASSERT_TRUE(placed.GetWindowRect(&r));
  EXPECT_EQ(r, (plat::Rect{30, 40, 530, 390}));
}
