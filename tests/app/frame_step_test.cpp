// The frame step: its order as seen from the stages, the undefined-stage report, the character
// slots' upkeep and the frame-rate conversions.
#include <gtest/gtest.h>

#include "base/random.h"
#include "engine/app/morvane.h"
#include "tests/support/frame_harness.h"

using testing_support::FrameHarness;
using testing_support::Sjis;

TEST(FrameStep, TheBootStagePassesToTheLogoInTheFirstFrame) {
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  h.Step();
  EXPECT_EQ(h.Stage(), GAMESTAGE_LOGO);
  EXPECT_EQ(h.App().GetFrameCount(), 1u);
  h.Step(9);
  EXPECT_EQ(h.App().GetFrameCount(), 10u);
}

TEST(FrameStep, AnUndefinedStageIsReportedOncePerValueAndTheFramesGoOn) {
  struct Case {
    int32_t stage;
    int32_t sub_state;
    const char* text;
  } cases[] = {
      {0, 7, "Undefined GAMESTAGE : 0 : 7"},
      {30, 0, "Undefined GAMESTAGE : 30"},
      {-1, 0, "Undefined GAMESTAGE : -1"},
  };
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  h.Step();
  size_t shown = 0;
  for (const Case& c : cases) {
    h.App().SetStage(c.stage);
    h.App().SetSubState(0, c.sub_state);
    const uint32_t before = h.App().GetFrameCount();
    h.Step(5);
    EXPECT_EQ(h.App().GetFrameCount(), before + 5) << c.text;
    auto boxes = h.Boxes();
    ASSERT_EQ(boxes.size(), ++shown) << c.text;
    EXPECT_EQ(boxes.back().text, c.text);
    EXPECT_EQ(boxes.back().caption, Sjis("システムエラー"));
  }
  // Coming back to a value already reported shows nothing more.
  h.App().SetStage(30);
  h.Step(3);
  EXPECT_EQ(h.Boxes().size(), shown);
}

TEST(FrameStep, CharacterSlotsTakeTheirPendingChangeWhenTheEndFrameIsReached) {
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  h.Step(10);  // frame counter 10
  CMorvane& app = h.App();
  CharacterSlot& changing = app.Scene().character_slots[0];
  changing.used = 1;
  changing.picture = 5;
  changing.position = 1;
  changing.pending_picture = 6;
  changing.target_position = 2;
  changing.motion_kind = kMotionSway;
  changing.end_frame = 12;
  CharacterSlot& keeping = app.Scene().character_slots[1];
  keeping.used = 1;
  keeping.picture = 8;
  keeping.position = 0;
  keeping.pending_picture = -1;  // as the script sets every slot it shows
  keeping.end_frame = 11;
  CharacterSlot& collapsing = app.Scene().character_slots[2];
  collapsing.used = 1;
  collapsing.picture = 9;
  collapsing.position = 2;
  collapsing.motion_kind = kMotionCollapse;
  collapsing.end_frame = 11;
  StageRecord& r = h.Stages();
  r.character_ids[2] = 9;
  r.positions[2] = 2;
  r.order[0] = 2;
  r.order[1] = 0;
  r.order[2] = 1;

  h.Step();  // frame 10: nothing is due
  EXPECT_EQ(changing.picture, 5);
  EXPECT_TRUE(collapsing.used);
  h.Step();  // frame 11: the collapse ends and empties its slot; a pending -1 keeps the picture
  EXPECT_FALSE(collapsing.used);
  EXPECT_EQ(collapsing.position, -1);
  EXPECT_EQ(r.character_ids[2], -1);
  EXPECT_EQ(r.order[0], 0);
  EXPECT_EQ(r.order[1], 1);
  EXPECT_EQ(r.order[2], -1);
  EXPECT_EQ(keeping.picture, 8);
  EXPECT_EQ(changing.picture, 5);
  h.Step();  // frame 12: the change of slot 0 ends
  EXPECT_EQ(changing.picture, 6);
  EXPECT_EQ(changing.position, 2);
  EXPECT_EQ(changing.pending_picture, -1);
  EXPECT_EQ(changing.target_position, -1);
  EXPECT_EQ(changing.motion_kind, 0);
}

TEST(FrameStep, FrameRateConversionsAreIdentitiesAtTheNominalRate) {
  CMorvane& app = *GetMorvane();
  EXPECT_EQ(app.ScaleFrames(0), 1);
  for (int n : {1, 7, 60, 1000}) {
    EXPECT_EQ(app.ScaleFrames(n), n);
    EXPECT_EQ(app.UnscaleFrames(n), n);
  }
  CMorvane::SetFrameRates(0, 60);  // ignored
  EXPECT_EQ(app.ScaleFrames(10), 10);
  CMorvane::SetFrameRates(30, 60);
  EXPECT_EQ(app.ScaleFrames(1), 1);  // 0 is raised to 1
  EXPECT_EQ(app.ScaleFrames(10), 5);
  EXPECT_EQ(app.UnscaleFrames(10), 20);
  CMorvane::SetFrameRates(60, 60);
}

TEST(FrameStep, ThePictureSequenceMovesOnAfterExactly300Frames) {
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  h.Step();
  CMorvane& app = h.App();
  app.SetDrawMessageWindow(true);
  app.SetDrawCharacters(true);
  app.PushStage(GAMESTAGE_PICTURES);
  h.Step();  // set-up: the deadline is 300 frames after the set-up frame
  EXPECT_EQ(h.SubState(GAMESTAGE_PICTURES), 100);
  EXPECT_FALSE(app.Handoff().Switches().message_window);
  EXPECT_FALSE(app.Handoff().Switches().characters);
  h.Step(299);
  EXPECT_EQ(h.SubState(GAMESTAGE_PICTURES), 100);
  h.Step();
  EXPECT_EQ(h.SubState(GAMESTAGE_PICTURES), 200);
  h.Step(300);
  EXPECT_EQ(h.SubState(GAMESTAGE_PICTURES), 300);
  h.Step(300);
  EXPECT_EQ(h.SubState(GAMESTAGE_PICTURES), 900);
  EXPECT_EQ(h.Stage(), GAMESTAGE_PICTURES);
  h.Step();
  // On to the title, with drawing suspended for its set-up; the stack is left to the title.
  EXPECT_EQ(h.Stage(), GAMESTAGE_TITLE);
  EXPECT_EQ(h.SubState(GAMESTAGE_TITLE), 0);
  EXPECT_EQ(h.SubState(GAMESTAGE_PICTURES), 0);
  EXPECT_TRUE(app.Handoff().render_suspended.load());
  EXPECT_EQ(h.Stages().stage_stack.size(), 1u);
}

TEST(FrameStep, EveryFrameDrawsOneRandomValue) {
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  // An empty stage handler draws nothing itself, so only the frame step draws. Reseed after
  // start-up so the expected sequence is known, then compare with a replay.
  h.App().SetStage(GAMESTAGE_EMPTY25);
  SeedRandom(12345);
  h.Step(5);
  const int32_t after_frames = Random();
  SeedRandom(12345);
  for (int i = 0; i < 5; ++i) Random();
  EXPECT_EQ(after_frames, Random());
}
