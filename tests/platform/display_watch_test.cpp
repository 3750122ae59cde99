// The display thread's wait on a real display (an X server of its own): it sleeps without polling
// the display, and input the display sends ends the wait at once.
#include "platform/window/display_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/system/event.h"
#include "platform/system/headless.h"
#include "platform/window/window.h"
#include "tests/support/shown_window.h"
#include "tests/support/x_client.h"
#include "tests/support/x_display.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string g_display;

intptr_t WatchedProc(plat::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return plat::DefWindowProc(window, message, wparam, lparam);
}

void EmptyQueue() {
  plat::WindowMessage m;
  while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
}

void RunWatchScenario() {
  plat::SetHeadless(false);
  testing_support::XClient x(g_display);
  const testing_support::ShownWindow shown =
      testing_support::ShowWindowOnDisplay(x, "test.Watched", &WatchedProc, "Watched", {20, 20, 420, 320});
  ASSERT_TRUE(shown.handle != 0 && shown.x_window != 0) << "the window did not show";
  EXPECT_TRUE(plat::IsDisplayWatched());
  // What the window's showing brought settles first.
  for (auto until = Clock::now() + std::chrono::milliseconds(500); Clock::now() < until;) {
    plat::MsgWaitForEvent(nullptr, 50);
    EmptyQueue();
  }

  // Nothing happens: the wait runs its whole time.
  const auto quiet = Clock::now();
  EXPECT_EQ(plat::MsgWaitForEvent(nullptr, 300), plat::kWaitTimeout);
  EXPECT_GE(Clock::now() - quiet, std::chrono::milliseconds(290));

  // The pointer moves over the window: the wait ends with the message, long before its time-out.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::thread person([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      testing_support::XClient mover(g_display);
      mover.MovePointer(shown.x_window, 50 + round * 40, 60 + round * 30);
    });
    const auto start = Clock::now();
    const int result = plat::MsgWaitForEvent(nullptr, 5000);
    const auto waited = Clock::now() - start;
    person.join();
    EXPECT_EQ(result, 1);
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    EXPECT_LT(waited, std::chrono::seconds(3));
    EmptyQueue();
  }
  plat::DestroyWindow(shown.handle);
}

TEST(DisplayWatch, TheWaitSleepsUntilTheDisplaySendsInput) {
  if (!testing_support::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.Start(1024, 768));
  g_display = server.display();
  EXPECT_TRUE(testing_support::RunInChildProcess(RunWatchScenario)) << "the watch scenario failed (see above)";
}

}  // namespace
