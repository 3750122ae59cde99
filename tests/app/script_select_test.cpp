// The scene picker: one line per scene of every act found in "data.fpk", and the choice made with
// the keyboard or the mouse through the headless window layer read back after OK.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/script_select_dialog.h"
#include "tests/support/frame_harness.h"
#include "tests/support/scenario_data.h"

using testing_support::FrameHarness;

namespace {

// Act A has 30 scenes (more than the list shows at once), act B is missing, act D has one titled
// scene.
std::string Source() {
  // For n = 1 the loop writes "scene 1/0 next=A/1 jumps=0" and its indented "end" line, which the
  // picker lists as "A0001_00.spt []"; the empty brackets show a scene without a title.
  std::string s = "act A\n";
  for (int n = 1; n <= 30; ++n) s += "scene " + std::to_string(n) + "/0 next=A/1 jumps=0\n  end\n";
  // Act D's only scene is 12 with sub-number 3 and a title, so it shows as "D0012_03.spt
  // [Seaside]" and is the 31st and last line.
  s += "act D\nscene 12/3 next=A/1 jumps=0 title=\"Seaside\"\n  end\n";
  return s;
}

// Runs the picker; `drive` posts what the user does once the list is filled.
class DrivenDlg : public CSptSelDlg {
 public:
  // Set before DoModal; it runs once the list is filled, and what it posts waits in the queue
  // until the modal loop reads it.
  std::function<void(DrivenDlg&)> drive;
  int oks = 0;
  // Stays -1 unless OK arrives, so a case that never reaches OnOK fails the top-line check.
  intptr_t top_at_ok = -1;
  intptr_t OnInitDialog() override {
    // The base fills the list first, so drive can read its lines and post to a populated box.
    const intptr_t answer = CSptSelDlg::OnInitDialog();
    if (drive) drive(*this);
    return answer;
  }
  void OnOK() override {
    ++oks;
    // Read before the base handler runs, so it records the first shown line as it was when OK
    // arrived.
    top_at_ok = plat::SendMessage(List(), plat::kMsgLbGetTopIndex, 0, 0);
    CSptSelDlg::OnOK();
  }
  plat::WindowHandle List() const { return GetDlgItem(kListId); }
  void Post(uint32_t message, uintptr_t wparam, intptr_t lparam) { plat::PostMessage(List(), message, wparam, lparam); }
  // Posted to the dialog with the button id as wparam, so it is handled in queue order after the
  // list's own messages.
  void Press(int id) { PostMessage(plat::kMsgCommand, static_cast<uintptr_t>(id), 0); }
  std::string Line(int n) const {
    // One byte longer than kTextSize and zero-filled, so the result ends at a zero even if the
    // list copies nothing.
    char text[CSptSelDlg::kTextSize + 1] = {};
    plat::SendMessage(List(), plat::kMsgLbGetText, static_cast<uintptr_t>(n), reinterpret_cast<intptr_t>(text));
    return text;
  }
};

class ScriptSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto members = testing_support::ScenarioMembers(Source());
    // The tables start-up reads; one narrator character.
    testing_support::PutMember(&members, "charaid.tbl", "\x83i\x83\x8C\x81[\x83V\x83\x87\x83\x93\n");
    // Empty tables, so start-up finds each file it reads.
    for (const char* table : {"bmp.tbl", "se.tbl", "bgm.tbl", "movie.tbl"})
      testing_support::PutMember(&members, table, "");
    h_.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));
    ASSERT_TRUE(h_.Start());
  }
  FrameHarness h_;
};

}  // namespace

TEST_F(ScriptSelectTest, ListsEveryScene) {
  DrivenDlg dlg;
  std::vector<std::string> lines;
  dlg.drive = [&](DrivenDlg& d) {
    // 30 scenes of act A plus 1 of act D give 31 lines.
    const intptr_t count = plat::SendMessage(d.List(), plat::kMsgLbGetCount, 0, 0);
    for (int n = 0; n < count; ++n) lines.push_back(d.Line(n));
    d.Press(plat::kIdCancel);
  };
  EXPECT_EQ(dlg.DoModal(0, ScriptSelectTemplate(), h_.Window()), plat::kIdCancel);
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0], "A0001_00.spt []");
  EXPECT_EQ(lines[29], "A0030_00.spt []");
  EXPECT_EQ(lines[30], "D0012_03.spt [Seaside]");
  // Cancel leaves the chosen act at 0.
  EXPECT_EQ(dlg.GetChosenAct(), 0);
}

TEST_F(ScriptSelectTest, KeysAndMouseChooseTheLineReadBackAfterOk) {
  // -120 taken as 16 bits is 0xFF88; shifting it into the high word of wparam gives one wheel
  // notch toward the user.
  const uintptr_t wheel_down = static_cast<uintptr_t>(static_cast<uint16_t>(-120)) << 16;
  // A point of the list box's lines, inside its frame.
  auto at_y = [](int y) { return static_cast<intptr_t>(static_cast<uintptr_t>(y) << 16 | 10); };
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uintptr_t>> keys;  // key downs; 0 for none
    intptr_t click;                                    // list-box coordinates, -1 for none
    bool wheel;
    int act, scene, jump;
    int top;  // first shown line afterwards
  } cases[] = {
      {"down twice", {{plat::kMsgKeyDown, plat::kVkDown}, {plat::kMsgKeyDown, plat::kVkDown}}, -1, false, 0, 2, 0, 0},
      {"end", {{plat::kMsgKeyDown, plat::kVkEnd}}, -1, false, 3, 12, 3, 11},
      {"end then up", {{plat::kMsgKeyDown, plat::kVkEnd}, {plat::kMsgKeyDown, plat::kVkUp}}, -1, false, 0, 30, 0, 11},
      {"page down",
       {{plat::kMsgKeyDown, plat::kVkDown}, {plat::kMsgKeyDown, plat::kVkPageDown}},
       -1,
       false,
       0,
       20,
       0,
       0},
      {"two pages down",
       {{plat::kMsgKeyDown, plat::kVkDown},
        {plat::kMsgKeyDown, plat::kVkPageDown},
        {plat::kMsgKeyDown, plat::kVkPageDown}},
       -1,
       false,
       3,
       12,
       3,
       11},
      {"end then home", {{plat::kMsgKeyDown, plat::kVkEnd}, {plat::kMsgKeyDown, plat::kVkHome}}, -1, false, 0, 1, 0, 0},
      {"click the fourth line", {}, at_y(3 * plat::kListLineHeight + 5), false, 0, 4, 0, 0},
      {"wheel then click", {}, at_y(5), true, 0, 4, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrivenDlg dlg;
    dlg.drive = [&](DrivenDlg& d) {
      // Keys, then the wheel, then the click, then OK, all queued in that order.
      for (auto [message, key] : c.keys) d.Post(message, key, 0);
      if (c.wheel) d.Post(plat::kMsgMouseWheel, wheel_down, 0);
      if (c.click >= 0) d.Post(plat::kMsgLButtonDown, 0, c.click);
      d.Press(plat::kIdOk);
    };
    EXPECT_EQ(dlg.DoModal(0, ScriptSelectTemplate(), h_.Window()), plat::kIdOk);
    EXPECT_EQ(dlg.GetChosenAct(), c.act);
    EXPECT_EQ(dlg.GetChosenScene(), c.scene);
    EXPECT_EQ(dlg.GetChosenJump(), c.jump);
    EXPECT_EQ(dlg.top_at_ok, c.top) << "the list scrolls to show its selection";
  }
}

TEST_F(ScriptSelectTest, OkWithoutASelectionLeavesTheDialogOpen) {
  DrivenDlg dlg;
  // The first OK finds nothing selected and leaves the dialog open, so the Cancel after it ends
  // the dialog; oks of 1 shows OK was still handled.
  dlg.drive = [](DrivenDlg& d) {
    d.Press(plat::kIdOk);
    d.Press(plat::kIdCancel);
  };
  EXPECT_EQ(dlg.DoModal(0, ScriptSelectTemplate(), h_.Window()), plat::kIdCancel);
  EXPECT_EQ(dlg.oks, 1);
  EXPECT_EQ(dlg.GetChosenScene(), 0);
}
