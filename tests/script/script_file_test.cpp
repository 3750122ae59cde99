// The scenario file reader: loading, walking commands and text lines, finding scenes and successors,
// and refusing damaged files.
#include <cstring>

#include "tests/script/script_fixture.h"

namespace script_test {
namespace {

// Act B's 3/1 has no script member, and its 7/0 is a choice scene, yet NextScene reports it as
// normal when it is reached from act A.
constexpr char kTwoActs[] = R"(
act A
text: 　ミナ
text: 一行目
text: 二行目
scene 1/0 type=normal next=A/2 jumps=0 title="第一話"
  mes 5 0 0 3
  flag 100 7
  nop
scene 2/0 type=pass next=A/3 jumps=1
  end
scene 3/1 type=choice param=1 next=B/7 jumps=0,1,-1
  end
scene 4/0 next=end
  nop
act B
text: 
scene 7/0 type=choice next=end
  nop
scene 3/1 next=end noscript
)";

class ScriptFileTest : public ScriptFixture {
 protected:
  void SetUp() override { UseSource(kTwoActs); }
};

// NextCommand advances and returns the command it lands on, GetCommand returns that command again,
// and PeekCommand reads the next one without advancing.
TEST_F(ScriptFileTest, JumpLoadsTableTextAndScriptAndWalksCommands) {
  ASSERT_TRUE(script_->Jump(0, 1, 0));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(script_->GetSceneCount(), 4);
  EXPECT_STREQ(script_->GetLoadedScriptName().GetString(), "A0001_00.spt");
  const SceneRecord* scene = script_->GetCurrentScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(Utf8(scene->title), "第一話");
  EXPECT_EQ(script_->GetSceneNumber(), 0);

  const ScriptCommand* c = script_->NextCommand();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->opcode, SC_MES);
  EXPECT_EQ(c->a1, 5);
  EXPECT_EQ(c->a5, 3);
  EXPECT_EQ(script_->GetCommand(), c);
  EXPECT_EQ(script_->NextCommand()->opcode, SC_FLAG);
  EXPECT_EQ(script_->PeekCommand()->opcode, SC_NOP);
  EXPECT_EQ(script_->NextCommand()->opcode, SC_NOP);
  // Past the end: none, again and again; the cursor stays.
  EXPECT_EQ(script_->NextCommand(), nullptr);
  EXPECT_EQ(script_->NextCommand(), nullptr);
  // The cursor stops at the command count, 3, and does not move further.
  EXPECT_EQ(script_->GetPosition(), 3);
}

// Positions 0 to the command count are accepted, the count itself meaning past the end; 4 and -1
// are refused and leave the position unchanged.
TEST_F(ScriptFileTest, PositionsOutsideTheScriptAreRefused) {
  ASSERT_TRUE(script_->Jump(0, 1, 0));
  EXPECT_TRUE(script_->SetPosition(3));
  EXPECT_EQ(script_->NextCommand(), nullptr);
  EXPECT_FALSE(script_->SetPosition(4));
  EXPECT_FALSE(script_->SetPosition(-1));
  EXPECT_EQ(script_->GetPosition(), 3);
  EXPECT_TRUE(script_->SetPosition(1));
  EXPECT_EQ(script_->NextCommand()->opcode, SC_FLAG);
}

// Use({}) empties the archive, so any success below must come from a name match against what is
// already loaded.
TEST_F(ScriptFileTest, LoadingTheSameScriptInAnotherCaseOnlyRewinds) {
  ASSERT_TRUE(script_->Jump(0, 1, 0));
  script_->NextCommand();
  script_->NextCommand();
  // Replace the archive: a real reload would now fail.
  Use({});
  EXPECT_TRUE(script_->LoadSpt("a0001_00.SPT"));
  EXPECT_EQ(script_->GetPosition(), 0);
  EXPECT_EQ(script_->GetCommandCount(), 3);
  EXPECT_TRUE(script_->LoadText("act_a.txt"));
  EXPECT_TRUE(script_->LoadScene("Act_A.Dat"));
  EXPECT_EQ(script_->GetSceneCount(), 4);
  // A failed load forgets the name and the contents.
  EXPECT_FALSE(script_->LoadSpt("A0004_00.spt"));
  EXPECT_EQ(script_->GetCommandCount(), 0);
  EXPECT_TRUE(script_->GetLoadedScriptName().IsEmpty());
}

TEST_F(ScriptFileTest, TextLinesByNumber) {
  ASSERT_TRUE(script_->Jump(0, 1, 0));
  // GetText returns "" for any number outside 0 to count - 1.
  EXPECT_EQ(script_->GetLineCount(), 3);
  EXPECT_EQ(Utf8(script_->GetText(0)), "　ミナ");
  EXPECT_EQ(Utf8(script_->GetText(2)), "二行目");
  EXPECT_STREQ(script_->GetText(-1), "");
  EXPECT_STREQ(script_->GetText(3), "");
}

TEST(ScriptLines, LineEndsAreLfOrCrLf) {
  struct Case {
    const char* text;
    std::vector<std::pair<int, int>> spans;
  };
  const Case cases[] = {
      {"", {{0, 0}}},
      {"abc", {{0, 3}}},
      {"ab\r\n", {{0, 2}, {4, 0}}},
      {"a\nb\r\nc", {{0, 1}, {2, 1}, {5, 1}}},
      {"a\rb\n", {{0, 3}, {4, 0}}},  // a lone CR stays in the line
      {"\n\n", {{0, 0}, {1, 0}, {2, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<StringSpan> spans;
    CScript::SplitLines(c.text, static_cast<int32_t>(std::strlen(c.text)), &spans);
    ASSERT_EQ(spans.size(), c.spans.size()) << c.text;
    for (size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(spans[i].offset, c.spans[i].first) << c.text << " line " << i;
      EXPECT_EQ(spans[i].length, c.spans[i].second) << c.text << " line " << i;
    }
  }
}

// NextScene follows each record's next field. The result is the successor's type while it stays
// within the act, and NEXTSCENE_NORMAL once it crosses into another act.
TEST_F(ScriptFileTest, NextSceneResults) {
  ASSERT_TRUE(script_->Jump(0, 1, 0));
  // A1 -> A2 (pass) -> A3/1 (choice) -> B7 (another act: normal whatever its type) -> end.
  EXPECT_EQ(script_->NextScene(), NEXTSCENE_PASS);
  EXPECT_EQ(script_->GetCurrentScene()->scene, 2);
  EXPECT_EQ(script_->NextScene(), NEXTSCENE_CHOICE);
  EXPECT_EQ(script_->GetCurrentScene()->jump, 1);
  EXPECT_EQ(script_->NextScene(), NEXTSCENE_NORMAL);
  EXPECT_EQ(script_->GetCurrentScene()->act, 1);
  EXPECT_EQ(script_->GetCurrentScene()->type, SCENE_CHOICE);
  // B/7 is the first record of act 1 and gets number 300, as A/1, the first of act 0, gets 0.
  EXPECT_EQ(script_->GetSceneNumber(), 300);
  EXPECT_EQ(script_->NextScene(), NEXTSCENE_END);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScriptFileTest, FindSceneNumberTakesTheFirstRecordWhateverItsAct) {
  // Jump loads act B's table, which FindSceneNumber then searches.
  ASSERT_TRUE(script_->Jump(1, 7, 0));
  // ACT_B's second record names scene 3 jump 1 of act B.
  EXPECT_EQ(script_->FindSceneNumber(3, 1), 300 + 1);
  EXPECT_EQ(script_->FindSceneNumber(7, 0), 300);
  EXPECT_EQ(script_->FindSceneNumber(9, 0), -1);
}

TEST_F(ScriptFileTest, JumpFailuresShowTheirBoxAndLeaveNoCurrentScene) {
  struct Case {
    int act, scene, jump;
    std::string box;
  };
  const Case cases[] = {
      {2, 1, 0, "シーンファイルが開けません\nfilename : ACT_C.DAT"},
      {0, 9, 0, "スクリプトが見つかりません\nAct  : A\nScene: 9\nJump :0"},
      {1, 3, 1, "スクリプトファイルが開けません\nfilename : B0003_01.spt"},
      {26, 1, 0, "スクリプトが見つかりません\nAct  : 26\nScene: 1\nJump :0"},
      {-1, 1, 0, "スクリプトが見つかりません\nAct  : -1\nScene: 1\nJump :0"},
  };
  // Each failure starts from a good jump to A1, so the check is that a failed jump clears a loaded
  // scene.
  for (const Case& c : cases) {
    boxes_.clear();
    ASSERT_TRUE(script_->Jump(0, 1, 0));
    EXPECT_FALSE(script_->Jump(c.act, c.scene, c.jump));
    ASSERT_EQ(boxes_.size(), 1u);
    // In-range act 0 prints as the letter A, while acts 26 and -1, which are outside the letters,
    // print as numbers.
    EXPECT_EQ(boxes_[0], c.box);
    EXPECT_EQ(script_->GetCurrentScene(), nullptr);
    EXPECT_EQ(script_->GetSceneNumber(), -1);
    EXPECT_EQ(script_->NextScene(), NEXTSCENE_ERROR);
  }
}

TEST_F(ScriptFileTest, MissingSceneTextIsReported) {
  auto members = testing_support::ScenarioMembers(kTwoActs);
  // Only the text is removed; the table and script members stay, and the jump still fails.
  std::erase_if(members, [](const fpk::MemberInput& m) { return m.name == "ACT_A.TXT"; });
  Use(members);
  EXPECT_FALSE(script_->Jump(0, 1, 0));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "シーンテキストが開けません\nfilename : ACT_A.TXT");
}

TEST_F(ScriptFileTest, SuccessorFailures) {
  // A successor missing from the table, a successor without its script, and one in a missing act.
  UseSource(R"(
act A
scene 1/0 next=A/5 jumps=0
scene 2/0 next=A/3 jumps=0
scene 3/0 noscript
scene 4/0 next=D/1 jumps=0
)");
  struct Case {
    int scene;
    NextSceneResult result;
    std::string box;
  };
  // A successor in an act whose table cannot be opened ends with NEXTSCENE_END, not an error, but
  // still raises its box and leaves no current scene.
  const Case cases[] = {
      {1, NEXTSCENE_ERROR, "スクリプトが見つかりません\nAct  : 0\nScene: 5\nJump :0"},
      {2, NEXTSCENE_ERROR, "スクリプトファイルが開けません\nFilename : A0003_00.spt"},
      {4, NEXTSCENE_END, "シーンファイルが開けません\nfilename : ACT_D.DAT"},
  };
  for (const Case& c : cases) {
    boxes_.clear();
    ASSERT_TRUE(script_->Jump(0, c.scene, 0));
    EXPECT_EQ(script_->NextScene(), c.result);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], c.box);
    EXPECT_EQ(script_->GetCurrentScene(), nullptr);
  }
}

TEST_F(ScriptFileTest, EndMarkerWinsOverAnExistingScene) {
  // Act Z holds scene 9999, yet next=end still ends the game, and the current scene stays set
  // after NEXTSCENE_END.
  UseSource(R"(
act A
scene 1/0 next=end jumps=0
act Z
scene 9999/0
)");
  ASSERT_TRUE(script_->Jump(0, 1, 0));
  EXPECT_EQ(script_->NextScene(), NEXTSCENE_END);
  EXPECT_NE(script_->GetCurrentScene(), nullptr);
}

}  // namespace
}  // namespace script_test
