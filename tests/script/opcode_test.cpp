// Every opcode of the script stage with its edge cases, in one table: each case is a scene whose
// script runs one batch from its start.
#include <climits>
#include <cstdio>
#include <functional>

#include "engine/ui/button_tables.h"
#include "tests/script/interpreter_fixture.h"

namespace script_test {
namespace {

// One row of the table: the scene's commands run in a single Frame from the batch sub-state. The
// row names the sub-state expected afterwards, the script position, the message boxes in order and
// an optional check on the application. In the boxes, "%FILE%" is replaced by that scene's script
// file name.
struct OpcodeCase {
  const char* name;
  const char* commands;  // the script, one command per line
  int32_t sub;           // sub-state after the batch
  // Counts the commands fetched, so a command that stops the batch leaves the rest unread. For
  // example, "end\nnop" stops at 1, and "goto 702 0 -1\nflag 703 1" reaches 2.
  int32_t cursor;        // commands fetched
  std::vector<std::string> boxes;
  std::function<void(CMorvane&)> check;
};

// Shared text of the box for flag number 1000. It is expected from func, goto and jump operands
// alike.
const char kRangeBox[] = "フラグ範囲指定エラー(1000)";

// Scene numbers come from a row's index plus one, so the table's order fixes each scene's file
// name. Order also matters because flags are not reset between rows: several rows expect a value
// that an earlier row left behind.
std::vector<OpcodeCase> Cases() {
  // Each helper returns a check that captures its arguments by value, so it can run after Cases()
  // has returned.
  auto reg = [](int32_t v) { return [v](CMorvane& a) { EXPECT_EQ(a.GetResultRegister(), v); }; };
  auto flag = [](int f, int32_t v) { return [f, v](CMorvane& a) { EXPECT_EQ(a.SPTGetFlagValue(f), v); }; };
  // Flag 27 and the message window's option button (-1: not there).
  auto status_button = [](int32_t value, int32_t button) {
    // The expected button id is -1 when the option button is absent from the message window's
    // context, as the "status button off" row expects.
    return [value, button](CMorvane& a) {
      EXPECT_EQ(a.SPTGetFlagValue(27), value);
      EXPECT_EQ(a.Ui().button_manager.FindButton(button_tables::kMessageOptionId).id, button);
    };
  };
  // Arithmetic rows trace two's-complement wrapping. 2147483647 + 1 gives INT_MIN, and 65536 *
  // 65536 = 2^32 leaves 0 in 32 bits. Division truncates, so -7 / 2 is -3. Rows after an error
  // expect the register still at the 0 the loop sets.
  return {
      {"nop and flag continue to the end", "nop\nflag 500 3\nnop", 500, 3, {}, flag(500, 3)},
      {"mes shows a page", "mes 0 0 0 1\nnop", 110, 1, {}, nullptr},
      {"opcode 16 is undefined", "op 16\nnop", 100, 1, {"未定義のスクリプトコマンド(16)"}, nullptr},
      {"opcode 27 is undefined", "op 27", 100, 1, {"未定義のスクリプトコマンド(27)"}, nullptr},
      {"opcode 30 is undefined", "op 30", 100, 1, {"未定義のスクリプトコマンド(30)"}, nullptr},
      {"opcode 31 is undefined", "op 31", 100, 1, {"未定義のスクリプトコマンド(31)"}, nullptr},
      {"opcode 40 is undefined", "op 40", 100, 1, {"未定義のスクリプトコマンド(40)"}, nullptr},
      {"opcode 0 is undefined", "op 0", 100, 1, {"未定義のスクリプトコマンド(0)"}, nullptr},
      {"a negative opcode is undefined", "op -5", 100, 1, {"未定義のスクリプトコマンド(-5)"}, nullptr},
      {"add leaves the flags alone", "func 1 1 5 1 7", 100, 1, {}, reg(12)},
      {"add wraps", "func 1 1 2147483647 1 1", 100, 1, {}, reg(INT_MIN)},
      {"subtract wraps", "func 2 1 -2147483648 1 1", 100, 1, {}, reg(INT_MAX)},
      {"multiply wraps", "func 3 1 65536 1 65536", 100, 1, {}, reg(0)},
      {"divide truncates toward zero", "func 4 1 -7 1 2", 100, 1, {}, reg(-3)},
      {"INT_MIN / -1 wraps", "func 4 1 -2147483648 1 -1", 100, 1, {}, reg(INT_MIN)},
      {"divide by zero", "func 4 1 5 1 0", 100, 1, {"FN_DIV\nフラグ演算０割り例外発生"}, reg(0)},
      {"move into an immediate", "func 0 1 5 1 3", 100, 1, {"FN_MOV\n即値に代入することはできません"}, nullptr},
      {"move into a flag", "func 0 0 600 1 42", 100, 1, {}, flag(600, 42)},
      {"move into the register", "func 0 0 -1 1 42", 100, 1, {}, reg(42)},
      {"sum stored by a move", "func 1 1 40 1 2\nfunc 0 0 601 0 -1", 100, 1, {}, flag(601, 0)},
      {"undefined operator", "func 9 1 1 1 1", 100, 1, {"SC_FUNC\n未定義の演算子(9)"}, nullptr},
      {"operand flag out of range", "func 1 0 1000 1 1", 100, 1, {kRangeBox}, reg(0)},
      {"operand kind unknown", "func 1 2 5 1 1", 100, 1, {"フラグ種類エラー(2)"}, reg(0)},
      {"compare equal", "comp 0 1 3 1 3", 100, 1, {}, reg(1)},
      {"compare less (signed)", "comp 1 1 -1 1 0", 100, 1, {}, reg(1)},
      {"compare greater", "comp 2 1 -1 1 0", 100, 1, {}, reg(0)},
      {"compare at most", "comp 3 1 4 1 4", 100, 1, {}, reg(1)},
      {"compare at least", "comp 4 1 3 1 4", 100, 1, {}, reg(0)},
      {"compare unequal", "comp 5 1 3 1 4", 100, 1, {}, reg(1)},
      {"compare undefined", "comp 6 1 3 1 4", 100, 1, {"SC_COMP\n未定義の演算子(6)"}, nullptr},
      {"goto condition out of range", "goto 1000 0 1\nnop", 100, 1, {kRangeBox}, nullptr},
      {"goto -1 stays", "goto 702 0 -1\nflag 703 1", 500, 2, {}, flag(703, 1)},
      {"goto when set", "flag 702 1\ngoto 702 3 0\nflag 706 1\nnop", 500, 4, {}, flag(706, 0)},
      {"goto forward when zero", "goto 704 1 2\nflag 707 5\nmes 0 0 0 1", 110, 3, {}, flag(707, 0)},
      {"goto outside the script",
       "goto 0 99 99\nflag 705 1",
       500,
       2,
       {"スクリプトの位置が範囲外です\nfilename : %FILE%\nposition : 99"},
       flag(705, 1)},
      {"jump to -1 ends the batch", "jump 0 1 0 1 -1\nnop", 100, 1, {}, nullptr},
      {"jump to another script", "jump 0 1 5 1 1", 0, 0, {}, nullptr},  // the loaded script is checked below
      {"jump condition out of range", "jump 1000 1 5 1 1", 100, 1, {kRangeBox}, nullptr},
      {"end", "end\nnop", 500, 1, {}, nullptr},
      {"waitchara", "waitchara", 106, 1, {}, nullptr},
      {"wait 0 waits for the reader", "wait 0", 200, 1, {}, nullptr},
      {"wait waits", "wait 500", 1000, 1, {}, nullptr},
      {"random below a5",
       "misc 10 5",
       100,
       1,
       {},
       [](CMorvane& a) {
         // The value is random, so only the bounds are checked: "misc 10 5" gives 0 to 4.
         EXPECT_GE(a.GetResultRegister(), 0);
         EXPECT_LT(a.GetResultRegister(), 5);
       }},
      {"random of 16 bits",
       "misc 10 0",
       100,
       1,
       {},
       [](CMorvane& a) {
         // An operand of 0 widens the range to 0..65535.
         EXPECT_GE(a.GetResultRegister(), 0);
         EXPECT_LE(a.GetResultRegister(), 65535);
       }},
      {"ending mark",
       "misc 90 4\nmisc 90 200\nmisc 90 -1",
       100,
       1,
       {},
       [](CMorvane& a) { EXPECT_EQ(a.Scenario().script_flags.GetEndingMark(4), 1); }},
      {"end of replay outside a replay continues", "misc 91\nflag 800 1", 500, 2, {}, flag(800, 1)},
      {"option-button notice",
       "misc 75",
       100,
       1,
       {},
       [](CMorvane& a) { EXPECT_EQ(a.Scenario().message_window.option_notice, 1); }},
      {"auto-choice entry", "misc 92 2 5", 100, 1, {}, nullptr},
      {"misc without such a sub-operation ends the batch", "misc 84\nflag 808 1", 100, 1, {}, flag(808, 0)},
      {"all endings continues",
       "misc 100\nflag 801 1",
       500,
       2,
       {},
       [](CMorvane& a) {
         // Flag 3 stays 0 and flag 801 is set, so the batch ran on past "misc 100".
         EXPECT_EQ(a.GetResultRegister(), 0);
         EXPECT_EQ(a.SPTGetFlagValue(3), 0);
         EXPECT_EQ(a.SPTGetFlagValue(801), 1);
       }},
      {"white background after the batch",
       "flag 30 150\nwhite\nnop",
       500,
       3,
       {},
       [](CMorvane& a) {
         // Flag 30 was set to 150 by the row's first command and reads 0 after "white".
         EXPECT_EQ(a.Stages().stage_record.background, kBackgroundWhite);
         EXPECT_EQ(a.SPTGetFlagValue(30), 0);
       }},
      {"black background",
       "black",
       500,
       1,
       {},
       [](CMorvane& a) { EXPECT_EQ(a.Stages().stage_record.background, kBackgroundBlack); }},
      {"flag out of range continues",
       "flag 1000 1\nflag 802 1",
       500,
       2,
       {"SPTSetFlagValue: フラグの範囲が正しくありません\n\tiFlag = 1000\n\tiValue = 1"},
       flag(802, 1)},
      {"pictures",
       "pictures\nnop",
       0,
       1,
       {},
       [](CMorvane& a) {
         // The script stage is pushed under the pictures stage. The sub-state is then 0, so the
         // position is not checked.
         EXPECT_EQ(a.Stages().stage_record.stage, GAMESTAGE_PICTURES);
         EXPECT_EQ(a.GetStackedStage(0), GAMESTAGE_SCRIPT);
       }},
      {"message window off",
       "misc 60",
       100,
       1,
       {},
       [](CMorvane& a) {
         // Switching the window off also disables the button context, as in
         // TheMessageContextFollowsTheWindow.
         EXPECT_FALSE(a.Handoff().Switches().message_window);
         EXPECT_FALSE(a.Ui().button_manager.IsEnabled());
       }},
      {"message window on",
       "misc 61",
       100,
       1,
       {},
       [](CMorvane& a) {
         EXPECT_TRUE(a.Handoff().Switches().message_window);
         EXPECT_TRUE(a.Ui().button_manager.IsEnabled());
       }},
      {"window kind", "misc 74 1", 100, 1, {}, flag(26, 1)},
      {"window kind out of range",
       "misc 74 2",
       100,
       1,
       {"メッセージウィンドウの種類がおかしい EF_C0074_2"},
       flag(26, 1)},
      {"status button", "misc 76 1", 100, 1, {}, status_button(1, button_tables::kMessageOptionId)},
      {"status button out of range",
       "misc 76 -1",
       100,
       1,
       {"不正なパラメータ EF_C0076_-1"},
       status_button(1, button_tables::kMessageOptionId)},
      {"status button off", "misc 76 0", 100, 1, {}, status_button(0, -1)},
      {"viewport from four flags",
       "flag 400 10\nflag 401 20\nflag 402 410\nflag 403 320\nmisc 85 400",
       100,
       5,
       {},
       [](CMorvane& a) {
         // Flag 30 keeps the base of the four flags, 400, whose values 10, 20, 410 and 320 were
         // set by this row's first commands.
         EXPECT_TRUE(a.Scene().viewport.IsActive());
         EXPECT_EQ(a.Scene().viewport.GetRect(), (SpriteRect{10, 20, 410, 320}));
         EXPECT_EQ(a.SPTGetFlagValue(30), 400);
       }},
      {"viewport below 100 is the whole screen",
       "misc 85 99",
       100,
       1,
       {},
       [](CMorvane& a) {
         // Flag 30 still records 99. The next two rows expect that 99 unchanged after their
         // errors.
         EXPECT_FALSE(a.Scene().viewport.IsActive());
         EXPECT_EQ(a.SPTGetFlagValue(30), 99);
       }},
      {"viewport out of range", "misc 85 997", 100, 1, {"ビューポートの指定がおかしいです"}, flag(30, 99)},
      {"moving viewport out of range", "misc 86 -1 500", 100, 1, {"ビューポートの指定がおかしいです"}, flag(30, 99)},
      {"viewport set with a new background is kept for it",
       "black\nmisc 85 400",
       100,
       2,
       {},
       [](CMorvane& a) {
         // The rectangle comes from flags 400..403 left by the "viewport from four flags" row,
         // which is why this row sets none.
         EXPECT_EQ(a.Stages().stage_record.background, kBackgroundBlack);
         EXPECT_TRUE(a.Scene().viewport.IsActive());
         EXPECT_EQ(a.Scene().viewport.GetRect(), (SpriteRect{10, 20, 410, 320}));
         EXPECT_EQ(a.SPTGetFlagValue(30), 400);
       }},
      {"moving viewport: 500 ms are 30 frames",
       "misc 86 400 500",
       100,
       1,
       {},
       [](CMorvane& a) {
         // Only the start of the move is checked here. Its length in frames is traced in
         // AMovingViewportReachesItsTargetAfterTheFramesOfItsMilliseconds.
         EXPECT_TRUE(a.Scene().viewport.IsMoving());
         EXPECT_EQ(a.SPTGetFlagValue(30), 400);
       }},
  };
}

// All rows share one source and one application. Each row resets the stage stack, stage,
// sub-state, result register and boxes before its single frame. Flags carry over from row to row.
TEST_F(InterpreterTest, EveryOpcodeInOneTable) {
  const std::vector<OpcodeCase> cases = Cases();
  std::string source = "act A\ntext: ナレ\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    source += "scene " + std::to_string(i + 1) + "/0\n" + cases[i].commands + "\n";
    // The jump row alone gets a second scene, part 1 of the same number. This is the script the
    // check below expects to be loaded.
    if (std::string(cases[i].name) == "jump to another script") {
      source += "scene " + std::to_string(i + 1) + "/1\n  nop\n";
    }
  }
  Begin(source);
  for (size_t i = 0; i < cases.size(); ++i) {
    const OpcodeCase& c = cases[i];
    SCOPED_TRACE(c.name);
    // Act 0, scene i + 1, part 0: the row's own scene.
    ASSERT_TRUE(App().Scenario().script.Jump(0, static_cast<int>(i + 1), 0));
    App().ClearStageStack();
    App().SetStage(GAMESTAGE_SCRIPT);
    App().SetSubState(GAMESTAGE_SCRIPT, SCRIPT_BATCH);
    App().SetResultRegister(0);
    h_.ClearBoxes();
    Frame();
    EXPECT_EQ(Sub(), c.sub);
    // A sub-state of 0 is expected only by the jump and pictures rows, whose position is not
    // compared.
    if (c.sub != 0) {
      EXPECT_EQ(App().Scenario().script.GetPosition(), c.cursor);
    }
    // "A0012_00.spt" takes 12 characters and the terminator, well within 32 bytes.
    char file[32];
    std::snprintf(file, sizeof file, "A%04d_00.spt", static_cast<int>(i + 1));
    std::vector<std::string> boxes = c.boxes;
    // Six is the length of "%FILE%".
    for (std::string& b : boxes) {
      if (size_t at = b.find("%FILE%"); at != std::string::npos) b.replace(at, 6, file);
    }
    EXPECT_EQ(Boxes(), boxes);
    if (std::string(c.name) == "jump to another script") {
      // Index 7 is the last digit of the part number, so "A0012_00.spt" becomes "A0012_01.spt".
      file[7] = '1';
      EXPECT_STREQ(App().Scenario().script.GetLoadedScriptName().GetString(), file);
    }
    // Runs after the boxes are compared, so a failed check still reports the row through
    // SCOPED_TRACE.
    if (c.check) c.check(App());
  }
}

}  // namespace
}  // namespace script_test

namespace script_test {
namespace {

// Flags 400..403 give the rectangle 200, 150, 600, 450. The first move's 500 ms are expected to
// last 30 frames. The second move's base of 50 is below 100, which means the whole screen.
TEST_F(InterpreterTest, AMovingViewportReachesItsTargetAfterTheFramesOfItsMilliseconds) {
  Begin(
      "act A\ntext: x\nscene 1/0\n  flag 400 200\n  flag 401 150\n  flag 402 600\n  flag 403 450\n"
      "  misc 86 400 500\n  wait 0\n  misc 86 50 -100\n  wait 0\n");
  // Two frames are expected before the batch sub-state: set-up, then scene start.
  ASSERT_EQ(FramesUntil(SCRIPT_BATCH), 2);
  Frame();  // the batch starts the move
  int frames = 0;
  // The cap of 100 frames ends the loop if the viewport never stops moving. The count starts after
  // the frame that began the move.
  while (App().Scene().viewport.IsMoving() && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 30);
  EXPECT_TRUE(App().Scene().viewport.IsActive());
  EXPECT_EQ(App().Scene().viewport.GetRect(), (SpriteRect{200, 150, 600, 450}));

  // Back to the whole screen; no length takes the default 15 frames, and the viewport ends
  // inactive.
  Click();
  Frame();  // the batch
  frames = 0;
  while (App().Scene().viewport.IsMoving() && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 15);
  EXPECT_FALSE(App().Scene().viewport.IsActive());
  EXPECT_TRUE(Boxes().empty());
}

// Set-up reads flag 30 as the base of four flags. Flags 500..503 hold 100, 200, 300 and 400,
// giving the rectangle {100, 200, 300, 400}.
TEST_F(InterpreterTest, TheSetUpTakesTheViewportFromTheFlags) {
  Begin("act A\ntext: x\nscene 1/0\n  wait 0\n");
  for (int i = 0; i < 4; ++i) App().SPTSetFlagValue(500 + i, (i + 1) * 100);
  App().SPTSetFlagValue(30, 500);
  Frame();
  EXPECT_TRUE(App().Scene().viewport.IsActive());
  EXPECT_EQ(App().Scene().viewport.GetRect(), (SpriteRect{100, 200, 300, 400}));
  EXPECT_TRUE(Boxes().empty());

  // 997 is not a valid base. Returning to sub-state 0 runs set-up again, which reports the box and
  // keeps the earlier rectangle.
  App().SPTSetFlagValue(30, 997);
  App().SetSubState(GAMESTAGE_SCRIPT, 0);
  Frame();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"ViewPortフラグが異常です"});
  EXPECT_EQ(App().Scene().viewport.GetRect(), (SpriteRect{100, 200, 300, 400}));
}

}  // namespace
}  // namespace script_test
