// The scene picker over the game window on a real display: a double-click with the real pointer
// chooses a line, read back as act, scene and jump; while it is up the game window keeps its last
// frame around it, and where the picker stood the frame is painted back when it closes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/script_select_dialog.h"
#include "tests/support/real_display_game.h"
#include "tests/support/scenario_data.h"
#include "tests/support/screen_text.h"
#include "tests/support/x_client.h"
#include "tests/support/x_display.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;

// Act A has three scenes, act C two (one titled in Japanese).
std::string Source() {
  return "act A\n"
         "scene 1/0 next=A/2 jumps=0\n  end\n"
         "scene 2/0 next=A/3 jumps=0\n  end\n"
         "scene 3/0 next=C/1 jumps=0\n  end\n"
         "act C\n"
         "scene 1/0 next=C/7 jumps=0\n  end\n"
         "scene 7/2 next=A/1 jumps=0 title=\"\xE5\x9D\x82\xE9\x81\x93\"\n  end\n";  // 坂道
}

class RealScriptSelect : public testing_support::RealDisplayGame {
 protected:
  void SetUp() override {
    RealDisplayGame::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!testing_support::HaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    auto members = testing_support::ScenarioMembers(Source());
    testing_support::PutMember(&members, "charaid.tbl", "\x83i\x83\x8C\x81[\x83V\x83\x87\x83\x93\n");
    for (const char* table : {"bmp.tbl", "se.tbl", "bgm.tbl", "movie.tbl"}) {
      testing_support::PutMember(&members, table, "");
    }
    h_.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));
  }
};

struct Seen {
  int line_mismatches = -1;   // the Japanese line against the font layer's glyphs
  bool frame_beside = false;  // the game's red frame beside the picker while it is up
};

// What a person does and sees, from another thread while the picker runs.
void UsePicker(const std::string& display, unsigned long game, Seen* seen) {
  testing_support::XClient x(display);
  unsigned long picker = 0;
  for (int i = 0; i < 250 && picker == 0; ++i) {
    picker = x.FindWindow("Script Select");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (picker == 0) {
    ADD_FAILURE() << "no picker on the screen";
    return;
  }
  int32_t px = 0, py = 0, pw = 0, ph = 0, gx = 0, gy = 0, gw = 0, gh = 0, w = 0, h = 0;
  std::vector<uint32_t> screen;
  // The list's fifth line (row 4): inside the list at (8, 8), its frame and the text inset.
  const std::string line = testing_support::Sjis("C0007_02.spt [坂道]");
  for (int i = 0; i < 40 && seen->line_mismatches != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    x.Geometry(picker, &px, &py, &pw, &ph);
    x.Geometry(game, &gx, &gy, &gw, &gh);
    if (!testing_support::CaptureScreen(display, &w, &h, &screen)) continue;
    seen->line_mismatches = testing_support::ScreenTextMismatches(screen, w, h, px + 12, py + 10 + 4 * 16, line);
    seen->frame_beside = screen[static_cast<size_t>(gy + 20) * w + gx + 20] == kRed &&
                         screen[static_cast<size_t>(gy + gh - 20) * w + gx + gw - 20] == kRed;
  }
  const std::string at = std::to_string(px + 100) + " " + std::to_string(py + 10 + 4 * 16 + 8);
  testing_support::Xdotool(display, "mousemove " + at + " click --repeat 2 --delay 80 1");
  // A picker still up is closed, so that the test fails instead of waiting for ever.
  for (int i = 0; i < 150 && x.FindWindow("Script Select") != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (x.FindWindow("Script Select") != 0) testing_support::Xdotool(display, "key Escape");
}

TEST_F(RealScriptSelect, ADoubleClickChoosesOverTheGameWindowWhichKeepsItsFrame) {
  ASSERT_TRUE(h_.Start());
  CMorvane& app = h_.App();
  app.SetRenderSuspended(true);
  ASSERT_TRUE(app.Graphics().d3d.Clear(0x000000FF, nullptr, 0));  // red
  ASSERT_TRUE(app.Graphics().d3d.Present());
  testing_support::XClient x(display().name());
  unsigned long game = 0;
  for (int i = 0; i < 100 && game == 0; ++i) {
    game = x.FindWindow("Version: 1.0.0.0");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(game, 0u);

  Seen seen;
  std::thread person(UsePicker, display().name(), game, &seen);
  CSptSelDlg dialog;
  EXPECT_EQ(dialog.DoModal(0, ScriptSelectTemplate(), h_.Window()), plat::kIdOk);
  person.join();
  EXPECT_EQ(seen.line_mismatches, 0) << "the scene's line differs from the font layer's glyphs";
  EXPECT_TRUE(seen.frame_beside) << "the game window lost its frame beside the picker";
  EXPECT_EQ(dialog.GetChosenAct(), 2);
  EXPECT_EQ(dialog.GetChosenScene(), 7);
  EXPECT_EQ(dialog.GetChosenJump(), 2);

  // Where the picker stood, the last frame comes back as the game window is painted.
  bool painted = false;
  int32_t gx = 0, gy = 0, gw = 0, gh = 0, w = 0, h = 0;
  std::vector<uint32_t> screen;
  for (int i = 0; i < 40 && !painted; ++i) {
    h_.PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    x.Geometry(game, &gx, &gy, &gw, &gh);
    painted = testing_support::CaptureScreen(display().name(), &w, &h, &screen) &&
              screen[static_cast<size_t>(gy + gh / 2) * w + gx + gw / 2] == kRed;
  }
  EXPECT_TRUE(painted);
  EXPECT_TRUE(plat::IsWindowEnabled(h_.Window()));

  app.GetMainWnd().DestroyWindow();
  h_.PumpMessages();
  EXPECT_EQ(app.Exit(), 0);
}

}  // namespace
