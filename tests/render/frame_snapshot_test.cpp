// The render snapshot: sprite slots into draw commands (motion, cross-fades, kinds), the order of
// the two lists, and the copies the render thread reads instead of the live records.
#include <gtest/gtest.h>

#include "media/graphics/kg_encoder.h"
#include "platform/gfx/gfx_lock.h"
#include "tests/render/frame_fixture.h"
#include "tests/support/scenario_data.h"

namespace frame_test {
namespace {

using Snapshot = FrameRendererTest;

// A sprite moving x 0 -> 100 and alpha 255 -> 55 over frames [start, start + 10]; y has an end
// value but no motion flag.
SpriteSlot MovingSprite(uint32_t start) {
  SpriteSlot s;
  s.in_use = 1;
  s.kind = SPRITE_IMAGE;
  s.texture = 1;
  s.motion_flags = kMotionX | kMotionAlpha;
  s.motion_start = start;
  s.motion_end = start + 10;
  s.x = 0;
  s.x_end = 100;
  s.y = 7;
  s.y_end = 500;
  s.alpha = 255;
  s.alpha_end = 55;
  s.width = s.height = 10;
  s.source = SpriteRect{0, 0, 10, 10};
  return s;
}

TEST_F(Snapshot, MotionHoldsItsStartValuesBeforeAndItsEndValuesAfter) {
  Step(30);  // frame numbers below now stay positive
  const uint32_t now = App().GetFrameCount();
  struct Case {
    int32_t start_offset;  // motion start relative to now
    int32_t x, alpha;
  };
  const Case cases[] = {{5, 0, 255},  {1, 0, 255},    {0, 0, 255},    {-1, 10, 235}, {-5, 50, 155},
                        {-9, 90, 75}, {-10, 100, 55}, {-11, 100, 55}, {-25, 100, 55}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start at now + " << c.start_offset);
    const SpriteSlot s = MovingSprite(now + c.start_offset);
    App().ClearDrawLists(kBothDrawLists);
    ASSERT_TRUE(App().AddSpriteDrawCommand(&s, kLowerDrawList));
    const DrawList& list = App().Handoff().draw_lists[kLowerDrawList];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].x, c.x);
    EXPECT_EQ(list[0].alpha, c.alpha);
    EXPECT_EQ(list[0].y, 7);
    EXPECT_EQ(list[0].slot, 1);
    EXPECT_EQ(list[0].active, 1);
  }
}

TEST_F(Snapshot, EachMotionFlagMovesItsOwnProperties) {
  Step(30);
  const uint32_t now = App().GetFrameCount();
  SpriteSlot s;
  s.in_use = 1;
  s.texture = 2;
  s.motion_start = now - 5;
  s.motion_end = now + 5;
  s.x = 0, s.x_end = 20;
  s.y = 0, s.y_end = 40;
  s.width = 10, s.width_end = 30;
  s.height = 10, s.height_end = 50;
  s.alpha = 0, s.alpha_end = 200;
  s.tint_amount = 0, s.tint_amount_end = 100;
  s.tint_red = 0, s.tint_red_end = 10;
  s.tint_green = 0, s.tint_green_end = 20;
  s.tint_blue = 0, s.tint_blue_end = 30;
  s.angle = 0, s.angle_end = 64;
  s.pivot_x = 0, s.pivot_x_end = 8;
  s.pivot_y = 0, s.pivot_y_end = 16;
  s.source = SpriteRect{0, 0, 10, 10};
  s.source_end = SpriteRect{10, 20, 30, 40};
  struct Case {
    uint32_t flags;
    std::vector<int32_t> expected;  // x y w h alpha tint r g b angle px py l t r b
  };
  const Case cases[] = {
      {0, {0, 0, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10}},
      {kMotionX, {10, 0, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10}},
      {kMotionY | kMotionHeight, {0, 20, 10, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10}},
      {kMotionWidth | kMotionAlpha, {0, 0, 20, 10, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10}},
      {kMotionTint, {0, 0, 10, 10, 0, 50, 5, 10, 15, 0, 0, 0, 0, 0, 10, 10}},
      {kMotionRotation, {0, 0, 10, 10, 0, 0, 0, 0, 0, 32, 4, 8, 0, 0, 10, 10}},
      {kMotionSource, {0, 0, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 5, 10, 20, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags);
    s.motion_flags = c.flags;
    App().ClearDrawLists(kBothDrawLists);
    ASSERT_TRUE(App().AddSpriteDrawCommand(&s, kUpperDrawList));
    ASSERT_EQ(App().Handoff().draw_lists[kUpperDrawList].size(), 1u);
    const DrawCommand& d = App().Handoff().draw_lists[kUpperDrawList][0];
    const std::vector<int32_t> got = {
        d.x,         d.y,     d.width,   d.height,  d.alpha,       d.tint_amount, d.tint_red,     d.tint_green,
        d.tint_blue, d.angle, d.pivot_x, d.pivot_y, d.source.left, d.source.top,  d.source.right, d.source.bottom};
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(Snapshot, CrossFadeGivesOneThenTwoThenOneCommand) {
  Step(30);
  const uint32_t now = App().GetFrameCount();
  SpriteSlot s;
  s.in_use = 1;
  s.texture = 3;
  s.texture_end = 4;
  s.motion_flags = kMotionCrossFade | kMotionAlpha;
  s.alpha = 255;
  s.alpha_end = 0;
  s.width = s.height = 10;
  s.source = SpriteRect{0, 0, 10, 10};
  s.source_end = SpriteRect{10, 0, 20, 10};
  struct Expected {
    int32_t slot, alpha, source_left;
  };
  struct Case {
    int32_t elapsed;
    std::vector<Expected> commands;
  };
  const Case cases[] = {
      {0, {{3, 255, 0}}},
      {-3, {{3, 255, 0}}},  // not started yet
      {5, {{3, 128, 0}, {4, 128, 10}}},
      {9, {{3, 26, 0}, {4, 230, 10}}},
      {10, {{4, 256, 10}}},
      {25, {{4, 256, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "elapsed " << c.elapsed);
    s.motion_start = now - c.elapsed;
    s.motion_end = s.motion_start + 10;
    App().ClearDrawLists(kBothDrawLists);
    ASSERT_TRUE(App().AddSpriteDrawCommand(&s, kLowerDrawList));
    const DrawList& list = App().Handoff().draw_lists[kLowerDrawList];
    ASSERT_EQ(list.size(), c.commands.size());
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].slot, c.commands[i].slot) << i;
      EXPECT_EQ(list[i].alpha, c.commands[i].alpha) << i;
      EXPECT_EQ(list[i].source.left, c.commands[i].source_left) << i;
    }
  }
  // The other cross-fade flag packs both pictures into one command for the two-texture draw.
  s.motion_flags = kMotionCrossFadeAlt | kMotionAlpha;
  s.motion_start = now - 5;
  App().ClearDrawLists(kBothDrawLists);
  ASSERT_TRUE(App().AddSpriteDrawCommand(&s, kLowerDrawList));
  ASSERT_EQ(App().Handoff().draw_lists[kLowerDrawList].size(), 1u);
  EXPECT_EQ(App().Handoff().draw_lists[kLowerDrawList][0].slot, 3 | 4 << 16);
}

TEST_F(Snapshot, SpritesWithoutAPictureAndBadArgumentsAddNothing) {
  SpriteSlot s = MovingSprite(0);
  s.motion_flags = 0;
  App().ClearDrawLists(kBothDrawLists);
  struct Case {
    uint8_t in_use;
    int32_t kind, texture;
    bool added;
  };
  const Case cases[] = {
      {0, SPRITE_IMAGE, 1, false}, {1, SPRITE_IMAGE, -1, false}, {1, SPRITE_SURFACE, -1, false},
      {1, SPRITE_IMAGE, 1, true},  {1, SPRITE_SURFACE, 0, true}, {1, SPRITE_QUAD, -1, true},
  };
  size_t expected_size = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " texture " << c.texture);
    s.in_use = c.in_use;
    s.kind = c.kind;
    s.texture = c.texture;
    EXPECT_EQ(App().AddSpriteDrawCommand(&s, kUpperDrawList), c.added);
    if (c.added) ++expected_size;
    EXPECT_EQ(App().Handoff().draw_lists[kUpperDrawList].size(), expected_size);
  }
  // The handle of no slot finds no record, and nothing is written through it.
  EXPECT_FALSE(App().AddSpriteDrawCommand(App().GetSprite(0, -1), kLowerDrawList));
  EXPECT_FALSE(App().AddDrawCommand(nullptr, kLowerDrawList));
  DrawCommand c;
  App().AddDrawCommand(&c, 2);
  App().AddDrawCommand(&c, -1);
  EXPECT_TRUE(App().Handoff().draw_lists[kLowerDrawList].empty());
  EXPECT_EQ(App().Handoff().draw_lists[kUpperDrawList].size(), expected_size);
}

TEST_F(Snapshot, TextSpritesCarryTheirTextAndColour) {
  const int32_t index = App().AllocSprite(1, 0);
  ASSERT_EQ(App().SetSpriteText(1, index, 2, 40, 50, "abc"), index);
  App().ClearDrawLists(kBothDrawLists);
  ASSERT_TRUE(App().AddSpriteDrawCommand(App().GetSprite(1, index), kUpperDrawList));
  const DrawCommand& d = App().Handoff().draw_lists[kUpperDrawList][0];
  EXPECT_EQ(d.kind, DRAW_TEXT);
  EXPECT_EQ(d.slot, 2);
  EXPECT_STREQ(d.text.GetString(), "abc");
  EXPECT_EQ(d.tint_red + d.tint_green + d.tint_blue, 3 * 255);
  // An image sprite's text never travels.
  App().GetSprite(1, index)->kind = SPRITE_IMAGE;
  App().ClearDrawLists(kBothDrawLists);
  ASSERT_TRUE(App().AddSpriteDrawCommand(App().GetSprite(1, index), kUpperDrawList));
  EXPECT_TRUE(App().Handoff().draw_lists[kUpperDrawList][0].text.IsEmpty());
}

TEST_F(Snapshot, ImageCommandFromARectangle) {
  DrawCommand d;
  d.tint_amount = 9;
  d.angle = 3;
  d.blend_mode = 2;
  EXPECT_EQ(App().MakeImageDrawCommand(&d, 5, 1, 2, nullptr, 77), 5);
  EXPECT_EQ(d.active, 0);  // untouched without a rectangle
  EXPECT_EQ(d.tint_amount, 9);
  const SpriteRect r{10, 20, 50, 30};
  EXPECT_EQ(App().MakeImageDrawCommand(&d, 5, 1, 2, &r, 77), 5);
  EXPECT_EQ(d.active, 1);
  EXPECT_EQ(d.kind, DRAW_IMAGE);
  EXPECT_EQ(d.slot, 5);
  EXPECT_EQ(d.x, 1);
  EXPECT_EQ(d.y, 2);
  EXPECT_EQ(d.width, 40);
  EXPECT_EQ(d.height, 10);
  EXPECT_EQ(d.alpha, 77);
  EXPECT_EQ(d.source, r);
  EXPECT_EQ(d.tint_amount, 0);
  EXPECT_EQ(d.angle, 0);
  EXPECT_EQ(d.blend_mode, 0);
}

// Bank 0 goes to the lower list and bank 1 to the upper one, each in slot order with its reserved
// record last.
TEST_F(Snapshot, ListsFollowTheBanksInSlotOrder) {
  auto place = [&](SpriteSlot* s, int32_t x) {
    s->in_use = 1;
    s->kind = SPRITE_IMAGE;
    s->texture = 1;
    s->motion_flags = 0;
    s->x = x;
  };
  for (int32_t i : {5, 0, 399}) place(App().GetSprite(0, i), 1000 + i);
  place(&App().Scene().sprite_banks.GetReservedSprite(0), 1400);
  for (int32_t i : {7, 0}) place(App().GetSprite(1, i), 2000 + i);
  place(&App().Scene().sprite_banks.GetFlashSprite(), 2400);
  App().GetSprite(1, 3)->in_use = 0;
  Step();
  auto xs = [&](int list) {
    std::vector<int32_t> out;
    for (const DrawCommand& d : App().Handoff().draw_lists[list]) out.push_back(d.x);
    return out;
  };
  EXPECT_EQ(xs(kLowerDrawList), (std::vector<int32_t>{1000, 1005, 1399, 1400}));
  EXPECT_EQ(xs(kUpperDrawList), (std::vector<int32_t>{2000, 2007, 2400}));
}

TEST_F(Snapshot, RenderCopiesTakeTheLiveRecordsWithTheModeButtonsLit) {
  App().Stages().stage_record.effect_words[0] = -12;
  App().Stages().stage_record.effect_words[1] = 34;
  App().Scenario().message_window.hover_id = 3;
  App().Scenario().message_window.option_notice = 1;
  // The window's buttons, the status button among them.
  App().SPTSetFlagValue(27, 1);
  App().PushMessageContext();
  struct Case {
    bool skip, automatic;
    int32_t flag27;
    bool menu_over_window;
    int32_t hover, notice;
  };
  const Case cases[] = {
      {false, false, 1, false, 3, 1},
      {true, false, 1, false, 12, 1},
      {false, true, 0, false, 11, -1},
      {true, true, 5, false, 11, 1},
      // A menu's buttons silence the window's; the status button goes with them.
      {false, false, 1, true, 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skip " << c.skip << " auto " << c.automatic << " flag 27 " << c.flag27
                                    << " menu " << c.menu_over_window);
    App().Scenario().script_state.skip_mode = c.skip;
    App().Scenario().script_state.auto_mode = c.automatic;
    App().SPTSetFlagValue(27, c.flag27);
    if (c.menu_over_window) App().Ui().button_manager.Push("Popup");
    Step();
    if (c.menu_over_window) App().Ui().button_manager.Pop();
    EXPECT_EQ(App().Handoff().render_message_window.hover_id, c.hover);
    EXPECT_EQ(App().Handoff().render_message_window.option_notice, c.notice);
    EXPECT_EQ(App().Handoff().render_stage_record.effect_words[0], -12);
    EXPECT_EQ(App().Handoff().render_stage_record.effect_words[1], 34);
    // The live window keeps its own values.
    EXPECT_EQ(App().Scenario().message_window.hover_id, 3);
    EXPECT_EQ(App().Scenario().message_window.option_notice, 1);
  }
}

TEST_F(Snapshot, EachSnapshotStepsTheViewportAnimation) {
  App().MoveViewport(200, 150, 600, 450, 0);  // 15 frames from the whole screen
  Step(5);
  // Frame 5 of the move was handed to the render thread with the rectangle of that step.
  EXPECT_EQ(App().Handoff().render_viewport.GetRect(), (SpriteRect{53, 40, 747, 560}));
  EXPECT_TRUE(App().Handoff().render_viewport.IsActive());
  Step(11);
  EXPECT_EQ(App().Handoff().render_viewport.GetRect(), (SpriteRect{200, 150, 600, 450}));
  EXPECT_FALSE(App().Scene().viewport.IsMoving());
}

// A standing character's picture is loaded into the cache while the snapshot is made, on the
// main thread, so the render thread only finds it.
TEST_F(Snapshot, CharacterPicturesAreLoadedOnTheMainThread) {
  const std::vector<uint32_t> pixels(4 * 4, 0xFF336699);
  harness_.WriteInstallFile(
      "kg.fpk", testing_support::ArchiveBytes({{"CHR001.KG", EncodeKG(4, 4, pixels.data()), fpk::Packing::kStored}}));
  App().Scenario().resource_tables.pictures[12].name = "CHR001.KG";
  App().Graphics().kg_manager.SetDevice(&D3D());
  App().Graphics().kg_manager.SetPackName("kg.fpk");
  CharacterSlot& live = App().Scene().character_slots[1];
  live.used = 1;
  live.picture = 12;
  {
    // Hold the device so the render thread cannot start drawing: whatever is cached by then was
    // cached by the main thread.
    plat::GraphicsLock hold(plat::GraphicsMutex());
    App().DrawFrame();
    EXPECT_GE(App().Graphics().kg_manager.FindSlot(CQVString("CHR001.KG")), 0);
  }
  App().WaitRenderIdle();
  EXPECT_STREQ(App().Handoff().render_character_slots[1].name, "CHR001.KG");
  EXPECT_STREQ(App().Handoff().render_character_slots[0].name, "");
  EXPECT_STREQ(App().Scene().character_slots[1].name, "");  // only the copy carries the name
  EXPECT_TRUE(harness_.Boxes().empty());
}

}  // namespace
}  // namespace frame_test
