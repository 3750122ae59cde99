// The mouse and keyboard devices over SDL events. One process-wide state (keys, buttons) is kept
// from the events; every device that is acquired and usable gathers its own relative movements and
// its own "went down since the last read" marks from them. Activation and the cursor position are
// the window layer's.
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/input/input_events.h"
#include "platform/input/scancode_table.h"
#include "platform/system/headless.h"

namespace plat {

// Shared key and button state plus the list of every created device. Each event updates the shared
// state and the accumulators of the devices that are usable at that moment. Every caller shown
// holds g_mutex while touching it.
class InputHub {
 public:
  void OnKey(int scancode, bool down);
  void OnButton(int button, bool down);
  void OnMotion(int32_t x, int32_t y, int32_t dx, int32_t dy);
  void OnWheel(float notches);
  void Reset();

  // Devices are registered at creation, not at Acquire; ForUsable and OnButton filter them per
  // event.
  void Register(InputDevice* device) { devices_.push_back(device); }
  void Unregister(InputDevice* device) { std::erase(devices_, device); }
  // Clears movements and latched presses but not early_ marks.
  static void Restart(InputDevice* device);
  void Read(InputDevice* device, void* data) const;

  // Only one warp is remembered; a second warp before the echo replaces the target. The target is
  // in the same client coordinates the motion event carries.
  void ExpectWarpEcho(int32_t x, int32_t y) {
    warp_pending_ = true;
    warp_target_ = {x, y};
  }

  // Acquired, and for a foreground device its window still active.
  static bool Usable(const InputDevice* d) {
    return d->acquired_ && (!d->foreground_ || GetActiveWindow() == d->window_);
  }

 private:
  template <typename F>
  void ForUsable(InputDeviceKind kind, F f) {
    for (InputDevice* d : devices_) {
      if (d->kind_ == kind && Usable(d)) f(d);
    }
  }

  std::vector<InputDevice*> devices_;
  // Whether each scancode is down; a key event that does not change it is a repeat and is dropped.
  std::bitset<kScancodeCount> pressed_;
  // Example: two scancodes share code C. Pressing both makes keys_down_[C] 2, and releasing one
  // leaves 1, so C still reads as held.
  std::array<uint8_t, 256> keys_down_{};  // scancodes held per key code (several may share one)
  // 0x80 while down, else 0, indexed in the order left, right, middle, X1, X2.
  std::array<uint8_t, 8> buttons_{};
  float wheel_rest_ = 0;  // part of a wheel step smaller than one unit, kept for the next event
  bool warp_pending_ = false;
  Point warp_target_;
};

namespace {

std::mutex g_mutex;
// Never destroyed: devices held by static objects may unregister after the end of main.
InputHub& Hub() {
  static InputHub* hub = new InputHub();
  return *hub;
}
// Indexed by InputFault; a non-zero result is what the faulting call returns instead of running.
std::array<std::atomic<int32_t>, 5> g_faults{};
std::array<std::atomic<int>, 5> g_fault_skips{};  // calls that still succeed before the fault

// Example: SetInputFault(kAcquire, E, 2) lets two Acquire calls through, each taking one skip. The
// third and every later call return E until ResetInputState or a new SetInputFault with result 0.
int32_t Fault(InputFault fault) {
  const int i = static_cast<int>(fault);
  if (g_faults[i].load() == 0) return 0;
  int skips = g_fault_skips[i].load();
  while (skips > 0) {
    if (g_fault_skips[i].compare_exchange_weak(skips, skips - 1)) return 0;
  }
  return g_faults[i].load();
}

// SDL's button numbers (1 left, 2 middle, 3 right, 4 and 5 side) to the state's button bytes.
int ButtonIndex(int sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
    default:
      return -1;
  }
}

// The inverse of ButtonIndex, used to build injected button events.
constexpr int kSdlButtonOfIndex[5] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1,
                                      SDL_BUTTON_X2};

// Accumulated movements stop at the int32 limits instead of wrapping.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// A usable keyboard latches every press, so a key pressed and released between two reads still
// reads as down once.
void InputHub::OnKey(int scancode, bool down) {
  uint8_t code = KeyCodeForScancode(scancode);
  // Code 0 is an unmapped scancode.
  if (code == 0 || pressed_[scancode] == down) return;  // no code, or a repeat
  pressed_[scancode] = down;
  keys_down_[code] += down ? 1 : -1;
  if (down) ForUsable(InputDeviceKind::kSystemKeyboard, [&](InputDevice* d) { d->latched_[code] = 0x80; });
}

void InputHub::OnButton(int button, bool down) {
  if (button < 0 || button >= 8) return;
  // Releases only clear the shared state; they latch nothing.
  buttons_[button] = down ? 0x80 : 0;
  if (!down) return;
  for (InputDevice* d : devices_) {
    if (d->kind_ != InputDeviceKind::kSystemMouse) continue;
    if (Usable(d)) {
      d->latched_[button] = 0x80;
    } else if (!d->acquired_ && d->foreground_ && GetActiveWindow() == d->window_) {
      // The window's activation reaches the game (which takes its devices then) after this press.
      d->early_[button] = 0x80;
    }
  }
}

// Only dx and dy accumulate; x and y are used just to recognise the warp echo.
void InputHub::OnMotion(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  if (warp_pending_ && x == warp_target_.x && y == warp_target_.y) {
    // The window system's echo of our own warp: the pointer moved, the mouse did not.
    warp_pending_ = false;
    return;
  }
  ForUsable(InputDeviceKind::kSystemMouse, [&](InputDevice* d) {
    d->moved_[0] = Saturate(int64_t{d->moved_[0]} + dx);
    d->moved_[1] = Saturate(int64_t{d->moved_[1]} + dy);
  });
}

// One notch is 120 units; the fraction is carried to the next event. Example: three events of
// 0.004 notches give 0.48, 0.96, then 1.44 units, so only the third moves z, by 1, and keeps 0.44.
// trunc rounds toward zero, so a negative rest stays negative. The rest is carried even when no
// mouse is usable.
void InputHub::OnWheel(float notches) {
  float units = wheel_rest_ + notches * 120.0f;
  float whole = std::trunc(units);
  wheel_rest_ = units - whole;
  // Clamped before the cast, so a huge float cannot overflow the integer conversion.
  int64_t step = static_cast<int64_t>(std::clamp(whole, -1e9f, 1e9f));
  if (step == 0) return;
  ForUsable(InputDeviceKind::kSystemMouse,
            [&](InputDevice* d) { d->moved_[2] = Saturate(int64_t{d->moved_[2]} + step); });
}

void InputHub::Reset() {
  pressed_.reset();
  keys_down_.fill(0);
  buttons_.fill(0);
  wheel_rest_ = 0;
  warp_pending_ = false;
  // Clears every device's movements and latches, while acquisition and early_ marks stay as they
  // are.
  for (InputDevice* d : devices_) Restart(d);
}

void InputHub::Restart(InputDevice* d) {
  std::memset(d->moved_, 0, sizeof d->moved_);
  std::memset(d->latched_, 0, sizeof d->latched_);
}

// A keyboard reads 256 bytes, each 0x80 when held now or latched since the last read. A mouse
// reads the movements since the last read, and buttons held or latched.
void InputHub::Read(InputDevice* d, void* data) const {
  if (d->kind_ == InputDeviceKind::kSystemKeyboard) {
    auto* out = static_cast<uint8_t*>(data);
    for (int i = 0; i < 256; ++i) out[i] = (keys_down_[i] > 0 ? 0x80 : 0) | d->latched_[i];
  } else {
    MouseState state{};
    state.x = d->moved_[0];
    state.y = d->moved_[1];
    state.z = d->moved_[2];
    for (int i = 0; i < 8; ++i) state.buttons[i] = buttons_[i] | d->latched_[i];
    std::memcpy(data, &state, sizeof state);
  }
  // Clearing after the copy makes each read report only what happened since the previous one.
  Restart(d);
}

// ---- devices

InputDevice::InputDevice(InputDeviceKind kind) : kind_(kind) {}

// Unregistering under the lock keeps an event from touching a device that is being destroyed.
InputDevice::~InputDevice() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Hub().Unregister(this);
}

// The fault check runs before any argument check. The size must be the state size of the device's
// kind, and the format cannot change while the device is acquired.
int32_t InputDevice::SetDataFormat(uint32_t state_size) {
  if (int32_t f = Fault(InputFault::kSetDataFormat)) return f;
  uint32_t expected = kind_ == InputDeviceKind::kSystemMouse ? kMouseStateSize : kKeyboardStateSize;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (acquired_) return kInputFailed;  // the format cannot change under a running device
  if (state_size != expected) return kInputInvalidParam;
  format_size_ = state_size;
  return kInputOk;
}

// Exactly one of exclusive and non-exclusive, and exactly one of foreground and background, must
// be set. Only foreground is kept, and only a foreground device needs a real window.
int32_t InputDevice::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
  if (int32_t f = Fault(InputFault::kSetCooperativeLevel)) return f;
  bool exclusive = (flags & kInputExclusive) != 0, nonexclusive = (flags & kInputNonExclusive) != 0;
  bool foreground = (flags & kInputForeground) != 0, background = (flags & kInputBackground) != 0;
  if (exclusive == nonexclusive || foreground == background) return kInputInvalidParam;
  if (foreground && !IsWindow(window)) return kInputInvalidParam;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (acquired_) return kInputFailed;
  window_ = window;
  foreground_ = foreground;
  return kInputOk;
}

// SetDataFormat must come first. An acquired device whose window went inactive falls through to
// the priority check rather than reporting no effect.
int32_t InputDevice::Acquire() {
  if (int32_t f = Fault(InputFault::kAcquire)) return f;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (format_size_ == 0) return kInputInvalidParam;
  if (InputHub::Usable(this)) return kInputNoEffect;
  if (foreground_ && GetActiveWindow() != window_) return kInputOtherAppHasPriority;
  acquired_ = true;
  lost_ = false;
  // Stale movements and latches are cleared, and then the presses seen while the window was active
  // but the device not yet acquired are merged in.
  InputHub::Restart(this);
  for (size_t i = 0; i < std::size(early_); ++i) latched_[i] |= early_[i];
  std::memset(early_, 0, sizeof early_);
  return kInputOk;
}

// Clears the lost mark and early presses even on a device that was not acquired.
int32_t InputDevice::Unacquire() {
  std::lock_guard<std::mutex> lock(g_mutex);
  lost_ = false;
  std::memset(early_, 0, sizeof early_);
  if (!acquired_) return kInputNoEffect;
  acquired_ = false;
  return kInputOk;
}

// Reports usability, so a foreground device reads as not acquired while its window is inactive.
bool InputDevice::acquired() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  return InputHub::Usable(this);
}

int32_t InputDevice::GetDeviceState(uint32_t size, void* data) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (data == nullptr || format_size_ == 0 || size != format_size_) return kInputInvalidParam;
  // The first read after deactivation turns it into a loss. kInputLost keeps coming back until
  // Acquire or Unacquire clears lost_.
  if (acquired_ && !InputHub::Usable(this)) {
    // The window was deactivated since the last read: the device went with it.
    acquired_ = false;
    lost_ = true;
  }
  if (!acquired_) return lost_ ? kInputLost : kInputNotAcquired;
  Hub().Read(this, data);
  return kInputOk;
}

int32_t InputSystem::CreateDevice(InputDeviceKind kind, std::unique_ptr<InputDevice>* device) {
  if (device == nullptr) return kInputInvalidParam;
  if (int32_t f = Fault(InputFault::kCreateDevice)) return f;
  // The device is registered at once, so its early_ marks can collect presses before Acquire.
  device->reset(new InputDevice(kind));
  std::lock_guard<std::mutex> lock(g_mutex);
  Hub().Register(device->get());
  return kInputOk;
}

int32_t CreateInputSystem(std::unique_ptr<InputSystem>* system) {
  if (system == nullptr) return kInputInvalidParam;
  if (int32_t f = Fault(InputFault::kCreateSystem)) return f;
  // From the first input object on, the devices see every display event the window layer gathers.
  static std::once_flag observing;
  // The observer is added once per process, however many systems are created; from then on every
  // display event reaches HandleInputEvent.
  std::call_once(observing, [] {
    AddDisplayEventObserver([](const void* e, void*) { HandleInputEvent(*static_cast<const SDL_Event*>(e)); }, nullptr);
  });
  *system = std::make_unique<InputSystem>();
  return kInputOk;
}

// ---- events

void HandleInputEvent(const SDL_Event& event) {
  // Every change the events make to the hub happens under g_mutex.
  std::lock_guard<std::mutex> lock(g_mutex);
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      Hub().OnKey(event.key.keysym.scancode, event.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      Hub().OnButton(ButtonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEMOTION:
      Hub().OnMotion(event.motion.x, event.motion.y, event.motion.xrel, event.motion.yrel);
      break;
    case SDL_MOUSEWHEEL: {
      float y = event.wheel.preciseY;
      // Negating flipped wheels keeps positive y in the same physical direction whatever the
      // system setting.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      Hub().OnWheel(y);
      break;
    }
    default:
      break;
  }
}

void WarpInputCursor(WindowHandle window, int32_t x, int32_t y) {
  Point p{x, y};
  // A window point that cannot be converted moves nothing.
  if (!ClientToScreen(window, &p)) return;
  // Headless there is no display to echo the warp, so none is expected.
  if (!IsHeadless()) {
    // The display answers a warp with a motion event at the new point; it is not a movement.
    std::lock_guard<std::mutex> lock(g_mutex);
    Hub().ExpectWarpEcho(x, y);
  }
  SetCursorPos(p.x, p.y);
}

// ---- test control

bool InjectScancode(int scancode, bool down) {
  // Injected events take the same path as real ones, so they latch and accumulate the same way.
  if (KeyCodeForScancode(scancode) == 0) return false;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  HandleInputEvent(e);
  return true;
}

bool InjectKey(uint8_t code, bool down) {
  if (code == 0) return false;
  // The first scancode found for the code is used.
  for (int sc = 0; sc < kScancodeCount; ++sc) {
    if (KeyCodeForScancode(sc) == code) return InjectScancode(sc, down);
  }
  return false;
}

void InjectMouseButton(int button, bool down) {
  // button is a state index (0 left, 1 right, 2 middle), not an SDL button number.
  if (button < 0 || button >= 5) return;
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = static_cast<Uint8>(kSdlButtonOfIndex[button]);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  HandleInputEvent(e);
}

void InjectMouseMotion(WindowHandle window, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  HandleInputEvent(e);
  // With a window, the window layer's cursor moves to x, y as well.
  if (window != 0) InjectMouseMove(window, x, y);
}

void InjectMouseMotion(int32_t dx, int32_t dy) {
  InjectMouseMotion(0, 0, 0, dx, dy);
}

void InjectMouseWheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  e.wheel.preciseY = static_cast<float>(notches);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  HandleInputEvent(e);
}

// Also clears every injected fault and its skip count.
void ResetInputState() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Hub().Reset();
  for (auto& f : g_faults) f.store(0);
  for (auto& f : g_fault_skips) f.store(0);
}

void SetInputFault(InputFault fault, int32_t result, int after) {
  // The skips are stored before the result, so a Fault call that sees the new result also sees its
  // skip count.
  g_fault_skips[static_cast<int>(fault)].store(after);
  g_faults[static_cast<int>(fault)].store(result);
}

}  // namespace plat
