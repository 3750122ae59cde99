// The stage stack and the reset of the stage machine.
#include <gtest/gtest.h>

#include "engine/app/morvane.h"
#include "media/graphics/kg_encoder.h"
#include "tests/support/frame_harness.h"
#include "tests/support/picture_support.h"
#include "tests/support/scenario_data.h"

using testing_support::FrameHarness;
using testing_support::Sjis;

TEST(StageStack, NestedPushesPopBackInReverseOrder) {
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  CMorvane& app = h.App();
  app.SetStage(4);
  // Twenty pushes leave 4 and then 100 to 118 on the stack, with 119 as the current stage.
  for (int i = 0; i < 20; ++i) app.PushStage(100 + i);
  EXPECT_EQ(app.Stages().stage_record.stage, 119);
  // Depth 0 is the stage just under the current one, so depth 19 reaches the 4 at the bottom.
  EXPECT_EQ(app.GetStackedStage(0), 118);
  EXPECT_EQ(app.GetStackedStage(19), 4);
  // The 19 pops return 118 down to 100, then the last one returns 4 and empties the stack.
  for (int i = 19; i >= 1; --i) EXPECT_EQ(app.PopStage(), 100 + i - 1);
  EXPECT_EQ(app.PopStage(), 4);
  EXPECT_TRUE(h.Stages().stage_stack.empty());
  EXPECT_TRUE(h.Boxes().empty());
}

TEST(StageStack, ReadingBelowTheBottomReportsTheBrokenStack) {
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  CMorvane& app = h.App();
  app.SetStage(4);
  // One push leaves only 4 on the stack, so depth 1 is below its bottom.
  app.PushStage(9);
  // Reading there returns 0 and shows the broken-stack box.
  EXPECT_EQ(app.GetStackedStage(1), 0);
  ASSERT_EQ(h.Boxes().size(), 1u);
  EXPECT_EQ(h.Boxes()[0].text, Sjis("ゲームスタックが破綻しています"));
  EXPECT_EQ(h.Boxes()[0].caption, Sjis("システムエラー"));

  // Popping an empty stack leaves stage 0, which the next frame reports (once).
  EXPECT_EQ(app.PopStage(), 4);
  h.ClearBoxes();
  // Popping the now empty stack returns 0 and makes 0 the current stage, which gives a second
  // broken-stack box.
  EXPECT_EQ(app.PopStage(), 0);
  EXPECT_EQ(app.Stages().stage_record.stage, 0);
  // Three frames at stage 0 report the undefined stage only once, so two boxes in all.
  h.Step(3);
  auto boxes = h.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, Sjis("ゲームスタックが破綻しています"));
  EXPECT_EQ(boxes[1].text, "Undefined GAMESTAGE : 0 : 0");
}

TEST(StageStack, ResetBringsBackTheBootStageAndTheDefaultSwitches) {
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  CMorvane& app = h.App();
  StageRecord& r = h.Stages();
  app.PushStage(9);
  app.SetSubState(9, 200);
  r.background = 17;
  r.music = 3;
  r.shown_cg = 5;
  r.movie = 2;
  r.movie_skippable = false;
  // Puts 0, 1 and 2 into each of the four arrays, none of them -1, so the reset is seen in every
  // slot.
  for (int i = 0; i < 3; ++i) r.character_ids[i] = r.slot_words[i] = r.order[i] = r.positions[i] = i;
  app.SetDrawCharacters(true);
  app.SetDrawBackground(false);
  app.ResetStageState();
  EXPECT_EQ(r.stage, GAMESTAGE_BOOT);
  EXPECT_TRUE(r.stage_stack.empty());
  for (int32_t s : r.sub_states) EXPECT_EQ(s, 0);
  EXPECT_EQ(r.background, kBackgroundBlack);
  EXPECT_EQ(r.music, -1);
  EXPECT_EQ(r.shown_cg, -1);
  EXPECT_EQ(r.movie, -1);
  EXPECT_TRUE(r.movie_skippable);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.character_ids[i], -1);
    EXPECT_EQ(r.slot_words[i], -1);
    EXPECT_EQ(r.order[i], -1);
    EXPECT_EQ(r.positions[i], -1);
  }
  // The six switches go back to their defaults whatever they were set to before.
  EXPECT_EQ(app.Handoff().Switches(), (RenderSwitches{true, true, false, false, true, false}));
}

TEST(StageStack, DisplayStateComesBackAfterASubScreen) {
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  CMorvane& app = h.App();
  app.SetDrawBackground(false);
  app.SetDrawCharacters(true);
  app.SetDrawMessageWindow(true);
  app.SetDrawCutIn(true);
  app.SPTSetFlagValue(FLAG_CALENDAR_SHOWN, 1);
  // Takes the switches and the calendar flag as they are now.
  app.SaveDisplayState();
  // A sub-screen turns everything its own way; lower and upper sprites are its business.
  app.SetDrawBackground(true);
  app.SetDrawCharacters(false);
  app.SetDrawMessageWindow(false);
  app.SetDrawCutIn(false);
  app.SPTSetFlagValue(FLAG_CALENDAR_SHOWN, 0);
  app.SetDrawLowerSprites(false);
  app.RestoreDisplayState();
  // Only the switches and the calendar flag are checked after the restore.
  EXPECT_EQ(app.Handoff().Switches(), (RenderSwitches{false, false, true, true, true, true}));
  EXPECT_EQ(app.SPTGetFlagValue(FLAG_CALENDAR_SHOWN), 1);
}

TEST(StageStack, ThePictureSequenceShowsItsThreePicturesInTurn) {
  FrameHarness h;
  // An 800x416 sheet stored as "MesChip.kg", beside three 8x6 pictures of one colour each.
  const std::vector<uint32_t> sheet = testing_support::TestPicture(800, 416, 3);
  const auto plain = [](uint32_t colour) { return std::vector<uint32_t>(8 * 6, colour); };
  h.WriteInstallFile("chip.fpk", testing_support::ArchiveBytes(
                                     {{"MesChip.kg", EncodeKG(800, 416, sheet.data())},
                                      {"BG500005.BMP", testing_support::MakeBmp(8, 6, 24, plain(0xFFFF0000))},
                                      {"BG500002.BMP", testing_support::MakeBmp(8, 6, 24, plain(0xFF00FF00))},
                                      {"BG500001.BMP", testing_support::MakeBmp(8, 6, 24, plain(0xFF0000FF))}}));
  ASSERT_TRUE(h.Start());
  CMorvane& app = h.App();
  const auto shown = [&] { return testing_support::ReadPixels(app.GetSurface(0)->GetSurface()); };
  h.Step();
  // A quake runs before the push, so the test can see that entering the stage ends it.
  app.StartQuake(0);
  ASSERT_TRUE(app.IsEffectActive());
  app.PushStage(GAMESTAGE_PICTURES);
  h.Step();
  // The first picture is BG500005, then BG500002, then BG500001.
  EXPECT_EQ(shown(), plain(0xFFFF0000));
  EXPECT_FALSE(app.IsEffectActive());
  // A click moves on when the button is let go.
  h.HoldInput(INPUT_MOUSE0);
  h.Step();
  EXPECT_EQ(shown(), plain(0xFFFF0000));
  h.HoldInput(0);
  h.Step();
  EXPECT_EQ(shown(), plain(0xFF00FF00));
  // Sub-state 200 after the first move on, 300 after the second.
  EXPECT_EQ(h.SubState(GAMESTAGE_PICTURES), 200);
  // The page key moves on as it is pressed.
  h.HoldInput(INPUT_MESPG);
  h.Step();
  EXPECT_EQ(shown(), plain(0xFF0000FF));
  EXPECT_EQ(h.SubState(GAMESTAGE_PICTURES), 300);
  EXPECT_TRUE(h.Boxes().empty());
}
