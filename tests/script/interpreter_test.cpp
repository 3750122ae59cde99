// The script stage driven frame by frame: set-up, batches, message pages at each text speed, the
// reader's clicks, auto and skip mode, read marks, waits and scene ends.
#include "tests/script/interpreter_fixture.h"

namespace script_test {
namespace {

constexpr char kOnePage[] = R"(
act A
text: ナレ一
text: 　ミナ
text: 二行目の台詞
scene 1/0 next=A/2 jumps=0
  flag 100 1
  mes 0 0 0 1
  mes 1 7 1 2
  flag 101 1
scene 2/0 next=end
  end
)";

TEST_F(InterpreterTest, SetUpSceneStartAndBatchTrace) {
  Begin(kOnePage);
  std::vector<int32_t> trace;
  for (int i = 0; i < 6; ++i) {
    Frame();
    trace.push_back(Sub());
  }
  // Set-up, scene start, the batch up to the first page, then build, voice and typing.
  EXPECT_EQ(trace, (std::vector<int32_t>{50, 100, 110, 120, 150, 150}));
  EXPECT_EQ(App().SPTGetFlagValue(100), 1);
  EXPECT_EQ(App().GetMessageWindow().visible, 1);
  EXPECT_EQ(Line(0), "ナレ一");
  EXPECT_EQ(App().GetBacklog().GetCount(), 1);
}

// Each text speed in its own process: the application object is one per process.
struct SpeedCase {
  int speed;
  int frames;  // frame count after the first frame that waits, less the typing start
};

class PageReveal : public InterpreterTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(PageReveal, TypesOneCharacterEverySpeedFrames) {
  const SpeedCase c = GetParam();
  Begin(kOnePage);
  App().GetScriptState().settings.text_speed = c.speed;
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_BUILD), 0);
  Frame();  // builds the page
  const uint32_t start = App().GetMessageWindow().typing_start;
  int shown_before = 0;
  while (Sub() != SCRIPT_PAGE_WAIT) {
    Frame();
    const int shown = App().GetMessageWindow().characters_shown;
    EXPECT_GE(shown, shown_before);
    shown_before = shown;
    ASSERT_LT(App().GetFrameCount() - start, 100u);
  }
  EXPECT_EQ(static_cast<int>(App().GetFrameCount() - start), c.frames);
  EXPECT_EQ(App().GetMessageWindow().page_complete, 1);
  EXPECT_EQ(App().GetMessageWindow().characters_shown, 3);
}

// "ナレ一" is three characters.
INSTANTIATE_TEST_SUITE_P(Speeds, PageReveal,
                         ::testing::Values(SpeedCase{0, 3}, SpeedCase{1, 4}, SpeedCase{3, 10}, SpeedCase{10, 31}),
                         [](const auto& info) { return "speed" + std::to_string(info.param.speed); });

}  // namespace
}  // namespace script_test
