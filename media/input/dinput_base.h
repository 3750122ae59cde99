// The part the mouse and the keyboard share: the input object, the device, its window and the
// buffer its immediate state is read into.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/input/input.h"
#include "platform/window/window.h"

class DInputBase {
 public:
  DInputBase() = default;
  virtual ~DInputBase();
  DInputBase(const DInputBase&) = delete;
  DInputBase& operator=(const DInputBase&) = delete;

  // Creates the input object and the device for the window; does not acquire it.
  bool Create(plat::WindowHandle window, bool foreground, bool nonExclusive);
  void Release();
  bool Acquire();
  bool Unacquire();
  // Reads the state into the buffer. A failed read (device not acquired, lost with the focus)
  // tries to acquire again for the next frame, answers false and keeps the last state.
  bool GetDeviceState();

 protected:
  virtual bool CreateDevice();
  virtual bool PostCreate();

  std::unique_ptr<plat::InputSystem> direct_input_;
  std::unique_ptr<plat::InputDevice> device_;
  plat::WindowHandle window_ = 0;
  uint32_t state_size_ = 0;
  uint8_t* state_ = nullptr;
};
