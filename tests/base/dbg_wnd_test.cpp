// The debug window: a top-level window whose client area is one read-only text control that
// follows the lines appended to it; closing only hides it. Headless for its behaviour, and on an
// X server of its own for what it shows.
#include "base/dbg_wnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/headless.h"
#include "platform/window/text_view.h"
#include "tests/support/x_display.h"

namespace {

void Pump() {
  plat::WindowMessage m;
  while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
}

TEST(DbgWnd, TitledTopLevelWindowWithATextControlFillingItsClientArea) {
  plat::SetHeadless(true);
  CDbgWnd dbg;
  const plat::WindowHandle window = dbg.Create(0, 400, 300);
  ASSERT_NE(window, 0u);
  EXPECT_EQ(plat::GetWindowTitle(window),
            "\x83"
            "f\x83o\x83"
            "b\x83O\x8F\xEE\x95\xF1");  // デバッグ情報
  EXPECT_EQ(plat::GetParentWindow(window), 0u);
  const plat::WindowHandle edit = dbg.GetEditWindow();
  ASSERT_TRUE(plat::IsTextView(edit));
  EXPECT_EQ(plat::GetParentWindow(edit), window);

  plat::Rect client, edit_client;
  ASSERT_TRUE(plat::GetClientRect(window, &client));
  ASSERT_TRUE(plat::GetClientRect(edit, &edit_client));
  EXPECT_EQ(edit_client, client);
  // Resizing the window resizes the control with it.
  plat::Rect outer;
  ASSERT_TRUE(plat::GetWindowRect(window, &outer));
  ASSERT_TRUE(dbg.MoveWindow(outer.left, outer.top, outer.Width() + 120, outer.Height() + 80, true));
  ASSERT_TRUE(plat::GetClientRect(window, &client));
  ASSERT_TRUE(plat::GetClientRect(edit, &edit_client));
  EXPECT_EQ(client.Width(), 520);
  EXPECT_EQ(edit_client, client);
  dbg.DestroyWindow();
  EXPECT_FALSE(plat::IsWindow(edit));
}

TEST(DbgWnd, LinesAreAppendedWithLineEndsAndTheViewFollowsTheLastOne) {
  plat::SetHeadless(true);
  CDbgWnd dbg;
  ASSERT_NE(dbg.Create(0, 400, 300), 0u);
  const plat::WindowHandle edit = dbg.GetEditWindow();
  dbg.AddLine(
      "\x8F\xEE\x95\xF1\x81\x46"
      "CFPK::Open");  // "情報：CFPK::Open", bytes kept as given
  dbg.AddLine("");
  dbg.AddLine(nullptr);
  EXPECT_EQ(plat::TextViewGetText(edit),
            "\x8F\xEE\x95\xF1\x81\x46"
            "CFPK::Open\r\n\r\n\r\n");
  EXPECT_EQ(plat::TextViewGetFirstVisibleLine(edit), 0);

  const int32_t page = plat::TextViewGetPageLines(edit);
  ASSERT_GT(page, 1);
  for (int i = 0; i < 3 * page; ++i) dbg.AddLine(("line " + std::to_string(i)).c_str());
  const int32_t lines = plat::TextViewGetLineCount(edit);
  const int32_t first = plat::TextViewGetFirstVisibleLine(edit);
  // The line being written (after the last line end) is on the last row of the view.
  EXPECT_EQ(first, lines - page);
  const std::string text = plat::TextViewGetText(edit);
  EXPECT_EQ(text.substr(text.size() - 9), "line " + std::to_string(3 * page - 1) + "\r\n");
}

TEST(DbgWnd, ClosingHidesTheWindowAndKeepsItsText) {
  plat::SetHeadless(true);
  CDbgWnd dbg;
  const plat::WindowHandle window = dbg.Create(0, 400, 300);
  ASSERT_NE(window, 0u);
  dbg.ShowWindow(plat::kShow);
  dbg.AddLine("kept");
  plat::InjectClose(window);
  Pump();
  EXPECT_TRUE(plat::IsWindow(window));
  EXPECT_FALSE(plat::IsWindowVisible(window));
  dbg.ShowWindow(plat::kShow);
  EXPECT_EQ(plat::TextViewGetText(dbg.GetEditWindow()), "kept\r\n");
  dbg.DestroyWindow();
}

std::string g_display;

void RunShowsText() {
  plat::SetHeadless(false);
  CDbgWnd dbg;
  const plat::WindowHandle window = dbg.Create(0, 320, 120);
  ASSERT_NE(window, 0u);
  dbg.ShowWindow(plat::kShow);
  dbg.AddLine("\x8F\xEE\x95\xF1\x81\x46 MMMM WWWW");  // "情報： MMMM WWWW"
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < end) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int32_t w = 0, h = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(testing_support::CaptureScreen(g_display, &w, &h, &pixels));
  plat::Point origin{};
  ASSERT_TRUE(plat::ClientToScreen(window, &origin));
  // The first line (20 pixels) holds dark text on white; the rows below it are white.
  int dark = 0, white = 0;
  for (int32_t y = 0; y < 22; ++y) {
    for (int32_t x = 0; x < 300; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(origin.y + y) * w + origin.x + x];
      dark += (p & 0xFF) < 0x80;
      white += p == 0xFFFFFFFFu;
    }
  }
  EXPECT_GT(dark, 40);
  EXPECT_GT(white, 300 * 22 / 2);
  for (int32_t x = 0; x < 300; x += 7) {
    EXPECT_EQ(pixels[static_cast<size_t>(origin.y + 80) * w + origin.x + x], 0xFFFFFFFFu) << x;
  }
  dbg.DestroyWindow();
}

TEST(DbgWnd, ShowsItsLinesOnTheDisplay) {
  if (!testing_support::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.Start(1024, 768));
  g_display = server.display();
  EXPECT_TRUE(testing_support::RunInChildProcess(RunShowsText)) << "the display scenario failed (see above)";
}

}  // namespace
