// The choice screen on an assembled scenario: a choice picked by mouse, by keyboard and by timeout
// leads to its scene; a replay answers from the auto-choice list; the screen's own faults.
#include "tests/script/interpreter_fixture.h"

namespace screens_test {
namespace {

// Scene A/1 asks; its destinations are A/5 jumps 0..2, each marking flag 100 with its number.
std::string ChoiceScenario(int timed_seconds) {
  return R"(
act A
text: 問い
text: 一つ目
text: 二つ目
text: 三つ目
scene 1/0 type=choice param=)" +
         std::to_string(timed_seconds) + R"( next=A/5 jumps=0,1,2
  mes 0 0 0 1
  mes 0 0 1 1
  mes 0 0 2 1
  mes 0 0 3 1
scene 5/0 next=end
  flag 100 1
  wait 100
scene 5/1 next=end
  flag 100 2
  wait 100
scene 5/2 next=end
  flag 100 3
  wait 100
)";
}

class ChoiceTest : public script_test::InterpreterTest {
 protected:
  void BeginChoice(int timed_seconds) {
    Begin(ChoiceScenario(timed_seconds));
    for (int n = 0; n < 20 && !(h_.Stage() == GAMESTAGE_SELECT && (ChoiceSub() == 100 || ChoiceSub() == 150)); ++n) Frame();
    ASSERT_EQ(h_.Stage(), GAMESTAGE_SELECT);
  }
  int32_t ChoiceSub() { return h_.SubState(GAMESTAGE_SELECT); }
  // The destination's mark once the script stage has run it (0 when none came).
  int32_t Destination(int limit = 30) {
    for (int n = 0; n < limit && App().SPTGetFlagValue(100) == 0; ++n) Frame();
    return App().SPTGetFlagValue(100);
  }
  void Press(uint32_t input) {
    Frame(input);
    Frame(0);
  }
};

TEST_F(ChoiceTest, AChoiceClickedWithTheMouseLeadsToItsScene) {
  BeginChoice(0);
  EXPECT_EQ(ChoiceSub(), 100);
  ASSERT_EQ(App().GetChoiceSet().count, 3);
  EXPECT_STREQ(App().GetButtonManager().GetContextName(), kSelectContextName);
  EXPECT_EQ(plat::Cp932ToUtf8Lenient(App().GetButtonManager().FindButton(14).text.GetString()), "二つ目");
  h_.MouseMove(300, 230);  // the three-bar layout: bar 2 spans y 223..279
  Frame();
  Press(kInputMouse0);
  EXPECT_EQ(Destination(), 2);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_NE(std::string(App().GetButtonManager().GetContextName()), kSelectContextName);
}

struct KeyCase {
  std::vector<uint32_t> keys;
  int32_t destination;
};

class ChoiceKeyTest : public ChoiceTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ChoiceKeyTest, TheKeyboardCursorWalksTheBarsAndThePageKeyPicks) {
  BeginChoice(0);
  for (uint32_t key : GetParam().keys) Press(key);
  Frame();  // the pointer reaches the bar
  Press(kInputMesPg);
  EXPECT_EQ(Destination(), GetParam().destination);
}

INSTANTIATE_TEST_SUITE_P(Keys, ChoiceKeyTest,
                         ::testing::Values(KeyCase{{INPUT_UP}, 3},  // up from no cursor: the last bar
                                           KeyCase{{INPUT_DOWN, INPUT_DOWN}, 2},
                                           // past the last bar: the first again
                                           KeyCase{{INPUT_DOWN, INPUT_DOWN, INPUT_DOWN, INPUT_DOWN}, 1}),
                         [](const ::testing::TestParamInfo<KeyCase>& param_info) {
                           return "ToDestination" + std::to_string(param_info.param.destination);
                         });

TEST_F(ChoiceTest, ATimedChoiceShowsOneBarLessAndTakesTheLastDestinationWhenTimeRunsOut) {
  BeginChoice(1);
  EXPECT_EQ(ChoiceSub(), 150);
  EXPECT_EQ(App().GetChoiceSet().count, 2);
  EXPECT_EQ(App().GetButtonManager().FindButton(15).id, -1);
  EXPECT_EQ(App().GetButtonManager().FindButton(1).id, -1) << "no window function while the time runs";
  for (int n = 0; n < 50; ++n) Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SELECT);
  EXPECT_EQ(Destination(20), 3);
}

TEST_F(ChoiceTest, ATimedChoiceWithOnlyItsTimeoutHasNoBarForTheKeysAndStillEnds) {
  Begin(R"(
act A
text: 問い
scene 1/0 type=choice param=1 next=A/5 jumps=0
  mes 0 0 0 1
scene 5/0 next=end
  flag 100 1
  wait 100
)");
  for (int n = 0; n < 10 && ChoiceSub() != 150; ++n) Frame();
  ASSERT_EQ(ChoiceSub(), 150);
  EXPECT_EQ(App().GetChoiceSet().count, 0);
  Press(INPUT_UP);
  Press(INPUT_DOWN);
  EXPECT_EQ(Destination(80), 1);
}

TEST_F(ChoiceTest, AReplayAnswersFromTheAutoChoiceListWithoutShowingTheScreen) {
  Begin(ChoiceScenario(0));
  App().GetScriptState().replay = true;
  App().GetScriptFlags().SetAutoChoice(0, 1);
  App().GetScriptFlags().SetAutoChoice(1, 7);  // names no destination: the reader is asked
  EXPECT_EQ(Destination(), 2);
  EXPECT_EQ(App().GetButtonManager().FindButton(13).id, -1);
  // The same choice again takes entry 1, which is out of range: the bars are shown.
  App().SPTSetFlagValue(100, 0);
  ASSERT_TRUE(App().GetScript().Jump(0, 1, 0));
  App().SetStage(GAMESTAGE_SCRIPT);
  App().SetSubState(GAMESTAGE_SCRIPT, 0);
  for (int n = 0; n < 20 && ChoiceSub() != 100; ++n) Frame();
  EXPECT_EQ(ChoiceSub(), 100);
  EXPECT_STREQ(App().GetButtonManager().GetContextName(), kSelectContextName);
}

TEST_F(ChoiceTest, SavingIsRefusedDuringAReplay) {
  Begin(ChoiceScenario(0));
  App().GetScriptState().replay = true;
  for (int n = 0; n < 20 && ChoiceSub() != 100; ++n) Frame();
  ASSERT_EQ(ChoiceSub(), 100);
  App().GetSettings().right_click_function = 5;  // save/load
  Press(INPUT_MOUSE1);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SELECT);
  EXPECT_EQ(ChoiceSub(), 100);
}

}  // namespace
}  // namespace screens_test
