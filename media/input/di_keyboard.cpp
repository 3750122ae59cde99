// The system keyboard device.
#include "media/input/di_keyboard.h"

#include "base/debug_trace.h"

CDIKeyboard::CDIKeyboard() {
  state_size_ = plat::kKeyboardStateSize;
  // The base class reads the device state through state_, so pointing it at keys_ makes every read
  // fill this array.
  state_ = keys_;
}

bool CDIKeyboard::CreateDevice() {
  // Refused when there is no input object yet, or when a device already exists.
  if (!direct_input_ || device_) return false;
  if (!plat::InputSucceeded(direct_input_->CreateDevice(plat::InputDeviceKind::kSystemKeyboard, &device_))) {
    DebugTrace("ERR (DI Keyboard): キーボードデバイス作成が失敗しました\n");
    return false;
  }
  if (!plat::InputSucceeded(device_->SetDataFormat(plat::kKeyboardStateSize))) {
    DebugTrace("ERR (DI Keyboard): データフォーマットの指定が失敗しました\n");
    return false;
  }
  return true;
}

bool CDIKeyboard::PostCreate() {
  return true;
}

bool CDIKeyboard::GetKey(int code) const {
  if (!device_) return false;
  if (code < 0 || code > 255) {
    DebugTrace("ERR (DI Keyboard): 範囲外のキーコードです (%d)\n", code);
    return false;
  }
  // The byte comes from the last successful read; bit 7 is the down flag.
  return (keys_[code] & 0x80) != 0;
}
