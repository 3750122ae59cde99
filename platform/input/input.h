// The system mouse and keyboard as devices read by their immediate state: a 256-byte keyboard
// state indexed by key code (bit 7 set while down) and a mouse state of relative x, y and wheel
// (120 per notch) summed since the last read, with eight button bytes. A device must be acquired
// to be read; a foreground device can be acquired only while its window is the active one and is
// unacquired when the window loses that. The devices see the window layer's display events by
// themselves; the cursor position is the window layer's. Tests drive them with the Inject calls.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/window/window.h"

namespace plat {

// Result codes (negative: failure).
inline constexpr int32_t kInputOk = 0;
inline constexpr int32_t kInputNoEffect = 1;  // already acquired / not acquired
inline constexpr int32_t kInputOtherAppHasPriority = static_cast<int32_t>(0x80070005);
inline constexpr int32_t kInputNotAcquired = static_cast<int32_t>(0x8007000C);
inline constexpr int32_t kInputLost = static_cast<int32_t>(0x8007001E);
inline constexpr int32_t kInputInvalidParam = static_cast<int32_t>(0x80070057);
inline constexpr int32_t kInputFailed = static_cast<int32_t>(0x80004005);
inline bool InputSucceeded(int32_t result) {
  return result >= 0;
}

// Cooperative-level flags.
inline constexpr uint32_t kInputExclusive = 0x1;
inline constexpr uint32_t kInputNonExclusive = 0x2;
inline constexpr uint32_t kInputForeground = 0x4;
inline constexpr uint32_t kInputBackground = 0x8;

enum class InputDeviceKind { kSystemMouse, kSystemKeyboard };

// The mouse's immediate state, 20 bytes.
struct MouseState {
  int32_t x;  // relative movements since the last read
  int32_t y;
  int32_t z;           // wheel: +120 per notch away from the user
  uint8_t buttons[8];  // 0 left, 1 right, 2 middle, 3 and 4 the side buttons; 0x80 down
};
static_assert(sizeof(MouseState) == 20);
inline constexpr uint32_t kMouseStateSize = sizeof(MouseState);
inline constexpr uint32_t kKeyboardStateSize = 256;

class InputHub;

class InputDevice {
 public:
  ~InputDevice();
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;

  InputDeviceKind kind() const { return kind_; }

  // The state size the caller will read: kMouseStateSize or kKeyboardStateSize for its kind.
  int32_t SetDataFormat(uint32_t state_size);
  // The window whose activation the device follows and how: one of exclusive / non-exclusive and
  // one of foreground / background; foreground needs a window. Exclusive use is granted like
  // non-exclusive. Until this is called the device is a background one.
  int32_t SetCooperativeLevel(WindowHandle window, uint32_t flags);
  // A foreground device can be acquired only while its window is active. Acquiring starts the
  // relative movements from 0.
  int32_t Acquire();
  int32_t Unacquire();
  bool acquired() const;
  // Copies the state (size bytes) into data; fails without touching data when the device is not
  // acquired (kInputLost when the window's deactivation took it away) or the size is not the
  // format's. A key
  // or button that went down since the last read reads as down once even if already released, so
  // that a tap shorter than a frame is not lost.
  int32_t GetDeviceState(uint32_t size, void* data);

 private:
  friend class InputSystem;
  friend class InputHub;
  explicit InputDevice(InputDeviceKind kind);
  InputDeviceKind kind_;
  uint32_t format_size_ = 0;
  WindowHandle window_ = 0;
  bool foreground_ = false;
  bool acquired_ = false;
  bool lost_ = false;          // unacquired by the window's deactivation
  int32_t moved_[3] = {};      // mouse x, y, wheel since the last read
  uint8_t latched_[256] = {};  // keys or buttons that went down since the last read
  // Buttons that went down over the device's window once it was active but before the device was
  // taken again: the click that brings the window to the front, handed over by Acquire.
  uint8_t early_[8] = {};
};

// The object devices are made from.
class InputSystem {
 public:
  InputSystem() = default;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;
  int32_t CreateDevice(InputDeviceKind kind, std::unique_ptr<InputDevice>* device);
};
int32_t CreateInputSystem(std::unique_ptr<InputSystem>* system);

// Moves the pointer to a client point of the window (through the window layer's SetCursorPos, so
// the next cursor read sees it at once); the move adds no relative movement to the mouse.
void WarpInputCursor(WindowHandle window, int32_t x, int32_t y);

// Test control. Each call goes through the same event handling as the display's events. Keys by
// key code (false when no key has that code), mouse buttons 0..4, a relative movement (with the
// window, the cursor also goes to the client point (x, y) through the window layer, which sends
// the window its mouse-move messages), the wheel in notches (positive away from the user).
bool InjectKey(uint8_t code, bool down);
bool InjectScancode(int scancode, bool down);
void InjectMouseButton(int button, bool down);
void InjectMouseMotion(int32_t dx, int32_t dy);
void InjectMouseMotion(WindowHandle window, int32_t x, int32_t y, int32_t dx, int32_t dy);
void InjectMouseWheel(int notches);
// Lets every key and button go and clears the faults; for tests that start from a clean state.
void ResetInputState();

// Makes the operations of one kind fail with the given result, after `after` more that succeed,
// until cleared (result 0).
enum class InputFault { kCreateSystem, kCreateDevice, kSetDataFormat, kSetCooperativeLevel, kAcquire };
void SetInputFault(InputFault fault, int32_t result, int after = 0);

}  // namespace plat
