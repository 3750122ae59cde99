/*
 * Test helpers for the window layer. One dispatches pending messages for a set time. The other
 * registers a class, creates and shows a captioned window, then polls the X server through XClient
 * for a window with the same title. ShowWindowOnDisplay returns early with zero fields on a
 * failure, so callers check both handle and x_window.
 */
#include "tests/support/shown_window.h"

#include <chrono>
#include <thread>

namespace testing_support {

void PumpWindowMessages(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    plat::WindowMessage m;
    while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
    // The loop sleeps 10 ms between drains, so a call may run about that much past `ms`.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

ShownWindow ShowWindowOnDisplay(XClient& x, const char* class_name, plat::WindowProcedure procedure, const char* title,
                                const plat::Rect& area) {
  ShownWindow shown;
  plat::WindowClass window_class;
  window_class.procedure = procedure;
  window_class.name = class_name;
  // After a failed registration, the handle and the X window are both zero.
  if (plat::RegisterWindowClass(window_class) == plat::RegisterClassResult::kFailed) return shown;
  plat::WindowCreateParams params;
  params.class_name = class_name;
  params.style = plat::kStyleCaption;
  params.title = title;
  params.x = area.left;
  params.y = area.top;
  params.width = area.right - area.left;
  params.height = area.bottom - area.top;
  shown.handle = plat::CreateWindow(params);
  if (shown.handle == 0) return shown;
  plat::ShowWindow(shown.handle, plat::kShow);
  // Up to 100 lookups by title, with a 20 ms sleep after each miss.
  for (int i = 0; i < 100 && shown.x_window == 0; ++i) {
    shown.x_window = x.FindWindow(title);
    if (shown.x_window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return shown;
}

}  // namespace testing_support
