// Whole frames drawn by the render thread, compared pixel by pixel with pictures the test makes:
// the layers and their switches, the scrolled background, the viewport, and the draw commands of
// each kind including those naming a slot that does not exist.
#include <gtest/gtest.h>

#include "platform/gfx/adapter_profile.h"
#include "tests/render/frame_fixture.h"

namespace frame_test {
namespace {

constexpr uint32_t kMarker = 0xFF102030;
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

Image MarkerImage() {
  return Image(static_cast<size_t>(kWidth) * kHeight, kMarker);
}

TEST_F(FrameRendererTest, LayersStackInOrderAndEachSwitchHidesItsLayer) {
  FillBackground();
  SolidTexture(1, 40, 40, kRed);
  SolidTexture(2, 40, 40, kGreen);
  SolidTexture(3, 40, 40, kBlue);
  SolidTexture(4, 20, 20, kWhite);
  ImageSprite(0, 1, 100, 100, 40, 40);
  ImageSprite(0, 2, 110, 110, 40, 40);  // a later slot of the bank covers an earlier one
  ImageSprite(1, 3, 120, 120, 40, 40);  // the upper bank covers the lower one
  // The flash sprite is the last of all, over every upper sprite.
  SpriteSlot& flash = App().Scene().sprite_banks.GetFlashSprite();
  flash.in_use = 1;
  flash.kind = SPRITE_IMAGE;
  flash.texture = 4;
  flash.x = flash.y = 125;
  flash.width = flash.height = 20;
  flash.source = SpriteRect{0, 0, 20, 20};
  flash.alpha = 255;

  struct Case {
    bool background, lower, upper;
  };
  const Case cases[] = {
      {true, true, true}, {false, false, false}, {true, false, false}, {false, true, true}, {true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "background " << c.background << " lower " << c.lower << " upper " << c.upper);
    App().SetDrawBackground(c.background);
    App().SetDrawLowerSprites(c.lower);
    App().SetDrawUpperSprites(c.upper);
    ClearBackBuffer(kMarker);
    const uint64_t before = Presented().count;
    Step();
    EXPECT_EQ(Presented().count, before + 1);  // even an empty scene is presented
    Image expected = c.background ? PatternImage() : MarkerImage();
    if (c.lower) {
      FillRect(&expected, 100, 100, 140, 140, kRed);
      FillRect(&expected, 110, 110, 150, 150, kGreen);
    }
    if (c.upper) {
      FillRect(&expected, 120, 120, 160, 160, kBlue);
      FillRect(&expected, 125, 125, 145, 145, kWhite);
    }
    ExpectImage(Presented().pixels, expected);
  }
}

TEST_F(FrameRendererTest, TranslucentSpriteBlendsOverTheBackground) {
  FillBackground();
  SolidTexture(1, 50, 50, kRed);
  const int32_t index = ImageSprite(0, 1, 300, 300, 50, 50);
  App().GetSprite(0, index)->alpha = 128;
  Step();
  Image expected = PatternImage();
  for (int32_t y = 300; y < 350; ++y)
    for (int32_t x = 300; x < 350; ++x) {
      const uint32_t d = Pattern(x, y);
      auto mix = [](uint32_t over, uint32_t under) { return (over * 128 + under * 127 + 127) / 255; };
      expected[static_cast<size_t>(y) * kWidth + x] =
          0xFF000000u | mix(0xFF, d >> 16 & 0xFF) << 16 | mix(0, d >> 8 & 0xFF) << 8 | mix(0, d & 0xFF);
    }
  ExpectImage(Presented().pixels, expected, 2);
}

TEST_F(FrameRendererTest, ScrolledBackgroundIsClippedToTheScreen) {
  FillBackground();
  struct Case {
    int32_t sx, sy;
  };
  // (-100, 0): the copy lands at x 0 and starts at source x 100. The last four leave nothing in
  // view, and nothing may be copied.
  const Case cases[] = {{-100, 0}, {50, 30}, {0, -599}, {-30, 70}, {800, 0}, {-800, 0}, {0, 600}, {5, -600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scroll " << c.sx << ", " << c.sy);
    App().Stages().stage_record.effect_words[0] = c.sx;
    App().Stages().stage_record.effect_words[1] = c.sy;
    ClearBackBuffer(kMarker);
    Step();
    Image expected = MarkerImage();
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const int32_t u = x - c.sx, v = y - c.sy;
        if (u >= 0 && u < kWidth && v >= 0 && v < kHeight)
          expected[static_cast<size_t>(y) * kWidth + x] = Pattern(u, v);
      }
    ExpectImage(Presented().pixels, expected);
  }
}

// With a device that only point-samples its stretches, a 2x viewport is exact.
class ViewportFrameTest : public FrameRendererTest {
 protected:
  void SetUp() override {
    plat::AdapterProfile p = plat::DefaultAdapterProfile();
    p.caps.stretch_rect_filter_caps = plat::kFilterCapsMinPoint | plat::kFilterCapsMagPoint;
    plat::SetAdapterProfiles({p});
    FrameRendererTest::SetUp();
  }
  void TearDown() override {
    FrameRendererTest::TearDown();
    plat::ResetAdapterProfiles();
  }
};

TEST_F(ViewportFrameTest, ViewportStretchesItsPartOfTheBackgroundByEitherCopyMethod) {
  FillBackground();
  App().SetViewport(100, 50, 500, 350);
  for (int32_t method : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "copy method " << method);
    App().Scenario().ini_config.copymethod = method;
    ClearBackBuffer(kMarker);
    Step();
    Image expected(static_cast<size_t>(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x)
        expected[static_cast<size_t>(y) * kWidth + x] = Pattern(100 + x / 2, 50 + y / 2);
    ExpectImage(Presented().pixels, expected);
  }
}

// A scrolled viewport loses, from its source, the part of the screen that was cut away at the
// zoom in force, so the picture keeps its proportions.
TEST_F(ViewportFrameTest, ScrolledViewportKeepsItsScale) {
  FillBackground();
  App().SetViewport(100, 50, 500, 350);
  App().Stages().stage_record.effect_words[0] = -100;
  ClearBackBuffer(kMarker);
  Step();
  Image expected = MarkerImage();
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < 700; ++x) expected[static_cast<size_t>(y) * kWidth + x] = Pattern(150 + x / 2, 50 + y / 2);
  ExpectImage(Presented().pixels, expected);
}

TEST_F(FrameRendererTest, DrawCommandsOfEachKindAndSlotsThatDoNotExist) {
  FillBackground();
  SolidTexture(1, 40, 40, kRed);
  SolidTexture(2, 40, 40, kBlue);
  App().ClearDrawLists(kBothDrawLists);
  auto add = [&](int32_t kind, int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, SpriteRect source,
                 uint8_t active = 1) {
    DrawCommand c;
    c.active = active;
    c.kind = kind;
    c.slot = slot;
    c.x = x;
    c.y = y;
    c.width = w;
    c.height = h;
    c.alpha = 255;
    c.source = source;
    return c;
  };
  const SpriteRect whole{0, 0, 40, 40};
  std::vector<DrawCommand> commands = {
      add(DRAW_IMAGE, 60, 0, 0, 40, 40, whole),                           // no texture slot 60
      add(DRAW_IMAGE, -1, 0, 0, 40, 40, whole),                           // nor -1
      add(DRAW_IMAGE, PackTextureSlots(1, 70), 0, 0, 40, 40, whole),      // cross-fade into slot 70
      add(DRAW_IMAGE, PackTextureSlots(0xFFFF, 2), 0, 0, 40, 40, whole),  // from slot 65535
      add(DRAW_IMAGE, 1, 0, 0, 40, 40, whole, 0),                         // inactive
      add(DRAW_IMAGE, 1, 0, 0, 0, 40, whole),                             // no width
      add(DRAW_SURFACE, 9, 0, 0, 40, 40, whole),                          // no surface 9
      add(DRAW_SURFACE, -1, 0, 0, 40, 40, whole),
      add(DRAW_QUAD, 50, 0, 0, 0, 0, whole),   // no texture 50
      add(DRAW_TEXT, 7, 0, 0, 40, 40, whole),  // no font 7
  };
  // Mirrored sizes are drawn at their absolute size, placed by the pivot.
  DrawCommand pivoted = add(DRAW_IMAGE, 1, 200, 200, -40, -40, whole);
  pivoted.pivot_x = 20;
  pivoted.pivot_y = 10;
  commands.push_back(pivoted);
  commands.push_back(add(DRAW_SURFACE, 0, 300, 300, 0, 0, SpriteRect{10, 20, 60, 70}));
  DrawCommand quad = add(DRAW_QUAD, 2, 400, 100, 400 | 140 << 16, 440 | 140 << 16, whole);
  quad.pivot_x = 440;  // top-right corner
  quad.pivot_y = 100;
  commands.push_back(quad);
  for (const DrawCommand& c : commands) ASSERT_TRUE(App().AddDrawCommand(&c, kLowerDrawList));

  ClearBackBuffer(kMarker);
  ASSERT_TRUE(D3D().BeginScene());
  EXPECT_EQ(App().ExecuteDrawList(kLowerDrawList), 0);
  EXPECT_EQ(App().ExecuteDrawList(2), -1);
  EXPECT_EQ(App().ExecuteDrawList(-1), -1);
  ASSERT_TRUE(D3D().EndScene());

  Image expected = MarkerImage();
  FillRect(&expected, 180, 190, 220, 230, kRed);
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 50; ++x)
      expected[static_cast<size_t>(300 + y) * kWidth + 300 + x] = Pattern(10 + x, 20 + y);
  FillRect(&expected, 400, 100, 440, 140, kBlue);
  ExpectImage(RenderTarget(), expected);
}

}  // namespace
}  // namespace frame_test
