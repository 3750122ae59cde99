// The scenario's sound commands as the command batch runs them.
#include <gtest/gtest.h>

#include "tests/sound_control/sound_data.h"

using testing_support::FrameHarness;
using testing_support::Sjis;

namespace {

TEST(SoundCommands, MusicCommands) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  bool played = false;
  EXPECT_TRUE(app.RunSoundCommand(6, 0, &played));  // play
  EXPECT_EQ(app.GetStageRecord().music, 0);
  EXPECT_TRUE(app.GetMusicChannel().IsPlaying());
  EXPECT_TRUE(app.RunSoundCommand(5, 1, &played));  // change: fades
  EXPECT_TRUE(app.IsBGMFading());
  EXPECT_EQ(app.GetStageRecord().music, 1);
  h.Step(121);
  EXPECT_TRUE(app.RunSoundCommand(7, 0, &played));  // fade out
  EXPECT_TRUE(app.IsBGMFading());
  EXPECT_EQ(app.GetBGMFadeState().next_bgm, -1);
  h.Step(121);
  EXPECT_FALSE(app.GetMusicChannel().IsPlaying());
  EXPECT_TRUE(app.RunSoundCommand(6, 2, &played));
  EXPECT_TRUE(app.RunSoundCommand(8, 0, &played));  // stop
  EXPECT_EQ(app.GetStageRecord().music, -1);
  EXPECT_FALSE(app.GetMusicChannel().IsPlaying());
  EXPECT_FALSE(played);
  EXPECT_TRUE(h.Boxes().empty());
}

TEST(SoundCommands, OneSoundEffectPerBatch) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  for (int32_t opcode : {9, 10, 11}) {
    SCOPED_TRACE(opcode);
    h.ClearBoxes();
    bool played = false;
    EXPECT_TRUE(app.RunSoundCommand(opcode, 8, &played));  // empty entry: reported
    EXPECT_TRUE(played);
    EXPECT_TRUE(app.RunSoundCommand(9, 9, &played));  // the second is not played
    EXPECT_TRUE(app.RunSoundCommand(10, 10, &played));
    ASSERT_EQ(h.Boxes().size(), 1u);
    EXPECT_EQ(h.Boxes()[0].text, Sjis("SEが開けません\nNo: 8"));
  }
  bool played = false;
  EXPECT_TRUE(app.RunSoundCommand(10, 3, &played));
  EXPECT_TRUE(app.GetSEChannel().IsPlaying());
  for (int32_t opcode : {12, 13}) {
    played = false;
    EXPECT_TRUE(app.RunSoundCommand(10, 3, &played));
    EXPECT_TRUE(app.RunSoundCommand(opcode, 0, &played));
    EXPECT_FALSE(app.GetSEChannel().IsPlaying()) << opcode;
  }
  EXPECT_FALSE(app.RunSoundCommand(14, 0, &played));
  EXPECT_FALSE(app.RunSoundCommand(4, 0, &played));
}

}  // namespace
