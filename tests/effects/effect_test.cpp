// Screen effects run from the scenario, their frames compared at the pixels with pictures made here
// from the background and the effect pictures, or with what must hold of them.
#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/effects/effect_fixture.h"

namespace effect_test {
namespace {

size_t Index(int32_t x, int32_t y) {
  return static_cast<size_t>(y) * W + x;
}

Image Compose(const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  Image image(static_cast<size_t>(W) * H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) image[Index(x, y)] = pixel(x, y);
  return image;
}

using Effects = EffectTest;

TEST_F(Effects, FlashTurnsWhiteInTenFramesAndClearsByTheEnd) {
  Begin("effect 1");
  ASSERT_TRUE(UntilEffect());
  ASSERT_EQ(Length(), 20u);
  EXPECT_EQ(Sub(), SCRIPT_WAIT_EFFECT);
  ExpectImage(At(0), OldImage());
  ExpectImage(At(5), Compose([](int32_t x, int32_t y) { return Over(0xFFFFFFFF, OldPixel(x, y), 127); }), 1);
  ExpectImage(At(10), Compose([](int32_t, int32_t) { return 0xFFFFFFFFu; }));
  ExpectImage(At(15), Compose([](int32_t x, int32_t y) { return Over(0xFFFFFFFF, OldPixel(x, y), 128); }), 1);
  ExpectImage(At(20), OldImage());
  Frame();
  EXPECT_FALSE(App().IsEffectActive());
  EXPECT_EQ(App().Scene().sprite_banks.GetFlashSprite().in_use, 0);
  EXPECT_EQ(App().GetTexture(22)->GetTiles().size(), 0u);
}

TEST_F(Effects, NegativeInvertsTheWholeScreenForItsLength) {
  Begin("effect 4");
  ASSERT_TRUE(UntilEffect());
  ASSERT_EQ(Length(), 30u);
  const Image negative = Compose([](int32_t x, int32_t y) {
    const uint32_t o = OldPixel(x, y);
    return Rgb(255 - Channel(o, 16), 255 - Channel(o, 8), 255 - Channel(o, 0));
  });
  for (uint32_t e : {0u, 15u, 30u}) ExpectImage(At(e), negative);
  Frame();
  ExpectImage(Presented(), OldImage());
}

class Quakes : public EffectTest, public ::testing::WithParamInterface<int> {};

// The background moves by the offsets of each frame, within an amplitude falling from 8 to 1.
TEST_P(Quakes, MoveTheBackgroundWithinTheFallingAmplitude) {
  const int effect = GetParam();  // 0 vertical, 5 both axes
  Begin("effect " + std::to_string(effect));
  ASSERT_TRUE(UntilEffect());
  ASSERT_EQ(Length(), 60u);
  EXPECT_NE(Sub(), SCRIPT_WAIT_EFFECT);  // a quake does not hold the reader
  bool moved_x = false, moved_y = false;
  for (uint32_t e = 0; e <= 60; ++e) {
    SCOPED_TRACE(e);
    const Image frame = At(e);
    const int32_t sx = App().Handoff().render_stage_record.effect_words[0];
    const int32_t sy = App().Handoff().render_stage_record.effect_words[1];
    const int32_t a = std::max<int32_t>(1, (256 - static_cast<int32_t>(e * 256 / 60)) / 32);
    EXPECT_GE(sx, -(a / 2));
    EXPECT_LE(sx, a - 1 - a / 2);
    EXPECT_GE(sy, -(a / 2));
    EXPECT_LE(sy, a - 1 - a / 2);
    if (effect == 0) {
      EXPECT_EQ(sx, 0);
    }
    moved_x = moved_x || sx != 0;
    moved_y = moved_y || sy != 0;
    int wrong = 0;
    for (int32_t y = std::max(0, sy); y < std::min(H, H + sy); y += 3)
      for (int32_t x = std::max(0, sx); x < std::min(W, W + sx); x += 3)
        wrong += (frame[Index(x, y)] & 0xFFFFFF) != (OldPixel(x - sx, y - sy) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_EQ(moved_x, effect == 5);
  EXPECT_TRUE(moved_y);
  Frame();
  EXPECT_FALSE(App().IsEffectActive());
  EXPECT_EQ(App().Stages().stage_record.effect_words[0], 0);
  EXPECT_EQ(App().Stages().stage_record.effect_words[1], 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, Quakes, ::testing::Values(0, 5));

TEST_F(Effects, ShakeFadeAddsAShakingCaptureFadingOut) {
  Begin("effect 2");
  ASSERT_TRUE(UntilEffect());
  ASSERT_EQ(Length(), 300u);
  EXPECT_EQ(Sub(), SCRIPT_WAIT_EFFECT);
  for (uint32_t e : {0u, 150u, 299u}) {
    SCOPED_TRACE(e);
    const Image frame = At(e);
    const SpriteSlot* s = App().GetSprite(1, Effect().sprites[0]);
    ASSERT_NE(s, nullptr);
    const int32_t a = 256 - static_cast<int32_t>(e * 256 / 300);
    EXPECT_EQ(s->alpha, a);
    const int32_t k = std::max(1, a / 32);
    EXPECT_GE(s->x, -4);
    EXPECT_LT(s->x, k - 4);
    EXPECT_GE(s->y, -4);
    EXPECT_LT(s->y, k - 4);
    const int32_t dx = s->x, dy = s->y, alpha = std::min(a, 255);
    ExpectImage(frame, Compose([&](int32_t x, int32_t y) {
                  const int32_t cx = x - dx, cy = y - dy;
                  if (cx < 0 || cy < 0 || cx >= W || cy >= H) return OldPixel(x, y);
                  return Add(OldPixel(cx, cy), OldPixel(x, y), alpha);
                }),
                1);
  }
}

TEST_F(Effects, RadialLightsAddTwoTurningWheelsWhoseColoursMove) {
  Begin("effect 10");
  ASSERT_TRUE(UntilEffect());
  EXPECT_NE(Sub(), SCRIPT_WAIT_EFFECT);
  struct Frame {
    uint32_t e;
    uint32_t first, second;  // the wheels' tints at that frame
  };
  // Frame 90 turns both wheels half-way (angles 128 and 128): drawn turned and filtered.
  for (const Frame& f : {Frame{0, 0xFF8000FF, 0xFF00FF00}, Frame{90, 0xFF8040C0, 0xFF40C040}}) {
    SCOPED_TRACE(f.e);
    const Image frame = At(f.e);
    int wrong = 0;
    for (int32_t y = 0; y < H; y += 4)
      for (int32_t x = 0; x < W; x += 4) {
        const uint32_t expected = Add(f.second, Add(f.first, OldPixel(x, y), 255), 255);
        for (int s : {0, 8, 16}) wrong += std::abs(Channel(frame[Index(x, y)], s) - Channel(expected, s)) > 1;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(Effects, RayGrowsOverTheScreenWithItsFlares) {
  Begin("effect 11");
  ASSERT_TRUE(UntilEffect());
  ASSERT_EQ(Length(), 120u);
  ExpectImage(At(0), OldImage());  // everything starts at size 0
  const Image end = At(120);
  // The ray covers the screen additively; flare A of the fifth pair lies at (600, 250), 63 wide.
  for (auto [x, y] : {std::pair{10, 590}, std::pair{790, 10}, std::pair{400, 100}}) {
    const uint32_t expected = Add(kRayColour, OldPixel(x, y), 255);
    for (int s : {0, 8, 16}) EXPECT_NEAR(Channel(end[Index(x, y)], s), Channel(expected, s), 1) << x << ", " << y;
  }
  const uint32_t under = Add(kRayColour, OldPixel(610, 260), 255);
  const uint32_t flare = Over(0xFF00FF00, under, 80);
  for (int s : {0, 8, 16}) EXPECT_NEAR(Channel(end[Index(610, 260)], s), Channel(flare, s), 1);
  // Flare B of the first pair ends at (144, 74), 12 wide.
  const SpriteSlot* b = App().GetSprite(1, Effect().sprites[3]);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->x_end, 144);
  EXPECT_EQ(b->y_end, 74);
  EXPECT_EQ(b->width_end, 12);
  EXPECT_EQ(b->alpha, 100);
  EXPECT_EQ(Effect().sprites[1], -1);
}

// The zooms: the first frame, the sprites' geometry as the renderer places them half-way, and the
// last frame.
struct ZoomCase {
  const char* name;
  int effect;
  std::function<uint32_t(int32_t, int32_t)> first, last;
  // Upper draw list half-way: x, y, width, height and alpha of each command.
  std::vector<std::array<int32_t, 5>> middle;
};

void PrintTo(const ZoomCase& c, std::ostream* out) {
  *out << c.name;
}

class Zooms : public EffectTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(Zooms, GrowFromTheCapturedScreenAndFadeAway) {
  const ZoomCase& c = GetParam();
  Begin("effect " + std::to_string(c.effect));
  ASSERT_TRUE(UntilEffect());
  ASSERT_EQ(Length(), 30u);
  EXPECT_EQ(Sub(), SCRIPT_WAIT_EFFECT);
  ExpectImage(At(0), Compose(c.first), 1);
  // Only the effect's own sprites in the list: the message window's buttons stay out of it.
  App().Ui().button_manager.SetEnable(false);
  At(15);
  // The copies of the captures, among whatever else the upper list holds (the window's buttons).
  std::vector<std::array<int32_t, 5>> copies;
  for (const DrawCommand& d : App().Handoff().draw_lists[kUpperDrawList]) {
    if (d.slot == 23 || d.slot == 24) copies.push_back({d.x, d.y, d.width, d.height, d.alpha});
  }
  EXPECT_EQ(copies, c.middle);
  ExpectImage(At(30), Compose(c.last));
  Frame();
  EXPECT_FALSE(App().IsEffectActive());
  ExpectImage(Presented(), Compose(c.last));
}

uint32_t Doubled(int32_t x, int32_t y) {
  return Add(OldPixel(x, y), OldPixel(x, y), 255);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Zooms,
    ::testing::Values(
        // Three copies of 200, 180 and 160 per cent, centred.
        ZoomCase{"Burst",
                 20,
                 OldPixel,
                 OldPixel,
                 {{-200, -150, 1200, 900, 128}, {-160, -120, 1120, 840, 113}, {-120, -90, 1040, 780, 98}}},
        ZoomCase{"Flash", 21, Doubled, OldPixel, {{-400, -300, 1600, 1200, 128}}},
        // The still copy fades over white while the zoom flash grows over it.
        ZoomCase{"FlashToWhite",
                 22,
                 Doubled,
                 [](int32_t, int32_t) { return 0xFFFFFFFFu; },
                 {{0, 0, 800, 600, 128}, {-400, -300, 1600, 1200, 128}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Effects, WaveFlowsLeftAndJumpsBackEveryTwentyFramesUntilCancelled) {
  Begin("misc 52\n  wait 1000\n  misc 53");
  ASSERT_TRUE(UntilEffect());
  EXPECT_EQ(Length(), 60000u);
  EXPECT_NE(Sub(), SCRIPT_WAIT_EFFECT);
  for (auto [e, x] : {std::pair{0u, 0}, std::pair{1u, -40}, std::pair{19u, -760}, std::pair{20u, 0}}) {
    SCOPED_TRACE(e);
    const Image frame = At(e);
    EXPECT_EQ(App().GetSprite(0, Effect().sprites[0])->x, x);
    ExpectImage(frame, Compose([x = x](int32_t px, int32_t py) { return WavePixel(px - x, py); }));
  }
  // Cancelled by the script after its wait of 60 frames.
  for (int i = 0; i < 80 && App().IsEffectActive(); ++i) Frame();
  EXPECT_FALSE(App().IsEffectActive());
  Frame();
  ExpectImage(Presented(), OldImage());
}

// The effects no script starts, started by hand on the waiting scene.
TEST_F(Effects, FxTurnsAndGrowsAboutTheScreenCentreWhileFadingIn) {
  Begin("");
  ASSERT_TRUE(App().StartFxEffect());
  ASSERT_TRUE(UntilEffect());
  EXPECT_EQ(Effect().kind, EFFECT_FX);
  ASSERT_EQ(Length(), 30u);
  ExpectImage(At(0), OldImage());
  // Half-way: 400 x 400 about (400, 300) after two whole turns, half faded in.
  const Image middle = At(15);
  for (auto [x, y] : {std::pair{400, 300}, std::pair{210, 110}, std::pair{590, 490}}) {
    const uint32_t expected = Over(kFxColour, OldPixel(x, y), 128);
    for (int s : {0, 8, 16}) EXPECT_NEAR(Channel(middle[Index(x, y)], s), Channel(expected, s), 2) << x << ", " << y;
  }
  for (auto [x, y] : {std::pair{190, 300}, std::pair{400, 90}, std::pair{610, 510}}) {
    EXPECT_EQ(middle[Index(x, y)] & 0xFFFFFF, OldPixel(x, y) & 0xFFFFFF) << x << ", " << y;
  }
  // At the end the 800 x 800 picture covers the screen.
  ExpectImage(At(30), Compose([](int32_t, int32_t) { return kFxColour; }));
  Frame();
  EXPECT_FALSE(App().IsEffectActive());
  ExpectImage(Presented(), OldImage());
}

TEST_F(Effects, HoleScrollsItsMiddlePartOffTheSheetOverTheBackPart) {
  Begin("");
  App().StartHoleEffect();
  ASSERT_TRUE(UntilEffect());
  EXPECT_EQ(Effect().kind, EFFECT_NEGATIVE);
  ASSERT_EQ(Length(), 60u);
  EXPECT_EQ(Effect().bank, 0);
  // The three parts lie on one another in the middle of the screen, 350 pixels square.
  const auto colour_at = [](const Image& image, int32_t x, int32_t y) { return image[Index(x, y)] & 0xFFFFFF; };
  Image frame = At(0);
  EXPECT_EQ(colour_at(frame, 400, 300), kHoleFront & 0xFFFFFF);
  EXPECT_EQ(colour_at(frame, 226, 126), kHoleFront & 0xFFFFFF);
  EXPECT_EQ(colour_at(frame, 224, 300), OldPixel(224, 300) & 0xFFFFFF);
  EXPECT_EQ(colour_at(frame, 400, 476), OldPixel(400, 476) & 0xFFFFFF);
  // Half-way the front part has slid up by half: its lower half shows the clear square, so the
  // back part comes through.
  frame = At(30);
  EXPECT_EQ(colour_at(frame, 400, 200), kHoleFront & 0xFFFFFF);
  EXPECT_EQ(colour_at(frame, 400, 400), kHoleBack & 0xFFFFFF);
  frame = At(60);
  EXPECT_EQ(colour_at(frame, 400, 200), kHoleBack & 0xFFFFFF);
  Frame();
  EXPECT_FALSE(App().IsEffectActive());
  ExpectImage(Presented(), OldImage());
}

TEST_F(Effects, BulletShotsFollowTheirPathOneFrameApart) {
  Begin("");
  // Paths outside the table start nothing; the game fills none of them.
  for (int32_t path : {-1, kBulletPathCount}) {
    EXPECT_FALSE(App().StartBulletEffect(path)) << path;
    EXPECT_FALSE(App().IsEffectActive());
  }
  for (const BulletPath& p : App().Scene().bullet_paths) EXPECT_EQ(p.width_end, 0);

  App().Scene().bullet_paths[2] = BulletPath{0, 0, 8, 8, 300, 200, 100, 100};
  ASSERT_TRUE(App().StartBulletEffect(2));
  ASSERT_TRUE(UntilEffect());
  EXPECT_EQ(Effect().kind, EFFECT_BULLET);
  ASSERT_EQ(Length(), 20u);
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const SpriteSlot* s = App().GetSprite(1, Effect().sprites[i]);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->blend_mode, 1);
    EXPECT_EQ(s->motion_start, start_ + static_cast<uint32_t>(i));
    EXPECT_EQ(s->motion_end, start_ + static_cast<uint32_t>(i) + 16);
  }
  // When the last shot lands, the four lie on one another, added to the scene.
  const Image end = At(19);
  uint32_t expected = OldPixel(350, 250);
  for (int i = 0; i < 4; ++i) expected = Add(kBulletColour, expected, 255);
  for (int s : {0, 8, 16}) EXPECT_NEAR(Channel(end[Index(350, 250)], s), Channel(expected, s), 1);
  EXPECT_EQ(end[Index(299, 250)] & 0xFFFFFF, OldPixel(299, 250) & 0xFFFFFF);
}

}  // namespace
}  // namespace effect_test
