// The system keyboard: one byte per key code of the last read, bit 7 set while down.
#pragma once

#include <cstdint>

#include "media/input/dinput_base.h"
#include "platform/input/input.h"

class CDIKeyboard : public DInputBase {
 public:
  CDIKeyboard();

  // Key code 0..255 down in the last state; false without a device.
  bool GetKey(int code) const;

 protected:
  bool CreateDevice() override;
  bool PostCreate() override;

 private:
  uint8_t keys_[plat::kKeyboardStateSize] = {};
};
