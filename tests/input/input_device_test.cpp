// The platform's mouse and keyboard devices: what a read returns after a run of events, how reads
// clear the relative movements, and how the focus takes the devices away and gives them back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/input/input.h"
#include "platform/input/scancode_table.h"
#include "tests/input/input_window.h"

namespace {

// SetUp makes a new input system for each test. Devices come from Make, which runs the three setup
// steps in the order a device needs them.
class InputDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(plat::CreateInputSystem(&system_), plat::kInputOk); }

  // Make uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
  // that return void. The state size passed to SetDataFormat depends on the kind of device.
  std::unique_ptr<plat::InputDevice> Make(plat::InputDeviceKind kind, uint32_t coop) {
    std::unique_ptr<plat::InputDevice> d;
    EXPECT_EQ(system_->CreateDevice(kind, &d), plat::kInputOk);
    uint32_t size = kind == plat::InputDeviceKind::kSystemMouse ? plat::kMouseStateSize : plat::kKeyboardStateSize;
    EXPECT_EQ(d->SetDataFormat(size), plat::kInputOk);
    EXPECT_EQ(d->SetCooperativeLevel(window_.handle(), coop), plat::kInputOk);
    return d;
  }
  // The default is foreground and non-exclusive. The deactivation test passes background to get a
  // device that keeps reading.
  std::unique_ptr<plat::InputDevice> Mouse(uint32_t coop = plat::kInputForeground | plat::kInputNonExclusive) {
    return Make(plat::InputDeviceKind::kSystemMouse, coop);
  }
  std::unique_ptr<plat::InputDevice> Keyboard() {
    return Make(plat::InputDeviceKind::kSystemKeyboard, plat::kInputForeground | plat::kInputNonExclusive);
  }

  input_test::InputWindow window_;
  std::unique_ptr<plat::InputSystem> system_;
};

// The state is filled with 0x55 before the read, so a field the read did not write would not pass
// for 0.
plat::MouseState ReadMouse(plat::InputDevice& d) {
  plat::MouseState s;
  std::memset(&s, 0x55, sizeof s);
  EXPECT_EQ(d.GetDeviceState(sizeof s, &s), plat::kInputOk);
  return s;
}

// Motion before Acquire is dropped. After it, reads sum the events: x is 3+4=7, y is -2+1=-1, and
// the wheel is (1-3)×120=-240. Each read clears the sums, so the second read is all 0. The cursor
// is the absolute point of the last motion, (12,4).
TEST_F(InputDeviceTest, MouseMovementIsSummedBetweenReadsAndClearedByEachRead) {
  auto mouse = Mouse();
  plat::InjectMouseMotion(5, 5);  // before acquiring: not counted
  ASSERT_EQ(mouse->Acquire(), plat::kInputOk);
  plat::InjectMouseMotion(window_.handle(), 8, 3, 3, -2);
  plat::InjectMouseMotion(window_.handle(), 12, 4, 4, 1);
  plat::InjectMouseWheel(1);
  plat::InjectMouseWheel(-3);
  plat::MouseState s = ReadMouse(*mouse);
  EXPECT_EQ(s.x, 7);
  EXPECT_EQ(s.y, -1);
  EXPECT_EQ(s.z, -240);
  s = ReadMouse(*mouse);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 0);
  EXPECT_EQ(s.z, 0);
  EXPECT_EQ(window_.Cursor(), (plat::Point{12, 4}));

  // Two devices gather independently: reading one does not clear the other.
  auto second = Mouse();
  // Each device keeps its own sums: reading the first does not clear the second, so both report
  // -6.
  ASSERT_EQ(second->Acquire(), plat::kInputOk);
  plat::InjectMouseMotion(-6, 0);
  EXPECT_EQ(ReadMouse(*mouse).x, -6);
  EXPECT_EQ(ReadMouse(*second).x, -6);
}

TEST_F(InputDeviceTest, MouseButtonsHeldAndTapped) {
  auto mouse = Mouse();
  ASSERT_EQ(mouse->Acquire(), plat::kInputOk);
  // For each of buttons 0 to 4 only that button's byte is 0x80 among the eight. It stays 0x80
  // while held and goes to 0 after release.
  for (int b = 0; b < 5; ++b) {
    plat::InjectMouseButton(b, true);
    plat::MouseState s = ReadMouse(*mouse);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.buttons[i], i == b ? 0x80 : 0) << "button " << b << " byte " << i;
    EXPECT_EQ(ReadMouse(*mouse).buttons[b], 0x80) << "held";
    plat::InjectMouseButton(b, false);
    EXPECT_EQ(ReadMouse(*mouse).buttons[b], 0) << "let go";
  }
  // A click that goes down and up between two reads still reads as down once.
  plat::InjectMouseButton(0, true);
  plat::InjectMouseButton(0, false);
  EXPECT_EQ(ReadMouse(*mouse).buttons[0], 0x80);
  EXPECT_EQ(ReadMouse(*mouse).buttons[0], 0);
}

TEST_F(InputDeviceTest, KeyboardStateFollowsKeyEvents) {
  auto keyboard = Keyboard();
  ASSERT_EQ(keyboard->Acquire(), plat::kInputOk);
  uint8_t keys[256];
  // The lambda returns void, so ASSERT can be used inside it.
  auto read = [&] { ASSERT_EQ(keyboard->GetDeviceState(256, keys), plat::kInputOk); };

  ASSERT_TRUE(plat::InjectKey(0x1C, true));  // Enter
  ASSERT_TRUE(plat::InjectKey(0x9D, true));  // right Ctrl
  read();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(keys[i], (i == 0x1C || i == 0x9D) ? 0x80 : 0) << i;

  // A repeated key-down does not need two key-ups.
  ASSERT_TRUE(plat::InjectKey(0x1C, true));
  ASSERT_TRUE(plat::InjectKey(0x1C, false));
  ASSERT_TRUE(plat::InjectKey(0x9D, false));
  read();
  EXPECT_EQ(keys[0x1C], 0);
  EXPECT_EQ(keys[0x9D], 0);

  // Two keys with one code: the code is down while either is.
  const int ret = plat::ScancodeFromName("Return"), ret2 = 158;
  ASSERT_EQ(plat::KeyCodeForScancode(ret2), 0x1C);
  plat::InjectScancode(ret, true);
  plat::InjectScancode(ret2, true);
  plat::InjectScancode(ret, false);
  read();
  EXPECT_EQ(keys[0x1C], 0x80);
  plat::InjectScancode(ret2, false);
  read();
  EXPECT_EQ(keys[0x1C], 0);

  // A tap between two reads counts once.
  plat::InjectKey(0x39, true);
  plat::InjectKey(0x39, false);
  read();
  EXPECT_EQ(keys[0x39], 0x80);
  read();
  EXPECT_EQ(keys[0x39], 0);

  // Code 0 and code 0xFF belong to no key, so InjectKey refuses them and returns false.
  EXPECT_FALSE(plat::InjectKey(0, true));
  EXPECT_FALSE(plat::InjectKey(0xFF, true));  // no key has this code
}

TEST_F(InputDeviceTest, DeactivationTakesForegroundDevicesAwayUntilAcquiredAgain) {
  auto mouse = Mouse();
  auto keyboard = Keyboard();
  auto background = Mouse(plat::kInputBackground | plat::kInputNonExclusive);
  ASSERT_EQ(mouse->Acquire(), plat::kInputOk);
  ASSERT_EQ(keyboard->Acquire(), plat::kInputOk);
  ASSERT_EQ(background->Acquire(), plat::kInputOk);
  plat::InjectKey(0x1E, true);

  // Deactivation drops only foreground devices; the background mouse stays acquired.
  window_.Deactivate();
  EXPECT_FALSE(mouse->acquired());
  EXPECT_TRUE(background->acquired());
  plat::InjectMouseMotion(9, 9);
  plat::InjectMouseButton(0, true);
  plat::InjectMouseButton(0, false);
  plat::MouseState s{};
  // x is preset to 1234 to show that a read returning kInputLost writes nothing to the buffer.
  s.x = 1234;
  EXPECT_EQ(mouse->GetDeviceState(sizeof s, &s), plat::kInputLost);
  EXPECT_EQ(s.x, 1234) << "a failed read leaves the buffer alone";
  uint8_t keys[256] = {};
  EXPECT_EQ(keyboard->GetDeviceState(256, keys), plat::kInputLost);
  // While the window is inactive, Acquire answers kInputOtherAppHasPriority.
  EXPECT_EQ(mouse->Acquire(), plat::kInputOtherAppHasPriority);
  // The background device counts the motion of 9 made while the window was inactive.
  EXPECT_EQ(ReadMouse(*background).x, 9) << "a background device reads on";

  window_.Activate();
  // Activation alone does not acquire again: the read still returns kInputLost until Acquire is
  // called.
  EXPECT_EQ(mouse->GetDeviceState(sizeof s, &s), plat::kInputLost) << "activation alone does not acquire";
  ASSERT_EQ(mouse->Acquire(), plat::kInputOk);
  ASSERT_EQ(keyboard->Acquire(), plat::kInputOk);
  // Motion and the click made while unacquired are dropped. Key 0x1E, held since before the
  // deactivation, reads as down.
  s = ReadMouse(*mouse);
  EXPECT_EQ(s.x, 0) << "motion while unacquired is not counted";
  EXPECT_EQ(s.buttons[0], 0) << "nor a click";
  ASSERT_EQ(keyboard->GetDeviceState(256, keys), plat::kInputOk);
  EXPECT_EQ(keys[0x1E], 0x80) << "a key still held reads as down after acquiring again";

  // Acquiring an acquired device, or unacquiring an unacquired one, gives kInputNoEffect. A read
  // after an explicit Unacquire gives kInputNotAcquired, not kInputLost.
  EXPECT_EQ(mouse->Acquire(), plat::kInputNoEffect);
  EXPECT_EQ(mouse->Unacquire(), plat::kInputOk);
  EXPECT_EQ(mouse->GetDeviceState(sizeof s, &s), plat::kInputNotAcquired);
  EXPECT_EQ(mouse->Unacquire(), plat::kInputNoEffect);
}

TEST_F(InputDeviceTest, WarpIsSeenByTheNextCursorReadAndAddsNoMovement) {
  auto mouse = Mouse();
  ASSERT_EQ(mouse->Acquire(), plat::kInputOk);
  plat::InjectMouseMotion(window_.handle(), 10, 20, 1, 1);
  // The warp sets the cursor, yet the read returns only the motion made before it, (1,1). The next
  // motion then adds (2,-1).
  plat::WarpInputCursor(window_.handle(), 400, 300);
  EXPECT_EQ(window_.Cursor(), (plat::Point{400, 300}));
  plat::MouseState s = ReadMouse(*mouse);
  EXPECT_EQ(s.x, 1);
  EXPECT_EQ(s.y, 1);
  plat::InjectMouseMotion(window_.handle(), 402, 299, 2, -1);
  EXPECT_EQ(window_.Cursor(), (plat::Point{402, 299}));
  s = ReadMouse(*mouse);
  EXPECT_EQ(s.x, 2);
  EXPECT_EQ(s.y, -1);
}

TEST_F(InputDeviceTest, MisuseAndInjectedFaultsAreRefused) {
  std::unique_ptr<plat::InputDevice> d;
  ASSERT_EQ(system_->CreateDevice(plat::InputDeviceKind::kSystemKeyboard, &d), plat::kInputOk);
  // Acquire before a data format is set is refused. A keyboard refuses the mouse state size. A
  // foreground level needs a non-exclusive flag, cannot be combined with background, and needs a
  // known window. Acquire then succeeds here with no accepted cooperative level. Reads refuse a
  // buffer smaller than 256 bytes and a null buffer.
  EXPECT_EQ(d->Acquire(), plat::kInputInvalidParam) << "no format yet";
  EXPECT_EQ(d->SetDataFormat(plat::kMouseStateSize), plat::kInputInvalidParam);
  const uint32_t fg = plat::kInputForeground | plat::kInputNonExclusive;
  EXPECT_EQ(d->SetCooperativeLevel(window_.handle(), plat::kInputForeground), plat::kInputInvalidParam);
  EXPECT_EQ(d->SetCooperativeLevel(window_.handle(), fg | plat::kInputBackground), plat::kInputInvalidParam);
  EXPECT_EQ(d->SetCooperativeLevel(0, fg), plat::kInputInvalidParam) << "foreground needs a window";
  EXPECT_EQ(d->SetCooperativeLevel(window_.handle() + 100, fg), plat::kInputInvalidParam);
  ASSERT_EQ(d->SetDataFormat(256), plat::kInputOk);
  ASSERT_EQ(d->Acquire(), plat::kInputOk);
  uint8_t keys[256];
  EXPECT_EQ(d->GetDeviceState(20, keys), plat::kInputInvalidParam);
  EXPECT_EQ(d->GetDeviceState(256, nullptr), plat::kInputInvalidParam);

  // An injected creation fault returns kInputFailed and leaves the output null. Once the fault is
  // cleared, creation succeeds again.
  plat::SetInputFault(plat::InputFault::kCreateDevice, plat::kInputFailed);
  std::unique_ptr<plat::InputDevice> none;
  EXPECT_EQ(system_->CreateDevice(plat::InputDeviceKind::kSystemMouse, &none), plat::kInputFailed);
  EXPECT_EQ(none, nullptr);
  plat::SetInputFault(plat::InputFault::kCreateDevice, 0);
  EXPECT_EQ(system_->CreateDevice(plat::InputDeviceKind::kSystemMouse, &none), plat::kInputOk);
}

}  // namespace
