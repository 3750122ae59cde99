// The system mouse: buttons, relative axes and wheel of the last read, and the cursor point in
// the window's client coordinates.
#pragma once

#include <cstdint>

#include "media/input/dinput_base.h"
#include "platform/input/input.h"
#include "platform/window/window.h"

class CDIMouse : public DInputBase {
 public:
  CDIMouse();

  // Takes the cursor point, then reads the state (the read's result).
  bool Update();
  // Button 0..7 down in the last state.
  bool GetButton(int index) const;
  // 0: x, 1: y, 2: wheel movement of the last state; any other axis 0.
  int32_t GetAxis(int axis) const;
  // The cursor in the window's client coordinates as of the last update.
  plat::Point GetCursorPoint() const { return cursor_; }

 protected:
  bool CreateDevice() override;
  bool PostCreate() override;

 private:
  plat::MouseState mouse_state_{};
  plat::Point cursor_;
};
