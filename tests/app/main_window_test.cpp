// The main window: close and the quit sequence, destroy and quit, maximise and restore, the move
// limit, the pointer, and the whole run loop from start to the end of the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/app/morvane.h"
#include "tests/support/frame_harness.h"

using testing_support::FrameHarness;
using testing_support::Sjis;

namespace {

// A 1x1 cursor file of 32 bits with its hot spot at (0, 0).
std::string TinyCursorFile() {
  std::string f;
  auto u16 = [&f](uint16_t v) { f += char(v & 0xFF), f += char(v >> 8); };
  auto u32 = [&f](uint32_t v) {
    for (int i = 0; i < 4; ++i) f += char((v >> (8 * i)) & 0xFF);
  };
  u16(0), u16(2), u16(1);
  f += char(1), f += char(1), f += char(0), f += char(0);
  u16(0), u16(0), u32(40 + 4 + 4), u32(22);
  u32(40), u32(1), u32(2), u16(1), u16(32), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);
  u32(0xFF102030);  // the pixel
  u32(0);           // its mask row: opaque
  return f;
}

bool IsQuestion(const plat::MessageBoxRecord& box) {
  return box.text == Sjis("よろしいですか？") && box.caption == Sjis("確認") &&
         box.type == plat::MessageBoxType::kOkCancel;
}

// The quit questions asked so far. The data set has no voice archives, so the spoken question
// adds its own box, which is not counted.
size_t Questions(FrameHarness& h) {
  size_t n = 0;
  for (const auto& box : h.Boxes()) n += IsQuestion(box) ? 1 : 0;
  return n;
}

}  // namespace

TEST(MainWindow, CloseAsksAndNoLeavesTheGameWhereItWas) {
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  h.Step();
  h.App().SetStage(GAMESTAGE_SCRIPT);
  h.AnswerBoxesWith(plat::kAnswerCancel);
  h.Close();
  h.PumpMessages();
  EXPECT_EQ(h.Stage(), GAMESTAGE_QUIT);
  EXPECT_TRUE(h.App().Stages().quit_running);
  h.Step(5);  // quit: confirmation pushed; confirmation: set-up, question, leave; quit: the answer
  EXPECT_EQ(Questions(h), 1u);
  EXPECT_EQ(h.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_TRUE(h.Stages().stage_stack.empty());
  EXPECT_FALSE(h.App().Stages().quit_running);
  EXPECT_TRUE(plat::IsWindow(h.Window()));

  // A later request asks again.
  h.Close();
  h.PumpMessages();
  h.Step(5);
  EXPECT_EQ(Questions(h), 2u);
  EXPECT_EQ(h.Stage(), GAMESTAGE_SCRIPT);
}

TEST(MainWindow, CloseRequestsDuringTheQuestionOrTheQuitSequenceAreIgnored) {
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  h.Step();
  h.App().SetStage(GAMESTAGE_SYSTEMMENU);
  int asked = 0;
  h.AnswerBoxes([&](const plat::MessageBoxRecord& box) {
    if (!IsQuestion(box)) return int(plat::kAnswerOk);
    ++asked;
    h.Close();  // Alt+F4 while the question is up
    return int(plat::kAnswerCancel);
  });
  h.Close();
  h.Close();  // a second request while the quit sequence runs
  h.Step(6);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(h.Stage(), GAMESTAGE_SYSTEMMENU);
}

TEST(MainWindow, YesDestroysTheWindowTearsDownAndEndsTheLoop) {
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  h.Step();
  const plat::WindowHandle window = h.Window();
  h.AnswerBoxesWith(plat::kAnswerOk);
  h.Close();
  h.PumpMessages();
  h.Step(7);  // as for no, then the voice wait (500) and the teardown (510)
  EXPECT_FALSE(plat::IsWindow(window));
  EXPECT_EQ(h.Window(), 0u);
  EXPECT_FALSE(h.App().IsFrameTimerRunning());  // the teardown stopped it
  EXPECT_TRUE(h.App().IsQuitting());            // the quit message was taken from the queue
  EXPECT_EQ(h.SubState(GAMESTAGE_QUIT), 900);
  EXPECT_EQ(h.App().Exit(), 0);
}

TEST(MainWindow, TheRunLoopRunsFramesUntilTheWindowIsClosed) {
  FrameHarness h;
  h.RegisterInstall(h.InstallFolder());
  h.AnswerBoxesWith(plat::kAnswerOk);
  // The close waits in the queue for the window that start-up creates first.
  plat::PostMessage(1, plat::kMsgClose, 0, 0);
  EXPECT_EQ(h.App().Run(0, 0, "", plat::kShowDefault), 0);
  EXPECT_GE(h.App().GetFrameCount(), 4u);
  EXPECT_EQ(Questions(h), 1u);
}

TEST(MainWindow, RunAnswersMinusOneWhenStartUpFails) {
  FrameHarness h;
  EXPECT_EQ(h.App().Run(0, 0, "", plat::kShowDefault), -1);
}

TEST(MainWindow, MaximiseIsSwallowedInTheConfigurationConfirmationAndMovieStages) {
  struct Case {
    int32_t stage;
    bool acted;
  } cases[] = {{GAMESTAGE_CONFIG, false},
               {GAMESTAGE_CONFIRM, false},
               {GAMESTAGE_MOVIE, false},
               {GAMESTAGE_SCRIPT, true},
               {GAMESTAGE_TITLE, true}};
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  for (const Case& c : cases) {
    h.App().Scenario().ini_config.window = true;
    h.App().SetStage(c.stage);
    h.Maximize();
    h.PumpMessages();
    EXPECT_EQ(h.App().Scenario().ini_config.window, !c.acted) << c.stage;
    // The window is never maximised by the window system: full screen is the engine's business.
    EXPECT_FALSE(plat::IsMaximized(h.Window())) << c.stage;
  }
}

TEST(MainWindow, RestoreBringsTheWindowBack) {
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  plat::ShowWindow(h.Window(), plat::kShowMinimize);
  ASSERT_TRUE(plat::IsMinimized(h.Window()));
  h.Restore();
  h.PumpMessages();
  EXPECT_FALSE(plat::IsMinimized(h.Window()));
  EXPECT_TRUE(plat::IsWindowVisible(h.Window()));
}

TEST(MainWindow, TheMoveLimitKeepsADraggedWindowOnItsMonitor) {
  struct Case {
    bool limit;
    plat::Rect proposed;
    plat::Rect expected;
  } cases[] = {
      {true, {-50, 10, 756, 639}, {0, 10, 806, 639}},           {true, {1500, -20, 2306, 609}, {1114, 0, 1920, 629}},
      {true, {1500, 900, 2306, 1529}, {1114, 451, 1920, 1080}}, {true, {100, 100, 906, 729}, {100, 100, 906, 729}},
      {false, {-50, -20, 756, 609}, {-50, -20, 756, 609}},
  };
  for (const Case& c : cases) {
    FrameHarness h;
    h.WriteSettings(c.limit ? "[general]\nmovelimit=true\n" : "[general]\n");
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(h.App().GetMainWnd().GetMoveLimit(), c.limit);
    h.Drag(c.proposed);
    plat::Rect now;
    ASSERT_TRUE(plat::GetWindowRect(h.Window(), &now));
    EXPECT_EQ(now, c.expected) << c.proposed.left << "," << c.proposed.top;
    h.App().GetMainWnd().DestroyWindow();
    h.App().CApp::ExitInstance();
  }
}

TEST(MainWindow, ThePointerFollowsTheCursorKind) {
  FrameHarness h;
  h.WriteInstallFile("../start/cur_norm.cur", TinyCursorFile());
  h.WriteInstallFile("../start/cross.cur", TinyCursorFile());
  ASSERT_TRUE(h.Start());
  CMorvane& app = h.App();
  const plat::CursorHandle normal = app.GetCursorHandle();
  EXPECT_NE(normal, 0u);
  h.Step();
  EXPECT_EQ(plat::GetCursor(), normal);
  app.SetCursorKind(1);  // "cur_press.cur" is missing: no pointer, nothing reported
  plat::SetCursor(0);
  h.MouseMove(10, 20);
  h.PumpMessages();
  EXPECT_EQ(plat::GetCursor(), 0u);
  app.SetCursorKind(2);
  h.MouseMove(11, 20);
  h.PumpMessages();
  EXPECT_NE(plat::GetCursor(), 0u);
  EXPECT_NE(plat::GetCursor(), normal);
  h.Step();  // a screen's cross stays through the frame step
  EXPECT_EQ(app.Input().cursor_kind, 2);
  plat::Point p;
  ASSERT_TRUE(plat::GetCursorClientPos(h.Window(), &p));
  EXPECT_EQ(p, (plat::Point{11, 20}));
  EXPECT_TRUE(h.Boxes().empty());
}

TEST(MainWindow, APaintPresentsTheLastFrameAgainWhileNothingIsDrawn) {
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  CMorvane& app = h.App();
  h.Step(2);
  const auto presented = [&] { return app.Graphics().d3d.GetDevice()->GetPresentedFrame(); };
  const plat::PresentedFrame last = presented();
  ASSERT_GT(last.count, 0u);
  // A screen setting itself up (or a question in a box) holds the drawing.
  app.SetRenderSuspended(true);
  h.Step(3);
  EXPECT_EQ(presented().count, last.count);
  plat::SendMessage(h.Window(), plat::kMsgPaint, 0, 0);
  EXPECT_EQ(presented().count, last.count + 1);
  EXPECT_EQ(presented().pixels, last.pixels);

  // Without a device there is nothing to present.
  app.DestroyObjects();
  plat::SendMessage(h.Window(), plat::kMsgPaint, 0, 0);
  EXPECT_TRUE(h.Boxes().empty());
}
