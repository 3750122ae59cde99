// The mouse and keyboard wrappers: creation and its failures, reads that fail while the window
// has no focus and recover by acquiring again, and the range checks of buttons, axes and keys.
#include <gtest/gtest.h>

#include "media/input/di_keyboard.h"
#include "media/input/di_mouse.h"
#include "platform/input/input.h"
#include "tests/input/input_window.h"

namespace {

// Gtest builds a new fixture for each test, so every test gets its own InputWindow. Its handle is
// what Create binds to, and its Deactivate and Activate drive the focus cases.
class DIDevicesTest : public ::testing::Test {
 protected:
  plat::WindowHandle Window() const { return window_.handle(); }
  input_test::InputWindow window_;
};

// The first Update fails because nothing has acquired the device yet, and that failing read is
// what acquires it. The motion (3,-4) made before acquisition is not counted, so axis 0 and axis 1
// show only the later (-10,10). Axis 2 is the wheel: InjectMouseWheel(2) reads as 240, which is
// 120 per notch. Axis 3, axis -1, button 8 and button -1 are out of range and read as 0 or false.
TEST_F(DIDevicesTest, MouseReadsButtonsAxesAndCursorPoint) {
  CDIMouse mouse;
  ASSERT_TRUE(mouse.Create(Window(), true, true));
  plat::InjectMouseMotion(Window(), 100, 50, 3, -4);
  EXPECT_FALSE(mouse.Update()) << "not acquired yet: the first read fails and acquires";
  EXPECT_EQ(mouse.GetCursorPoint().x, 100) << "the cursor point is taken even when the read fails";
  plat::InjectMouseMotion(Window(), 90, 60, -10, 10);
  plat::InjectMouseButton(1, true);
  plat::InjectMouseWheel(2);
  ASSERT_TRUE(mouse.Update());
  EXPECT_EQ(mouse.GetAxis(0), -10);
  EXPECT_EQ(mouse.GetAxis(1), 10);
  EXPECT_EQ(mouse.GetAxis(2), 240);
  EXPECT_EQ(mouse.GetAxis(3), 0);
  EXPECT_EQ(mouse.GetAxis(-1), 0);
  EXPECT_FALSE(mouse.GetButton(0));
  EXPECT_TRUE(mouse.GetButton(1));
  EXPECT_FALSE(mouse.GetButton(8));
  EXPECT_FALSE(mouse.GetButton(-1));
  EXPECT_EQ(mouse.GetCursorPoint(), (plat::Point{90, 60}));

  // A warp moves the cursor point but adds no relative movement. The next read therefore shows
  // (7,8) with both axes at 0.
  plat::WarpInputCursor(Window(), 7, 8);
  ASSERT_TRUE(mouse.Update());
  EXPECT_EQ(mouse.GetCursorPoint(), (plat::Point{7, 8}));
  EXPECT_EQ(mouse.GetAxis(0), 0);
  EXPECT_EQ(mouse.GetAxis(1), 0);
}

// Deactivating the window makes reads fail; they work again once the device is acquired, either
// by the window's activation or by the failed read itself after the window is active again.
TEST_F(DIDevicesTest, DeactivationAndReactivation) {
  // The loop runs the same scenario for both ways of acquiring again. ResetInputState at the top
  // stops the second pass from inheriting key 1 and button 0 from the first.
  for (bool activation_acquires : {true, false}) {
    SCOPED_TRACE(activation_acquires ? "acquired on activation" : "acquired by the failed read");
    plat::ResetInputState();
    CDIKeyboard keyboard;
    CDIMouse mouse;
    ASSERT_TRUE(keyboard.Create(Window(), true, true));
    ASSERT_TRUE(mouse.Create(Window(), true, true));
    ASSERT_TRUE(keyboard.Acquire());
    ASSERT_TRUE(mouse.Acquire());
    plat::InjectKey(28, true);
    plat::InjectMouseButton(0, true);
    ASSERT_TRUE(keyboard.GetDeviceState());
    ASSERT_TRUE(mouse.Update());
    EXPECT_TRUE(keyboard.GetKey(28));

    // Deactivation takes both foreground devices away. The keyboard's buffer keeps key 28 as down
    // because a failed read does not overwrite it.
    window_.Deactivate();
    EXPECT_FALSE(keyboard.GetDeviceState());
    EXPECT_FALSE(mouse.Update());
    EXPECT_TRUE(keyboard.GetKey(28)) << "the buffer keeps the last state";
    EXPECT_FALSE(keyboard.GetDeviceState()) << "cannot acquire while the window is inactive";
    EXPECT_FALSE(keyboard.Acquire());

    // These key changes happen while the window is inactive. After acquiring again the read shows
    // the current keys: 28 up, 1 down. Button 0 was never let go, so it still reads as down.
    plat::InjectKey(28, false);
    plat::InjectKey(1, true);
    window_.Activate();
    if (activation_acquires) {
      EXPECT_TRUE(keyboard.Acquire());
      EXPECT_TRUE(mouse.Acquire());
    } else {
      // Here nothing acquires on activation. Each failed read acquires its device, so the
      // unconditional reads below succeed.
      EXPECT_FALSE(keyboard.GetDeviceState());
      EXPECT_FALSE(mouse.Update());
    }
    ASSERT_TRUE(keyboard.GetDeviceState());
    ASSERT_TRUE(mouse.Update());
    EXPECT_FALSE(keyboard.GetKey(28));
    EXPECT_TRUE(keyboard.GetKey(1));
    EXPECT_TRUE(mouse.GetButton(0));
  }
}

// GetKey only accepts 0 to 255. 0xDC + 256 is not folded back onto 0xDC, so it answers false even
// though 0xDC is down.
TEST_F(DIDevicesTest, KeyCodesOutOfRangeAnswerFalse) {
  CDIKeyboard keyboard;
  ASSERT_TRUE(keyboard.Create(Window(), true, true));
  ASSERT_TRUE(keyboard.Acquire());
  plat::InjectKey(0xDC, true);  // right GUI
  ASSERT_TRUE(keyboard.GetDeviceState());
  EXPECT_TRUE(keyboard.GetKey(0xDC));
  EXPECT_FALSE(keyboard.GetKey(0xDC + 256));
  EXPECT_FALSE(keyboard.GetKey(256));
  EXPECT_FALSE(keyboard.GetKey(-1));
}

// Each step of creation that can fail, and whether the failure stops it. A failed creation leaves
// nothing behind: the next one starts afresh.
TEST_F(DIDevicesTest, CreationFailures) {
  // Each case names the creation step that fails and whether Create still returns true. A failed
  // SetCooperativeLevel does not stop creation, and Acquire and reads work afterwards.
  struct Case {
    plat::InputFault fault;
    bool created;
  };
  const Case cases[] = {
      {plat::InputFault::kCreateSystem, false},
      {plat::InputFault::kCreateDevice, false},
      {plat::InputFault::kSetDataFormat, false},
      {plat::InputFault::kSetCooperativeLevel, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    plat::ResetInputState();
    // Key 28 is held before the keyboard exists, and the final GetKey expects it down. So a read
    // reports keys pressed before creation.
    plat::InjectKey(28, true);
    CDIKeyboard keyboard;
    // The fault is set only around the first Create, so the recovery steps run without it.
    plat::SetInputFault(c.fault, plat::kInputFailed);
    EXPECT_EQ(keyboard.Create(Window(), true, true), c.created);
    plat::SetInputFault(c.fault, 0);
    if (!c.created) {
      EXPECT_FALSE(keyboard.Acquire());
      EXPECT_FALSE(keyboard.GetDeviceState());
      EXPECT_FALSE(keyboard.GetKey(28));
      // After a failed creation a second Create on the same object succeeds.
      EXPECT_TRUE(keyboard.Create(Window(), true, true));
    }
    ASSERT_TRUE(keyboard.Acquire());
    ASSERT_TRUE(keyboard.GetDeviceState());
    EXPECT_TRUE(keyboard.GetKey(28));
  }
}

TEST_F(DIDevicesTest, SecondCreateChangesNothingAndReleaseEndsReads) {
  CDIMouse mouse;
  ASSERT_TRUE(mouse.Create(Window(), true, true));
  ASSERT_TRUE(mouse.Acquire());
  // A second Create returns false even with a null window and no flags, and leaves the existing
  // device as it was. It stays acquired and it stays foreground, as the deactivated read shows.
  EXPECT_FALSE(mouse.Create(0, false, false));
  plat::InjectMouseMotion(1, 0);
  ASSERT_TRUE(mouse.Update()) << "still the same acquired device";
  EXPECT_EQ(mouse.GetAxis(0), 1);
  window_.Deactivate();
  EXPECT_FALSE(mouse.Update()) << "still a foreground device";
  window_.Activate();

  // After Release, Update, Acquire and Unacquire all return false. Release may be called again,
  // and Create then makes a fresh device.
  mouse.Release();
  EXPECT_FALSE(mouse.Update());
  EXPECT_FALSE(mouse.Acquire());
  EXPECT_FALSE(mouse.Unacquire());
  mouse.Release();  // harmless twice
  EXPECT_TRUE(mouse.Create(Window(), true, true));
}

}  // namespace
