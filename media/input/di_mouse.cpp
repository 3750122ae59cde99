// The system mouse device.
#include "media/input/di_mouse.h"

#include "base/debug_trace.h"

CDIMouse::CDIMouse() {
  state_size_ = plat::kMouseStateSize;
  // state_ aliases mouse_state_, so each base-class read fills this struct directly.
  state_ = reinterpret_cast<uint8_t*>(&mouse_state_);
}

bool CDIMouse::CreateDevice() {
  if (!direct_input_ || device_) return false;
  if (!plat::InputSucceeded(direct_input_->CreateDevice(plat::InputDeviceKind::kSystemMouse, &device_))) {
    DebugTrace("ERR (DI Mouse): マウスデバイス作成が失敗しました\n");
    return false;
  }
  if (!plat::InputSucceeded(device_->SetDataFormat(plat::kMouseStateSize))) {
    DebugTrace("ERR (DI Mouse): データフォーマットの指定が失敗しました\n");
    return false;
  }
  return true;
}

bool CDIMouse::PostCreate() {
  return true;
}

bool CDIMouse::Update() {
  // The cursor is taken and converted to client coordinates before the read, so it updates even
  // when the read fails.
  plat::GetCursorPos(&cursor_);
  plat::ScreenToClient(window_, &cursor_);
  return GetDeviceState();
}

bool CDIMouse::GetButton(int index) const {
  // Button indices outside 0..7 are warned about and answer false.
  if (index < 0 || index > 7) {
    DebugTrace("WARN (DI Mouse): ボタンのインデックスが範囲外です\n");
    return false;
  }
  return (mouse_state_.buttons[index] & 0x80) != 0;
}

int32_t CDIMouse::GetAxis(int axis) const {
  switch (axis) {
    case 0:
      // These are the movements reported by the last read, not the cursor position.
      return mouse_state_.x;
    case 1:
      return mouse_state_.y;
    case 2:
      return mouse_state_.z;
    default:
      // Any other axis answers 0.
      return 0;
  }
}
