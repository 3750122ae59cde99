// A headless top-level window for the input tests: foreground devices follow its activation and
// the cursor is read in its client coordinates.
#pragma once

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/system/headless.h"
#include "platform/window/window.h"

namespace input_test {

class InputWindow {
 public:
  InputWindow() {
    plat::SetHeadless(true);
    plat::WindowClass cls;
    cls.procedure = &plat::DefWindowProc;
    cls.name = "input-test";
    plat::RegisterWindowClass(cls);
    plat::WindowCreateParams params;
    params.class_name = "input-test";
    params.width = 800;
    params.height = 600;
    handle_ = plat::CreateWindow(params);
    EXPECT_NE(handle_, 0u);
    plat::ShowWindow(handle_, plat::kShow);
    plat::SetActiveWindow(handle_);
    plat::ResetInputState();
  }
  ~InputWindow() {
    plat::ResetInputState();
    plat::DestroyWindow(handle_);
  }
  plat::WindowHandle handle() const { return handle_; }
  void Deactivate() { plat::InjectActivate(handle_, plat::kActivateInactive); }
  void Activate() { plat::InjectActivate(handle_, plat::kActivateActive); }
  plat::Point Cursor() const {
    plat::Point p;
    plat::GetCursorClientPos(handle_, &p);
    return p;
  }

 private:
  plat::WindowHandle handle_ = 0;
};

}  // namespace input_test
