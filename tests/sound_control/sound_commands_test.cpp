// The scenario's sound commands as the command batch runs them through the opcode table.
#include <gtest/gtest.h>

#include "engine/script/script_command.h"
#include "tests/sound_control/sound_data.h"

using testing_support::FrameHarness;
using testing_support::Sjis;

namespace {

// Runs one command; true when the batch goes on after it.
bool RunCommand(CMorvane& app, int32_t opcode, int32_t a7 = 0) {
  // The command is zero-initialised, and only the opcode and a7, which carries the table entry,
  // are filled in.
  ScriptCommand command{};
  command.opcode = opcode;
  command.a7 = a7;
  return app.ExecuteScriptCommand(command);
}

TEST(SoundCommands, MusicCommands) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  EXPECT_TRUE(RunCommand(app, SC_BGM, 0));
  EXPECT_EQ(app.Stages().stage_record.music, 0);
  EXPECT_TRUE(app.Sound().music_channel.IsPlaying());
  EXPECT_TRUE(RunCommand(app, SC_BGMCHANGE, 1));
  EXPECT_TRUE(app.IsBGMFading());
  EXPECT_EQ(app.Stages().stage_record.music, 1);
  // 121 frames pass the default 120-frame fade, so the new piece is heard.
  h.Step(121);
  EXPECT_NEAR(sound_data::FrequencyOf(sound_data::Hear(h, sound_data::kRate / 2)), sound_data::kBgmOggOther, 3);
  EXPECT_TRUE(RunCommand(app, SC_BGMFADE));
  EXPECT_TRUE(app.IsBGMFading());
  // SC_BGMFADE fades to nothing: the next piece is -1.
  EXPECT_EQ(app.Sound().bgm_fade.next_bgm, -1);
  h.Step(121);
  EXPECT_FALSE(app.Sound().music_channel.IsPlaying());
  EXPECT_TRUE(RunCommand(app, SC_BGM, 2));
  EXPECT_TRUE(RunCommand(app, SC_BGMSTOP));
  EXPECT_EQ(app.Stages().stage_record.music, -1);
  EXPECT_FALSE(app.Sound().music_channel.IsPlaying());
  // Music commands never set the once-per-batch sound-effect flag.
  EXPECT_FALSE(app.Scenario().script_state.batch_sound_played);
  EXPECT_TRUE(h.Boxes().empty());
}

// For each of the three play opcodes, the first command in a batch sets the flag even when its
// entry fails, and the later sound effects in that batch are skipped, so only one box appears.
TEST(SoundCommands, OneSoundEffectPerBatch) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  bool& played = app.Scenario().script_state.batch_sound_played;
  for (int32_t opcode : {SC_SE, SC_SELOOP, SC_SE2}) {
    SCOPED_TRACE(opcode);
    h.ClearBoxes();
    played = false;
    EXPECT_TRUE(RunCommand(app, opcode, 8));  // empty entry: reported
    EXPECT_TRUE(played);
    EXPECT_TRUE(RunCommand(app, SC_SE, 9));  // the second is not played
    EXPECT_TRUE(RunCommand(app, SC_SELOOP, 10));
    ASSERT_EQ(h.Boxes().size(), 1u);
    EXPECT_EQ(h.Boxes()[0].text, Sjis("SEが開けません\nNo: 8"));
  }
  for (int32_t opcode : {SC_SESTOP, SC_SESTOP2}) {
    played = false;
    EXPECT_TRUE(RunCommand(app, SC_SELOOP, 3));
    EXPECT_TRUE(app.Sound().se_channel.IsPlaying());
    EXPECT_TRUE(RunCommand(app, opcode));
    // Both stop opcodes stop se_channel.
    EXPECT_FALSE(app.Sound().se_channel.IsPlaying()) << opcode;
  }
  // Opcodes that are not sound commands are left to the caller and answered with false.
  EXPECT_FALSE(app.RunSoundCommand(SC_MOVIE, 0, &played));
  EXPECT_FALSE(app.RunSoundCommand(SC_CHARA, 0, &played));
}

}  // namespace
