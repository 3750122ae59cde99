// Whole scenarios run headless: several scenes with pages, flags, jumps and waits from the first
// scene to the end of the game; choice scenes; and the scenario faults that must not hang the game.
#include "tests/script/interpreter_fixture.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/trace_capture.h"

namespace script_test {
namespace {

constexpr char kStory[] = R"(
act A
text narr: 朝になった。
text mina: 　ミナ
text: 「おはよう」
text ask: どうする？
text c1: 起きる
text c2: 寝る
scene 1/0 next=A/2 jumps=0 title="第一話"
  flag 100 0
  mes 0 0 %narr 1
loop:
  mes 1 12 %mina 2
  func 1 0 100 1 1
  func 0 0 100 0 -1
  comp 1 0 100 1 2
  goto -1 @loop -1
  wait 100
scene 2/0 type=pass next=A/3 jumps=0
  flag 900 1
scene 3/0 next=B/1 jumps=0
  flag 101 1
  jump 101 1 1 1 -1
  flag 102 1
scene 3/1 next=B/1 jumps=0
  mes 0 0 %narr 1
act B
text: 次の章
scene 1/0 next=end
  mes 0 0 0 1
  misc 90 0
  end
)";

TEST_F(InterpreterTest, AScenarioRunsFromStartToEnd) {
  // mina's page is voiced: her voice is in her character's voice archive.
  // Voices are streamed, so they are stored unpacked, as a game's voice archives hold them.
  std::vector<fpk::MemberInput> voices{
      {"0012.ogg", testing_support::MakeOggTone(22050, 1, 2205, 440.0), fpk::Packing::kStored}};
  h_.WriteInstallFile("CV01.FPK", testing_support::ArchiveBytes(voices));
  Begin(kStory);
  App().Scenario().script_state.settings.text_speed = 1;
  std::vector<std::string> pages;
  int frames = 0;
  while (h_.Stage() == GAMESTAGE_SCRIPT) {
    ASSERT_LT(++frames, 2000);
    if (Sub() == SCRIPT_PAGE_WAIT) {
      pages.push_back(Line(0));
      Click();
    } else {
      Frame();
    }
  }
  EXPECT_EQ(pages,
            (std::vector<std::string>{"朝になった。", "「おはよう」", "「おはよう」", "朝になった。", "次の章"}));
  EXPECT_EQ(App().SPTGetFlagValue(100), 2);
  EXPECT_EQ(App().SPTGetFlagValue(900), 0) << "a pass-through scene reached by succession runs no command";
  EXPECT_EQ(App().SPTGetFlagValue(101), 1);
  EXPECT_EQ(App().SPTGetFlagValue(102), 0) << "the jump leaves the rest of the script";
  EXPECT_EQ(App().Scenario().script_flags.GetEndingMark(0), 1);
  EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? std::string() : Boxes().front());
  // The end of the game goes back to the logo through the boot stage.
  EXPECT_EQ(h_.Stage(), GAMESTAGE_BOOT);
  EXPECT_EQ(Sub(), SCRIPT_SETUP);
  EXPECT_EQ(App().Scenario().message_window.visible, 0);
  EXPECT_EQ(App().Ui().button_manager.GetContextCount(), 1u) << "only the root context is left";
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_LOGO);
  // Read marks: scene A1 read to its end, scene B1 (global 300) too.
  EXPECT_EQ(App().Scenario().script_flags.GetReadMark(0), 8);
  EXPECT_EQ(App().Scenario().script_flags.GetReadMark(300), 3);
  EXPECT_EQ(App().Scenario().backlog.GetCount(), 5);
  EXPECT_EQ(App().Scenario().backlog.GetEntry(3)->voice_number, 12);
}

TEST_F(InterpreterTest, AChoiceSceneFillsTheChoiceAndOpensTheChoiceScreen) {
  Begin(R"(
act A
text: 問い
text: 一つ目
text: 二つ目
text: 三つ目
scene 1/0 next=A/2 jumps=0
  nop
scene 2/0 type=choice param=1 next=A/5 jumps=3,4,7
  mes 0 0 0 1
  mes 0 0 1 1
  mes 0 0 2 1
  mes 0 0 3 1
)");
  ASSERT_GE(FramesUntil(SCRIPT_SCENE_END), 0);
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SELECT);
  EXPECT_EQ(Sub(), SCRIPT_SETUP);
  const ChoiceSet& c = App().Scenario().choice_set;
  EXPECT_EQ(c.act, 0);
  EXPECT_EQ(c.scene, 5);
  EXPECT_EQ(c.timed, 1);
  EXPECT_EQ(c.count, 2);  // three choices, one less for the timed choice
  EXPECT_EQ(c.jumps[2], 7);
  EXPECT_EQ(c.jumps[3], -1);
  EXPECT_EQ(plat::Cp932ToUtf8Lenient(c.texts[2].GetString()), "三つ目");
  EXPECT_EQ(Line(0), "問い");
  EXPECT_EQ(App().Scenario().message_window.page_complete, 1);
  EXPECT_EQ(App().Scenario().message_window.visible, 0);
}

TEST_F(InterpreterTest, AChoiceSceneWithoutAQuestionReturnsToTheLogo) {
  Begin(R"(
act A
scene 1/0 next=A/2 jumps=0
  nop
scene 2/0 type=choice next=A/5 jumps=3
)");
  ASSERT_GE(FramesUntil(SCRIPT_SCENE_END), 0);
  Frame();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"選択肢の問いがありません\nfilename : A0002_00.spt"}));
  EXPECT_EQ(h_.Stage(), GAMESTAGE_BOOT);
  // Entered directly (scene start) the same.
  h_.ClearBoxes();
  ASSERT_TRUE(App().Scenario().script.Jump(0, 2, 0));
  App().SetStage(GAMESTAGE_SCRIPT);
  App().SetSubState(GAMESTAGE_SCRIPT, 0);
  Frame();
  Frame();
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_BOOT);
}

TEST_F(InterpreterTest, ACycleOfPassThroughScenesIsReportedOnce) {
  Begin(R"(
act A
scene 1/0 next=A/2 jumps=0
  nop
scene 2/0 type=pass next=A/3 jumps=0
scene 3/0 type=pass next=A/2 jumps=0
)");
  for (int i = 0; i < 20 && h_.Stage() == GAMESTAGE_SCRIPT; ++i) Frame();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"シーンの遷移が循環しています\nfilename : ACT_A.DAT"}));
  EXPECT_EQ(h_.Stage(), GAMESTAGE_BOOT);
}

// Normal scenes that succeed each other back to the first, with nothing for the reader between
// and the flags as they were, would run for ever, each scene end writing the system data: stopped
// as a cycle of pass-through scenes is.
TEST_F(InterpreterTest, ScenesThatSucceedEachOtherBackToTheFirstAsItBeganAreStopped) {
  Begin(R"(
act A
scene 1/0 next=A/2 jumps=0
  flag 20 1
scene 2/0 next=A/1 jumps=0
  flag 21 1
)");
  int saves = 0;
  const std::string said = testing_support::StandardErrorOf(true, [&] {
    for (int frame = 0; frame < 600 && h_.Stage() == GAMESTAGE_SCRIPT; ++frame) Frame();
  });
  for (size_t at = said.find("SaveSysSave - system.dat"); at != std::string::npos;
       at = said.find("SaveSysSave - system.dat", at + 1)) {
    ++saves;
  }
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"シーンの遷移が循環しています\nfilename : ACT_A.DAT"}));
  EXPECT_EQ(h_.Stage(), GAMESTAGE_BOOT);
  // The set-up's, and each scene's end until the first came round again as it began: the first
  // lap changed the flags, the second did not.
  EXPECT_EQ(saves, 5);
}

TEST_F(InterpreterTest, AMissingSuccessorReturnsToTheLogo) {
  Begin(R"(
act A
scene 1/0 next=A/9 jumps=0
  nop
)");
  ASSERT_GE(FramesUntil(SCRIPT_SCENE_END), 0);
  Frame();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"スクリプトが見つかりません\nAct  : 0\nScene: 9\nJump :0"}));
  EXPECT_EQ(h_.Stage(), GAMESTAGE_BOOT);
  EXPECT_EQ(h_.SubState(GAMESTAGE_TITLE), 0);
}

TEST_F(InterpreterTest, AnEndlessBatchIsStopped) {
  Begin(R"(
act A
scene 1/0 next=end
top:
  goto 0 @top @top
)");
  ASSERT_GE(FramesUntil(SCRIPT_BATCH), 0);
  Frame();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"スクリプトが終わりなく繰り返しています\nfilename : A0001_00.spt"}));
  EXPECT_EQ(Sub(), SCRIPT_SCENE_END);
}

// Each scene set-up writes the system data. A jump that would begin a scene again as it began
// since the script last waited for the reader (the same scene, the same flags) would do so for
// ever, turning every backup of system.dat over within seconds: it is refused with a box naming
// the script, the scene and the jump, and the script goes on after it. A wait for time changes
// nothing of that; a scene begun again with other flags is no cycle, and a page between two
// beginnings breaks the run.
struct JumpRunCase {
  const char* name;
  const char* scenes;  // of act A, whose text line 0 is "いち"; A/0/0 begins
  const char* box;     // "" for none
  int saves;           // system.dat written this often up to the first page
  int flag;            // flag 100 at the first page
};

void PrintTo(const JumpRunCase& c, std::ostream* os) {
  *os << c.name;
}

class JumpRuns : public InterpreterTest, public ::testing::WithParamInterface<JumpRunCase> {};

TEST_P(JumpRuns, AJumpThatWouldBeginASceneAgainAsItBeganIsNamedAndTheScriptGoesOn) {
  const JumpRunCase& c = GetParam();
  Begin(std::string("act A\ntext: いち\n") + c.scenes + "scene 1/0 next=end\n  nop\n", 0, 0);
  int frame = 0;
  const std::string said = testing_support::StandardErrorOf(true, [&] {
    for (; frame < 600 && Sub() != SCRIPT_PAGE_WAIT; ++frame) Frame();
  });
  int saves = 0;
  for (size_t at = said.find("SaveSysSave - system.dat"); at != std::string::npos;
       at = said.find("SaveSysSave - system.dat", at + 1)) {
    ++saves;
  }
  EXPECT_EQ(saves, c.saves) << "in " << frame << " frames";
  ASSERT_EQ(Sub(), SCRIPT_PAGE_WAIT) << "no page in 600 frames";
  EXPECT_EQ(Line(0), "いち");
  EXPECT_EQ(App().SPTGetFlagValue(100), c.flag) << "the script did not go on after the jump";
  if (*c.box == '\0') {
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? std::string() : Boxes().front());
  } else {
    EXPECT_EQ(Boxes(), (std::vector<std::string>{c.box}));
  }
  // Past a page nothing is refused: the reader's page comes again at each beginning.
  if (std::string(c.name) == "PageBetween") {
    for (int page = 0; page < 3; ++page) {
      Click();
      ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT, 100), 0) << "page " << page + 2;
    }
    EXPECT_TRUE(Boxes().empty());
  }
}

constexpr char kJumpCycleBox[] =
    "シーンのジャンプが循環しています\nfilename : A0000_00.spt\nAct  : A\nScene: 0\nJump :0";

INSTANTIATE_TEST_SUITE_P(
    Scenes, JumpRuns,
    ::testing::Values(
        // jump kind 0: flag 5 (0) for the jump, the scene that runs
        JumpRunCase{"KindZeroToItsOwnJump",
                    "scene 0/0 next=A/1 jumps=0\n  flag 20 1\n  jump 0 0 5 0 5\n"
                    "  flag 100 7\n  mes 0 0 0 1\n",
                    kJumpCycleBox, 2, 7},
        // game-wide flag 5 := 1 - flag 5, then the scene again
        JumpRunCase{"AGameWideFlagToggled",
                    "scene 0/0 next=A/1 jumps=0\n  func 2 1 1 0 5\n  func 0 0 5 0 -1\n"
                    "  jump 0 1 0 1 0\n  flag 100 8\n  mes 0 0 0 1\n",
                    kJumpCycleBox, 2, 8},
        JumpRunCase{"AWaitForTimeBetween",
                    "scene 0/0 next=A/1 jumps=0\n  flag 20 1\n  wait 100\n"
                    "  jump 0 1 0 1 0\n  flag 100 6\n  mes 0 0 0 1\n",
                    kJumpCycleBox, 2, 6},
        JumpRunCase{"TwoScenesJumpingToEachOther",
                    "scene 0/0 next=A/1 jumps=0\n  jump 0 1 1 1 1\n"
                    "scene 0/1 next=A/1 jumps=0\n  flag 100 9\n  jump 0 1 0 1 0\n  mes 0 0 0 1\n",
                    "シーンのジャンプが循環しています\nfilename : A0000_01.spt\nAct  : A\nScene: 0\nJump :0", 4, 9},
        // flag 100 counts to 3, the scene begun again while it is below
        JumpRunCase{"ACountedLoopRunsToItsEnd",
                    "scene 0/0 next=A/1 jumps=0\n  func 1 0 100 1 1\n"
                    "  func 0 0 100 0 -1\n  comp 1 0 100 1 3\n  jump -1 1 0 1 -1\n  mes 0 0 0 1\n",
                    "", 3, 3},
        JumpRunCase{"PageBetween", "scene 0/0 next=A/1 jumps=0\n  mes 0 0 0 1\n  jump 0 1 0 1 0\n", "", 1, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace script_test

namespace script_test {
namespace {

TEST_F(InterpreterTest, AReplayEndsBackInTheGallery) {
  Begin(R"(
act A
scene 1/0 next=A/2 jumps=0
  misc 91
  flag 600 1
scene 2/0 next=end
  flag 601 1
)");
  // The gallery pushed itself and started the scene as a replay, silencing its own buttons.
  CButtonManager& buttons = App().Ui().button_manager;
  buttons.Push("ReminiscenceMode");
  buttons.Push("DUMMY");
  App().SetStage(GAMESTAGE_REMINISCENCE);
  App().PushStage(GAMESTAGE_SCRIPT);
  App().Scenario().script_state.replay = true;
  App().Scenario().script_state.auto_mode = true;
  ASSERT_GE(FramesUntil(SCRIPT_BATCH), 0);
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_REMINISCENCE);
  EXPECT_EQ(Sub(), SCRIPT_SETUP);
  EXPECT_STREQ(buttons.GetContextName(), "DUMMY") << "the message window's context went with the replay";
  EXPECT_FALSE(App().Scenario().script_state.replay);
  EXPECT_FALSE(App().Scenario().script_state.auto_mode);
  EXPECT_EQ(App().SPTGetFlagValue(600), 0);
  // The end of the game in a replay returns the same way.
  App().PushStage(GAMESTAGE_SCRIPT);
  App().Scenario().script_state.replay = true;
  ASSERT_TRUE(App().Scenario().script.Jump(0, 2, 0));
  ASSERT_GE(FramesUntil(SCRIPT_SCENE_END), 0);
  EXPECT_STREQ(buttons.GetContextName(), "Message");
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_REMINISCENCE);
  EXPECT_STREQ(buttons.GetContextName(), "DUMMY");
  EXPECT_EQ(buttons.GetContextCount(), 3u);
  EXPECT_EQ(App().SPTGetFlagValue(601), 1);
  EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? std::string() : Boxes().front());
}

TEST_F(InterpreterTest, WaitCharaHoldsWhileACharacterMoves) {
  Begin("act A\nscene 1/0\n  waitchara\n  flag 602 1\n  wait 0\n");
  ASSERT_GE(FramesUntil(SCRIPT_WAIT_CHARACTERS), 0);
  CharacterSlot& slot = App().Scene().character_slots[1];
  slot.used = 1;
  slot.target_position = 2;
  slot.end_frame = App().GetFrameCount() + 1000;
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Sub(), SCRIPT_WAIT_CHARACTERS);
  slot.target_position = -1;
  Frame();
  EXPECT_EQ(Sub(), SCRIPT_BATCH);
  Frame();
  EXPECT_EQ(App().SPTGetFlagValue(602), 1);
}

}  // namespace
}  // namespace script_test
