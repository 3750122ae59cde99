// Still frames: a frame that would look as the last one composed is neither composed nor
// presented; anything that changes is drawn in full. After every step the picture on the screen
// is checked against the frame composed afresh from that step's snapshot.
#include <gtest/gtest.h>

#include <string>

#include "tests/render/frame_fixture.h"

namespace frame_test {
namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

uint32_t AtPixel(const plat::PresentedFrame& frame, int32_t x, int32_t y) {
  return frame.pixels[static_cast<size_t>(y) * frame.width + x] & 0xFFFFFF;
}

class StillFrame : public FrameRendererTest {
 protected:
  void SetUp() override {
    FrameRendererTest::SetUp();
    FillBackground();
    SolidTexture(1, 40, 40, kRed);
    SolidTexture(2, 40, 40, kBlue);
  }

  // One frame step; answers how many frames were composed for it, after checking that the screen
  // shows what composing this frame's snapshot gives.
  uint64_t StepAndCheck(const char* what) {
    const uint64_t before = App().Handoff().composed_frames;
    Step();
    const uint64_t composed = App().Handoff().composed_frames - before;
    const Image shown = Presented().pixels;
    App().RenderSnapshot(App().Handoff().snapshot_frame.load());
    const Image fresh = Presented().pixels;
    EXPECT_TRUE(shown == fresh) << what << ": the screen is not what this frame looks like";
    return composed;
  }

  // Steps `frames` frames; answers how many were composed.
  uint64_t Frames(int frames, const char* what) {
    uint64_t composed = 0;
    for (int i = 0; i < frames; ++i) composed += StepAndCheck(what);
    return composed;
  }
};

TEST_F(StillFrame, AStillSceneIsComposedOnceAndAChangeOfAnyKindIsDrawn) {
  const int32_t sprite = ImageSprite(0, 1, 100, 100, 40, 40);
  // The first frame, and the one after the new window's first paint.
  EXPECT_EQ(Frames(2, "first frames"), 2u);
  EXPECT_EQ(Frames(20, "still"), 0u);

  App().GetSprite(0, sprite)->x = 101;  // one pixel
  EXPECT_EQ(Frames(1, "moved"), 1u);
  EXPECT_EQ(Frames(5, "still again"), 0u);

  // The same slot, another picture.
  App().GetTexture(1)->Release();
  SolidTexture(1, 40, 40, kBlue);
  EXPECT_EQ(Frames(1, "new picture"), 1u);
  EXPECT_EQ(AtPixel(Presented(), 110, 110), kBlue & 0xFFFFFF);
  EXPECT_EQ(Frames(5, "still again"), 0u);

  App().GetSprite(0, sprite)->alpha = 128;
  EXPECT_EQ(Frames(1, "translucent"), 1u);
  App().SetDrawLowerSprites(false);
  EXPECT_EQ(Frames(1, "layer off"), 1u);
  EXPECT_EQ(Frames(5, "still again"), 0u);
}

// A cross-fade and a move are drawn on every frame they run, and the scene is still after them.
TEST_F(StillFrame, MotionsAreDrawnEveryFrameUntilTheyEnd) {
  const int32_t sprite = ImageSprite(1, 1, 100, 100, 40, 40);
  SpriteSlot* s = App().GetSprite(1, sprite);
  const uint32_t now = App().GetFrameCount();
  s->motion_flags = kMotionCrossFade | kMotionAlpha | kMotionX;
  s->texture_end = 2;
  s->source_end = s->source;
  s->alpha = 256;
  s->alpha_end = 0;
  s->x_end = 140;
  s->motion_start = now;
  s->motion_end = now + 20;
  EXPECT_EQ(Frames(21, "fading"), 21u);
  EXPECT_EQ(AtPixel(Presented(), 150, 110), kBlue & 0xFFFFFF);
  EXPECT_EQ(Frames(10, "after the fade"), 0u);
}

// What the screen may owe to the frame before, or to the outside, is always drawn.
TEST_F(StillFrame, UncoveredScreensPaintsLostDevicesAndTheSwitchAlwaysDraw) {
  ImageSprite(0, 1, 100, 100, 40, 40);
  App().GetSprite(0, 0)->alpha = 100;
  Frames(2, "start");

  // The background scrolled aside: drawn over what the last frame left, once, since drawing it
  // again (the check's own composition) changes nothing there.
  App().Stages().stage_record.effect_words[0] = -100;
  EXPECT_EQ(Frames(4, "uncovered"), 1u);
  App().Stages().stage_record.effect_words[0] = 0;
  EXPECT_EQ(Frames(1, "covered"), 1u);
  EXPECT_EQ(Frames(3, "covered"), 0u);

  App().PresentLastFrame();  // the window uncovered
  EXPECT_EQ(Frames(1, "paint"), 1u);
  EXPECT_EQ(Frames(2, "still"), 0u);
  plat::SendMessage(harness_.Window(), plat::kMsgSize, 0, 0);
  EXPECT_EQ(Frames(1, "resized"), 1u);
  EXPECT_EQ(Frames(2, "still"), 0u);

  plat::LoseGraphicsDevices(true);
  EXPECT_EQ(Frames(1, "device reset"), 1u);
  EXPECT_EQ(Frames(2, "still"), 0u);

  App().Handoff().still_frame_skipping = false;
  EXPECT_EQ(Frames(5, "skipping off"), 5u);
}

// With the background layer off, or a whole background scrolled aside, what a frame draws goes
// over what the frame before left: a translucent sprite blends with itself, and every frame changes
// the picture for a while. Such frames are drawn until drawing one again changes no pixel; the
// frames after that are left out, and the screen is what drawing them would make.
TEST_F(StillFrame, FramesDrawnOverTheLastOneStopOnceDrawingAgainChangesNothing) {
  struct Case {
    const char* name;
    bool background;
    int32_t scroll_x;
  } cases[] = {{"background layer off", false, 0}, {"background scrolled aside", true, -400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App().SetDrawBackground(c.background);
    App().Stages().stage_record.effect_words[0] = c.scroll_x;
    ClearBackBuffer(0xFF808080);
    // Beside the background, where nothing covers what the frame before left.
    const int32_t sprite = ImageSprite(1, 1, 500, 400, 40, 40);
    App().GetSprite(1, sprite)->alpha = 100;
    const uint64_t before = App().Handoff().composed_frames;
    uint64_t last_change = 0;
    constexpr int kFrames = 120;
    for (int i = 1; i <= kFrames; ++i) {
      const uint64_t composed = App().Handoff().composed_frames;
      Step();
      if (App().Handoff().composed_frames != composed) last_change = static_cast<uint64_t>(i);
    }
    const uint64_t composed = App().Handoff().composed_frames - before;
    EXPECT_GT(composed, 2u) << "the sprite blends with itself for a few frames";
    EXPECT_LT(last_change, static_cast<uint64_t>(kFrames / 2)) << "and then the frames are left out";
    // What the screen shows is what drawing the frame once more would give.
    const Image shown = Presented().pixels;
    App().RenderSnapshot(App().Handoff().snapshot_frame.load());
    EXPECT_TRUE(shown == Presented().pixels);
    App().FreeSprite(sprite, 1);
  }
}

// A background smaller than the screen, one pixel, or none (a picture that could not be read),
// here also scrolled, or with a viewport in force that reaches past it: what it leaves uncovered is
// black, whatever the frame before left there, so a translucent sprite there is drawn over black
// once and the frames after it are left out.
TEST_F(StillFrame, WhatABackgroundShortOfTheScreenLeavesUncoveredIsBlack) {
  struct Case {
    int32_t width, height;  // of the background; 0: none
    int32_t scroll_x;
    bool viewport = false;  // (100, 50, 500, 350) in force
  } cases[] = {{0, 0, 0},     {1, 1, 0},       {400, 300, 0},   {400, 300, -100},
               {800, 599, 0}, {0, 0, 0, true}, {1, 1, 0, true}, {400, 300, 0, true}};
  Frames(2, "first frames");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " scrolled " +
                 std::to_string(c.scroll_x) + (c.viewport ? " viewport" : ""));
    CDD9Surface* background = App().GetSurface(0);
    App().WaitRenderIdle();
    background->Release();
    if (c.width > 0) {
      ASSERT_TRUE(background->Create(&D3D(), c.width, c.height, D3D().GetBackBufferFormat(), false));
      background->Fill(0x00FF00, nullptr);
    }
    App().Stages().stage_record.effect_words[0] = c.scroll_x;
    if (c.viewport) App().SetViewport(100, 50, 500, 350);
    ClearBackBuffer(0xFF808080);
    const int32_t sprite = ImageSprite(1, 1, 500, 400, 40, 40);
    App().GetSprite(1, sprite)->alpha = 100;
    EXPECT_EQ(Frames(1, "first frame"), 1u);
    const uint32_t once = AtPixel(Presented(), 510, 410);
    EXPECT_EQ(Frames(60, "still"), 0u) << "the sprite does not blend with itself";
    EXPECT_EQ(AtPixel(Presented(), 510, 410), once);
    if (c.width <= 400) {
      EXPECT_EQ(AtPixel(Presented(), 790, 10), 0u);
      // Red at alpha 100 over black.
      EXPECT_NEAR(static_cast<int>(once >> 16), 100, 2);
      EXPECT_EQ(once & 0xFFFF, 0u);
    }
    EXPECT_EQ(AtPixel(Presented(), 799, 599), 0u);
    if (c.width >= 400 && !c.viewport) {
      EXPECT_EQ(AtPixel(Presented(), 200 + c.scroll_x, 100), 0x00FF00u);
    }
    App().FreeSprite(sprite, 1);
    App().ResetViewport();
  }
}

}  // namespace
}  // namespace frame_test
