// A captioned top-level window of the window layer on a real display, shown, and its X window
// found by its title, for tests that drive the window layer with real X input.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window.h"
#include "tests/support/x_client.h"

namespace testing_support {

struct ShownWindow {
  plat::WindowHandle handle = 0;
  unsigned long x_window = 0;  // 0 when it did not show within two seconds
};

// Registers `class_name` with `procedure` and makes the window titled `title` at `area`.
// Dispatches the window layer's messages for `ms` milliseconds.
void PumpWindowMessages(int ms);

ShownWindow ShowWindowOnDisplay(XClient& x, const char* class_name, plat::WindowProcedure procedure, const char* title,
                                const plat::Rect& area);

}  // namespace testing_support
