// The quit sequence's spoken question: asked while the confirmation waits, stopped by yes, and
// the window closed only once the voice channel is silent; no leaves the game drawing on.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/sound_control/sound_data.h"

using testing_support::FrameHarness;

namespace {

// Every character with system voices speaks 9004, the quit question.
void WriteQuitVoices(FrameHarness& h) {
  for (int c : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
    char name[16];
    std::snprintf(name, sizeof name, "CV%02d.FPK", c);
    std::vector<fpk::MemberInput> members = {{"9004.ogg", sound_data::OggTone(sound_data::kVoice, sound_data::kRate)}};
    if (c == 2) members.push_back({"0012.ogg", sound_data::OggTone(sound_data::kVoice, sound_data::kRate / 2)});
    sound_data::WriteArchive(h, name, members);
  }
}

uint64_t Presented(CMorvane& app) {
  return app.Graphics().d3d.GetDevice()->GetPresentedFrame().count;
}

// The game at a page of the script stage, with every quit voice at hand.
class QuitSequence : public ::testing::Test {
 protected:
  void SetUp() override {
    sound_data::Start(h);
    WriteQuitVoices(h);
    h.Step();
    App().SetStage(GAMESTAGE_SCRIPT);
    App().SetSubState(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT);
  }
  CMorvane& App() { return h.App(); }
  // The close button, and the frames up to the confirmation's answer.
  void CloseAndAnswer() {
    h.Close();
    h.PumpMessages();
    h.Step(4);  // quit: question pushed and spoken; confirmation: set-up, box, leave
  }
  FrameHarness h;
};

}  // namespace

TEST_F(QuitSequence, TheQuestionIsSpokenAndYesClosesOnlyOnceTheVoiceIsSilent) {
  CMorvane& app = App();
  bool spoken_while_asking = false;
  h.AnswerBoxes([&](const plat::MessageBoxRecord&) {
    spoken_while_asking = app.Sound().voice_channel.IsPlaying();
    return int(plat::kAnswerOk);
  });
  CloseAndAnswer();
  EXPECT_TRUE(spoken_while_asking);
  EXPECT_TRUE(h.Boxes().size() == 1u) << "a voice that cannot be opened would have shown its box";
  EXPECT_EQ(h.Stage(), GAMESTAGE_QUIT);
  h.Step();  // yes: the question's voice stops
  EXPECT_EQ(h.SubState(GAMESTAGE_QUIT), 500);
  EXPECT_FALSE(app.Sound().voice_channel.IsPlaying());

  // A voice still sounding keeps the window open until it has played out.
  ASSERT_EQ(app.PlayVoice(2, 12), 0);
  h.Step(10);
  EXPECT_EQ(h.SubState(GAMESTAGE_QUIT), 500);
  EXPECT_TRUE(plat::IsWindow(h.Window()));
  sound_data::Hear(h, sound_data::kRate);
  h.Step();
  EXPECT_EQ(h.SubState(GAMESTAGE_QUIT), 510);
  h.Step();
  EXPECT_EQ(h.SubState(GAMESTAGE_QUIT), 900);
  EXPECT_EQ(h.Window(), 0u);
}

TEST_F(QuitSequence, NoLeavesTheScreenBelowBeingDrawn) {
  CMorvane& app = App();
  h.AnswerBoxesWith(plat::kAnswerCancel);
  CloseAndAnswer();
  h.Step();  // quit: no, back to the page
  ASSERT_EQ(h.Boxes().size(), 1u);
  EXPECT_EQ(h.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_FALSE(app.Stages().quit_running);
  EXPECT_FALSE(app.Handoff().render_suspended.load());
  // A still page is not drawn again; composed every frame, each one shows that drawing goes on.
  app.Handoff().still_frame_skipping = false;
  const uint64_t before = Presented(app);
  h.Step(3);
  EXPECT_EQ(Presented(app), before + 3);
}
