// The backlog: four entries a page, newest at the bottom, paging by keys and knob, voice replay,
// and its opening from the choice screen.
#include "screens/backlog.h"

#include "tests/screens/screen_fixture.h"

namespace screens_test {
namespace {

// A character number whose entries get a voice button beside them in these tests.
constexpr int32_t kVoiced = 2;  // a character with a voice setting
// Character 0: the tests expect entries voiced by it to get no voice button.
constexpr int32_t kNarrator = 0;

class BacklogTest : public ScreenTest {
 protected:
  // History entries 0 (oldest) .. count - 1: "名i" and "行$Li"; even entries voiced with 100 + i,
  // entry 3 voiced by the narrator, entry 5 without a name.
  void OpenWithEntries(int count) {
    Begin(script_test::kThreePages);
    Frame();
    // The first frame may already have filled the history; clearing it leaves only the entries
    // pushed below.
    App().Scenario().backlog.Clear();
    for (int i = 0; i < count; ++i) {
      BacklogEntry e;
      if (i != 5) e.name = testing_support::Sjis(("名" + std::to_string(i)).c_str()).c_str();
      e.line[0] = testing_support::Sjis(("行$L" + std::to_string(i)).c_str()).c_str();
      // The comma operator sets both fields under the one condition.
      if (i % 2 == 0) e.voice_character = kVoiced, e.voice_number = 100 + i;
      if (i == 3) e.voice_character = kNarrator, e.voice_number = 50;
      App().Scenario().backlog.Push(&e);
    }
    // Sub-state 0 starts the screen; the two frames bring it to 100, where it waits for input.
    App().PushStage(GAMESTAGE_BACKLOG);
    App().SetSubState(GAMESTAGE_BACKLOG, 0);
    Frame();
    Frame();
  }
  // The first line of the bottom entry (the newest shown).
  std::string Bottom() { return TextAt(31, 443); }
};

TEST_F(BacklogTest, FourEntriesNewestAtTheBottomWithoutTheirCodes) {
  OpenWithEntries(10);
  ASSERT_EQ(h_.Stage(), GAMESTAGE_BACKLOG);
  EXPECT_EQ(h_.SubState(GAMESTAGE_BACKLOG), 100);
  EXPECT_EQ(TextAt(31, 413), "名9");
  EXPECT_EQ(TextAt(31, 443), "行9");
  EXPECT_EQ(TextAt(33, 445), "行9") << "its shadow";
  EXPECT_EQ(TextAt(31, 291), "名8");
  EXPECT_EQ(TextAt(31, 169), "名7");
  EXPECT_EQ(TextAt(31, 47), "名6");
  EXPECT_EQ(TextAt(31, 77), "行6");
  // 4 entries × (name + line) × 2 with shadows = 16.
  EXPECT_EQ(Texts().size(), 16u) << "four entries, name and one line each, with shadows";
  // Voice buttons beside entries 9 (none), 8 (k = 1), 7 (none), 6 (k = 3).
  CButtonManager& b = App().Ui().button_manager;
  // Buttons 4 to 7 sit beside the shown entries from the bottom up, with id -1 where none was
  // made.
  EXPECT_EQ(b.FindButton(4).id, -1);
  EXPECT_EQ(b.FindButton(5).hit.top, 291);
  EXPECT_EQ(b.FindButton(6).id, -1);
  EXPECT_EQ(b.FindButton(7).hit.left, 261);
}

TEST_F(BacklogTest, KeysPageFourEntriesAtATimeWithinTheHistory) {
  OpenWithEntries(10);
  std::vector<std::string> bottoms;
  // The top counts back from the newest entry and the bottom shows entry 9 - top; up adds 4 up to
  // 9, down takes 4 down to 0, so from 9 down gives 5 (bottom "行5"… shown as "行4"), not the 4 it
  // came from.
  for (uint32_t key : {INPUT_UP, INPUT_UP, INPUT_UP, INPUT_DOWN, INPUT_DOWN, INPUT_DOWN}) {
    Press(key);
    Frame();
    bottoms.push_back(Bottom());
  }
  // Tops 4, 8, 9, then 5, 1, 0.
  EXPECT_EQ(bottoms, (std::vector<std::string>{"行5", "行1", "行0", "行4", "行8", "行9"}));
}

TEST_F(BacklogTest, AnEntryWithoutANameKeepsItsLinesInPlaceAndTheNarratorGetsNoVoiceButton) {
  OpenWithEntries(10);
  Press(INPUT_UP);  // top 4: entries 5, 4, 3, 2
  Frame();
  // The name row stays empty while the line keeps its row at 443.
  EXPECT_EQ(TextAt(31, 413), "");
  EXPECT_EQ(TextAt(31, 443), "行5");
  EXPECT_EQ(TextAt(31, 291), "名4");
  CButtonManager& b = App().Ui().button_manager;
  EXPECT_EQ(b.FindButton(5).id, 5) << "entry 4 is voiced";
  EXPECT_EQ(b.FindButton(6).id, -1) << "entry 3 is the narrator's";
  EXPECT_EQ(b.FindButton(7).id, 7);
}

TEST_F(BacklogTest, TheVoiceButtonReplaysItsEntrysVoice) {
  OpenWithEntries(10);
  h_.ClearBoxes();
  // Button 7 is the top row, entry 6: character 2, voice 100 + 6.
  ClickButton(7);  // entry 6
  // No voice archive: the attempt names the character and the voice.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("Char : 2\n No.  : 106"), std::string::npos) << Boxes()[0];
}

TEST_F(BacklogTest, DraggingTheKnobToItsEndsShowsTheOldestAndTheNewest) {
  OpenWithEntries(10);
  // The knob track lies at x 770; the button is held at 300 and dragged to either end.
  h_.MouseMove(770, 300);
  Frame(kInputMouse0);
  h_.MouseMove(770, 75);
  Frame(kInputMouse0);
  Frame(kInputMouse0);
  Frame(kInputMouse0);
  EXPECT_EQ(Bottom(), "行0");
  h_.MouseMove(770, 476);
  Frame(kInputMouse0);
  Frame(kInputMouse0);
  Frame(kInputMouse0);
  EXPECT_EQ(Bottom(), "行9");
  // Releases the held button.
  Frame(0);
}

TEST_F(BacklogTest, CancelLeavesAndOneEntryNeverOpens) {
  OpenWithEntries(10);
  Press(INPUT_CANCEL);
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_TRUE(Texts().empty());
  EXPECT_NE(std::string(App().Ui().button_manager.GetContextName()), kBacklogContextName);
  App().Scenario().backlog.Clear();
  BacklogEntry only;
  // An entry with no name and no lines.
  App().Scenario().backlog.Push(&only);
  App().PushStage(GAMESTAGE_BACKLOG);
  // With a single entry the screen goes back to the script page within the one frame.
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
}

TEST_F(ScreenTest, AfterTenPagesTheChoiceScreenOpensTheBacklogAndGetsItsBarsBack) {
  std::string source = "act A\n";
  for (int i = 1; i <= 10; ++i) source += "text: 頁" + std::to_string(i) + "\n";
  source += "text: 問い\ntext: 一つ目\ntext: 二つ目\n";
  // Scene 1 shows the ten pages, then scene 2 asks with messages 10 to 12, so the history holds
  // pages 1 to 10 and the question.
  source += "scene 1/0 next=A/2 jumps=0\n";
  for (int i = 0; i < 10; ++i) source += "  mes 0 0 " + std::to_string(i) + " 1\n";
  source += "scene 2/0 type=choice next=A/1 jumps=0,0\n  mes 0 0 10 1\n  mes 0 0 11 1\n  mes 0 0 12 1\n";
  Begin(source);
  App().Scenario().script_state.settings.text_speed = 0;
  // Clicks each waiting page until the choice comes, stopping after 400 frames if it never does.
  for (int n = 0; n < 400 && h_.Stage() != GAMESTAGE_SELECT; ++n) {
    if (Sub() == SCRIPT_PAGE_WAIT) {
      Click();
    } else {
      Frame();
    }
  }
  for (int n = 0; n < 10 && h_.SubState(GAMESTAGE_SELECT) != 100; ++n) Frame();
  ASSERT_EQ(h_.SubState(GAMESTAGE_SELECT), 100);
  Press(INPUT_BKLOG);
  for (int n = 0; n < 4 && h_.SubState(GAMESTAGE_BACKLOG) != 100; ++n) Frame();
  ASSERT_EQ(h_.Stage(), GAMESTAGE_BACKLOG);
  // Entries without names show their text on the line rows: 443, 321, 199, 77.
  EXPECT_EQ(TextAt(31, 443), "問い");
  EXPECT_EQ(TextAt(31, 321), "頁10");
  EXPECT_EQ(TextAt(31, 199), "頁9");
  EXPECT_EQ(TextAt(31, 77), "頁8");
  Press(INPUT_UP);
  Press(INPUT_UP);
  Frame();
  // 11 entries, indices 0 to 10: two ups take the top from 0 to 8, so the bottom is entry 10 - 8 =
  // 2, "頁3", and entries 1 and 0 fill the rows above.
  EXPECT_EQ(TextAt(31, 443), "頁3") << "top 8 of 11 entries";
  EXPECT_EQ(TextAt(31, 199), "頁1");
  EXPECT_EQ(TextAt(31, 77), "") << "only three entries are left";
  Press(INPUT_CANCEL);
  for (int n = 0; n < 6 && h_.SubState(GAMESTAGE_SELECT) != 100; ++n) Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SELECT);
  EXPECT_EQ(h_.SubState(GAMESTAGE_SELECT), 100);
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), kSelectContextName);
  // Leaving the backlog must not leave drawing suspended under the choice screen.
  EXPECT_FALSE(App().Handoff().render_suspended.load());
}

TEST(StripMessageCodes, RemovesEveryDollarPair) {
  // A '$' is dropped together with the character after it; a '$' at the end goes alone, and null
  // gives an empty string.
  EXPECT_STREQ(StripMessageCodes("a$Lb$Sc").GetString(), "abc");
  EXPECT_STREQ(StripMessageCodes("$$x").GetString(), "x");
  EXPECT_STREQ(StripMessageCodes("end$").GetString(), "end");
  EXPECT_STREQ(StripMessageCodes(nullptr).GetString(), "");
}

}  // namespace
}  // namespace screens_test
