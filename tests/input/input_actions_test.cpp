// The per-frame input word through the running application: mouse and key bits, the bindings of
// [keyboard] with their defaults, the key pairs, pressed / held / released, the devices' start-up
// and a device that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/input_action.h"
#include "engine/app/morvane.h"
#include "platform/input/input.h"
#include "tests/support/frame_harness.h"

using testing_support::FrameHarness;
using testing_support::Sjis;

namespace {

class InputActionsTest : public ::testing::Test {
 protected:
  void Start(const std::string& keyboard_section = "") {
    if (!keyboard_section.empty()) h_.WriteSettings("[keyboard]\n" + keyboard_section);
    ASSERT_TRUE(h_.Start());
    h_.Step(2);  // the devices are acquired by the window's activation, handled after the first frame
  }
  // Runs one frame and answers its input word.
  uint32_t Frame() {
    h_.Step();
    return h_.App().Input().current;
  }
  uint32_t FrameWithKey(uint8_t code) {
    EXPECT_TRUE(plat::InjectKey(code, true)) << int{code};
    uint32_t word = Frame();
    plat::InjectKey(code, false);
    EXPECT_EQ(Frame(), 0u) << "after letting go of " << int{code};
    return word;
  }

  FrameHarness h_;
};

TEST_F(InputActionsTest, MouseButtonsMovementAndWheel) {
  Start();
  struct Row {
    const char* what;
    void (*act)(plat::WindowHandle);
    uint32_t word;
  };
  const Row rows[] = {
      {"nothing", [](plat::WindowHandle) {}, 0},
      {"left down", [](plat::WindowHandle) { plat::InjectMouseButton(0, true); }, INPUT_MOUSE0},
      {"left held, moved right and up", [](plat::WindowHandle w) { plat::InjectMouseMotion(w, 405, 297, 5, -3); },
       INPUT_MOUSE0 | INPUT_MOVE_RIGHT | INPUT_MOVE_UP},
      {"left up; right, middle and first side button down; wheel away",
       [](plat::WindowHandle) {
         plat::InjectMouseButton(0, false);
         for (int b = 1; b <= 3; ++b) plat::InjectMouseButton(b, true);
         plat::InjectMouseWheel(1);
       },
       INPUT_MOUSE1 | INPUT_MOUSE2 | INPUT_MOUSE3 | INPUT_WHEEL_UP},
      {"buttons up; moved left and down; wheel back",
       [](plat::WindowHandle w) {
         for (int b = 1; b <= 3; ++b) plat::InjectMouseButton(b, false);
         plat::InjectMouseMotion(w, 404, 299, -1, 2);
         plat::InjectMouseWheel(-2);
       },
       INPUT_MOVE_LEFT | INPUT_MOVE_DOWN | INPUT_WHEEL_DOWN},
      {"still: the movement bits say nothing of the position", [](plat::WindowHandle) {}, 0},
      {"movements that cancel out within a frame",
       [](plat::WindowHandle w) {
         plat::InjectMouseMotion(w, 410, 299, 6, 0);
         plat::InjectMouseMotion(w, 404, 299, -6, 0);
       },
       0},
      {"second side button: not part of the word", [](plat::WindowHandle) { plat::InjectMouseButton(4, true); }, 0},
  };
  for (const Row& row : rows) {
    row.act(h_.Window());
    EXPECT_EQ(Frame(), row.word) << row.what;
  }
  EXPECT_EQ(h_.App().Input().mouse.GetCursorPoint(), (plat::Point{404, 299}));
}

TEST_F(InputActionsTest, DefaultBindings) {
  Start();
  const std::pair<uint8_t, uint32_t> keys[] = {
      {28, INPUT_OK | INPUT_MESPG},    // Enter
      {156, INPUT_OK | INPUT_MESPG},   // keypad Enter
      {1, INPUT_CANCEL | INPUT_MENU},  // Esc
      {200, INPUT_UP},
      {208, INPUT_DOWN},
      {203, INPUT_LEFT},
      {205, INPUT_RIGHT},
      {57, INPUT_MESHIDE},  // Space
      {67, INPUT_CONFIG},   // F9
      {15, INPUT_BKLOG},    // Tab
      {29, INPUT_SKIP},
      {157, INPUT_SKIP},  // both Ctrl keys
      {14, INPUT_AUTO},   // Backspace
      {59, INPUT_MODE},
      {61, INPUT_QSAVE},
      {62, INPUT_QLOAD},
      {63, INPUT_BOSS},  // F1 F3 F4 F5
      {0x1E, 0},
      {42, 0},
      {56, 0},
      {60, 0},  // A, Shift, Alt, F2: unbound
  };
  for (const auto& [code, word] : keys) EXPECT_EQ(FrameWithKey(code), word) << "key " << int{code};
}

// Values from the settings file: 0 unbinds, a pair key binds both keys of its pair, a larger
// number binds the key of its low byte (256 unbinds, 284 is Enter, -1 is 255), a value without
// digits reads as 0, and keys not given keep their defaults.
TEST_F(InputActionsTest, BindingsFromTheSettingsFile) {
  Start(
      "ok=0\n"
      "skip=157\n"
      "meshide=54\n"
      "auto=56\n"
      "bklog=156\n"
      "cancel=256\n"
      "menu=284\n"
      "boss=-1\n"
      "qsave=none\n"
      "mode=  30\n");
  const std::pair<uint8_t, uint32_t> keys[] = {
      {28, INPUT_MESPG | INPUT_BKLOG | INPUT_MENU},   // Enter: ok unbound; bklog through the Enter pair
      {156, INPUT_MESPG | INPUT_BKLOG | INPUT_MENU},  // keypad Enter
      {29, INPUT_SKIP},
      {157, INPUT_SKIP},  // Ctrl pair
      {42, INPUT_MESHIDE},
      {54, INPUT_MESHIDE},  // Shift pair
      {56, INPUT_AUTO},
      {184, INPUT_AUTO},  // Alt pair
      {1, 0},             // Esc: cancel unbound, menu moved to Enter
      {63, 0},            // F5: boss moved to 255, which no key gives
      {61, 0},            // F3: qsave unbound
      {0x1E, INPUT_MODE},
      {59, 0},  // A took mode from F1
      {14, 0},
      {57, 0},
      {15, 0},  // Backspace, Space and Tab gave their actions away
      {200, INPUT_UP},
      {62, INPUT_QLOAD},  // defaults kept
  };
  for (const auto& [code, word] : keys) EXPECT_EQ(FrameWithKey(code), word) << "key " << int{code};
}

TEST_F(InputActionsTest, PressedHeldAndReleased) {
  Start();
  CMorvane& app = h_.App();
  plat::InjectKey(57, true);  // Space: meshide
  struct Expect {
    bool pressed, held, released;
  };
  auto check = [&](const char* when, Expect e) {
    EXPECT_EQ(app.IsPressed(INPUT_MESHIDE), e.pressed) << when;
    EXPECT_EQ(app.IsHeld(INPUT_MESHIDE), e.held) << when;
    EXPECT_EQ(app.IsReleased(INPUT_MESHIDE), e.released) << when;
  };
  Frame();
  check("first frame", {true, true, false});
  Frame();
  check("second frame", {false, true, false});
  Frame();
  check("third frame", {false, true, false});
  plat::InjectKey(57, false);
  Frame();
  check("let go", {false, false, true});
  Frame();
  check("after", {false, false, false});

  // A mask of several bits is pressed when one of them is new, though another is held.
  plat::InjectKey(200, true);
  Frame();
  plat::InjectKey(208, true);
  Frame();
  EXPECT_TRUE(app.IsPressed(INPUT_UP | INPUT_DOWN));
  EXPECT_FALSE(app.IsPressed(INPUT_UP));
  plat::InjectKey(200, false);
  Frame();
  EXPECT_TRUE(app.IsReleased(INPUT_UP | INPUT_DOWN));
  EXPECT_TRUE(app.IsHeld(INPUT_UP | INPUT_DOWN));

  // A tap between two frames is still seen.
  plat::InjectKey(208, false);
  Frame();
  plat::InjectKey(14, true);
  plat::InjectKey(14, false);
  Frame();
  EXPECT_TRUE(app.IsPressed(INPUT_AUTO));
  Frame();
  EXPECT_TRUE(app.IsReleased(INPUT_AUTO));
}

TEST_F(InputActionsTest, AnInactiveWindowGivesNoInputUntilActiveAgain) {
  Start();
  plat::InjectKey(28, true);
  plat::InjectMouseButton(0, true);
  EXPECT_EQ(Frame(), INPUT_MOUSE0 | INPUT_OK | INPUT_MESPG);

  h_.Activate(plat::kActivateInactive);
  h_.PumpMessages();
  EXPECT_EQ(Frame(), 0u);
  EXPECT_TRUE(h_.App().IsReleased(INPUT_OK));
  EXPECT_EQ(Frame(), 0u);

  // A click activation leaves the devices unacquired: the first reading fails and acquires them.
  h_.Activate(plat::kActivateClick);
  h_.PumpMessages();
  EXPECT_EQ(Frame(), 0u);
  EXPECT_EQ(Frame(), INPUT_MOUSE0 | INPUT_OK | INPUT_MESPG);

  h_.Activate(plat::kActivateInactive);
  h_.PumpMessages();
  EXPECT_EQ(Frame(), 0u);
  h_.Activate(plat::kActivateActive);  // acquires at once
  h_.PumpMessages();
  EXPECT_EQ(Frame(), INPUT_MOUSE0 | INPUT_OK | INPUT_MESPG);
}

TEST_F(InputActionsTest, ADeviceThatCannotBeReadContributesNothingAndTheOtherStillDoes) {
  Start();
  plat::InjectKey(1, true);
  plat::InjectMouseButton(1, true);
  ASSERT_EQ(Frame(), INPUT_MOUSE1 | INPUT_CANCEL | INPUT_MENU);
  h_.App().Input().mouse.Unacquire();
  plat::SetInputFault(plat::InputFault::kAcquire, plat::kInputFailed);
  EXPECT_EQ(Frame(), INPUT_CANCEL | INPUT_MENU);
  EXPECT_EQ(Frame(), INPUT_CANCEL | INPUT_MENU);
  EXPECT_TRUE(h_.App().IsHeld(INPUT_CANCEL));
  plat::SetInputFault(plat::InputFault::kAcquire, 0);
  EXPECT_EQ(Frame(), INPUT_CANCEL | INPUT_MENU) << "this reading fails and acquires";
  EXPECT_EQ(Frame(), INPUT_MOUSE1 | INPUT_CANCEL | INPUT_MENU);
}

TEST_F(InputActionsTest, CursorPointWarpAndCursorKind) {
  Start();
  CMorvane& app = h_.App();
  h_.MouseMove(120, 80);
  Frame();
  EXPECT_EQ(app.Input().mouse.GetCursorPoint(), (plat::Point{120, 80}));
  plat::WarpInputCursor(h_.Window(), 640, 480);
  EXPECT_EQ(Frame(), 0u) << "a warp is no movement";
  EXPECT_EQ(app.Input().mouse.GetCursorPoint(), (plat::Point{640, 480}));

  // The frame shows the pressed cursor while the left button is held, unless a screen chose the
  // cross.
  plat::InjectMouseButton(0, true);
  Frame();
  EXPECT_EQ(app.Input().cursor_kind, 1);
  plat::InjectMouseButton(0, false);
  Frame();
  EXPECT_EQ(app.Input().cursor_kind, 0);
  app.SetCursorKind(2);
  plat::InjectMouseButton(0, true);
  Frame();
  EXPECT_EQ(app.Input().cursor_kind, 2);
}

// A device that cannot be made ends the start-up with its own box, then the input one.
void ExpectStartUpToFail(int successful_creations, const char* device_box) {
  FrameHarness h;
  plat::SetInputFault(plat::InputFault::kCreateDevice, plat::kInputFailed, successful_creations);
  EXPECT_FALSE(h.Start());
  auto boxes = h.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, Sjis(device_box));
  EXPECT_EQ(boxes[1].text, Sjis("入力の初期化が失敗しました"));
  EXPECT_EQ(boxes[1].caption, Sjis("システムエラー"));
}

TEST(InputStartUp, AMouseFailureEndsTheStartUp) {
  ExpectStartUpToFail(0, "マウスの初期化が失敗しました");
}

TEST(InputStartUp, AKeyboardFailureEndsTheStartUp) {
  ExpectStartUpToFail(1, "キーボードの初期化が失敗しました");
}

}  // namespace
