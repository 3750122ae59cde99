// Buttons drawn by the render thread: each state's picture at its pixels, the leaving fade and its
// switch, the draw layers against the upper sprites, and the text commands of a captioned button.
// Also the application object's once-a-frame hit test with the injected mouse.
#include <gtest/gtest.h>

#include "engine/app/input_action.h"
#include "platform/input/input.h"
#include "tests/render/frame_fixture.h"

namespace frame_test {
namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr int32_t kSheet = 8;

class ButtonDrawTest : public FrameRendererTest {
 protected:
  void SetUp() override {
    FrameRendererTest::SetUp();
    FillBackground();
    // The sheet: normal red, hover green, pressed blue, 40 x 20 each, one under the other.
    CDD9Texture* tex = App().GetTexture(kSheet);
    ASSERT_TRUE(
        tex->Create(&D3D(), 40, 60, D3D().GetAlphaTextureFormat() != plat::kFmtUnknown, false, plat::kFmtUnknown));
    std::vector<uint32_t> pixels(40 * 60);
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 40; ++x)
        pixels[static_cast<size_t>(y) * 40 + x] = y < 20 ? kRed : y < 40 ? kGreen : kBlue;
    for (const TextureTile& t : tex->GetTiles()) {
      PictureRegion region{40, 60, pixels.data(), t.rect.left, t.rect.top, t.rect.Width(), t.rect.Height()};
      ASSERT_TRUE(_TextureLoad(&D3D(), t.colour, t.alpha, region));
    }
    Buttons().Push("Test");
    Buttons().AddButton(Def());
    Buttons().SetEnable(true);
  }

  static ButtonDef Def() {
    ButtonDef d{};
    d.id = 5;
    d.hit = {200, 150, 240, 170};
    for (int s = 0; s < 3; ++s) {
      d.chip[s] = kSheet;
      d.source[s] = {0, 20 * s, 40, 20 * s + 20};
    }
    return d;
  }

  CButtonManager& Buttons() { return App().Ui().button_manager; }
  // Drives the button's state with the pointer at (x, y) at the coming frame.
  void Pointer(int32_t x, int32_t y, bool held) { Buttons().Update(App().GetFrameCount(), x, y, held); }

  Image With(uint32_t argb) {
    Image expected = PatternImage();
    FillRect(&expected, 200, 150, 240, 170, argb);
    return expected;
  }
};

TEST_F(ButtonDrawTest, EachStateDrawsItsPicture) {
  Step();
  ExpectImage(Presented().pixels, With(kRed));
  Pointer(210, 160, false);
  Step();
  ExpectImage(Presented().pixels, With(kGreen));
  Pointer(210, 160, true);
  Step();
  ExpectImage(Presented().pixels, With(kBlue));
  Buttons().SetEnable(false);
  Step();
  ExpectImage(Presented().pixels, PatternImage());
}

TEST_F(ButtonDrawTest, LeavingFadesTheHoverPictureOverTheNormalOne) {
  Pointer(210, 160, false);
  Pointer(0, 0, false);  // leaving from this frame: fade end 30 frames on
  Step();
  ExpectImage(Presented().pixels, With(kGreen));  // fade 256: hover only
  Step(15);
  // 15 frames in: fade (30 - 15) * 256 / 30 = 128.
  const uint32_t mixed = 0xFF000000u | ((255 * 127 + 127) / 255) << 16 | ((255 * 128 + 127) / 255) << 8;
  ExpectImage(Presented().pixels, With(mixed), 2);
  Step(15);
  ExpectImage(Presented().pixels, With(kRed));  // fade 0: normal only, though still leaving
  EXPECT_EQ(Buttons().FindButton(5).state, BUTTON_LEAVING);

  // With effects turned off the fade is skipped: leaving looks normal at once.
  App().Scenario().settings.effects_off = 1;
  Pointer(210, 160, false);
  Pointer(0, 0, false);
  Step();
  ExpectImage(Presented().pixels, With(kRed));
}

TEST_F(ButtonDrawTest, StateWithoutAChipDrawsNothing) {
  Buttons().ClearAllButton();
  ButtonDef d = Def();
  d.chip[0] = -1;
  d.chip[2] = 77;  // no such texture slot
  Buttons().AddButton(d);
  Buttons().SetButtonText(5, "x", 0, 0);
  Step();
  ExpectImage(Presented().pixels, PatternImage());
  EXPECT_TRUE(App().Handoff().draw_lists[kUpperDrawList].empty()) << "neither picture nor text";
  // A slot that names no texture draws no picture; its caption still shows.
  Pointer(210, 160, true);
  App().BuildRenderSnapshot();
  const DrawList& list = App().Handoff().draw_lists[kUpperDrawList];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].slot, 77);
  EXPECT_EQ(list[1].kind, DRAW_TEXT);
}

TEST_F(ButtonDrawTest, DrawLayersPlaceTheButtonsAgainstTheUpperSprites) {
  SolidTexture(1, 40, 20, kWhite);
  ImageSprite(1, 1, 200, 150, 40, 20);
  struct Case {
    int32_t layer;
    uint32_t on_top;
  };
  for (const Case& c : {Case{0, kRed}, Case{1, kWhite}, Case{2, kWhite}}) {
    SCOPED_TRACE(c.layer);
    Buttons().SetDrawLayer(c.layer);
    Step();
    ExpectImage(Presented().pixels, With(c.on_top));
  }
}

TEST_F(ButtonDrawTest, CaptionFollowsThePictureWithItsOffsetAndColour) {
  Buttons().SetButtonText(5, "OK", 3, 4);
  Buttons().SetButtonColor(5, 0x332211);
  struct Case {
    bool over, held;
    int32_t dx;
  };
  for (const Case& c : {Case{false, false, 0}, Case{true, false, 0}, Case{true, true, 1}}) {
    Pointer(c.over ? 210 : 0, c.over ? 160 : 0, c.held);
    App().BuildRenderSnapshot();
    const DrawList& list = App().Handoff().draw_lists[kUpperDrawList];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].kind, DRAW_IMAGE);
    const DrawCommand& text = list[1];
    EXPECT_EQ(text.kind, DRAW_TEXT);
    EXPECT_EQ(text.slot, 2);
    EXPECT_EQ(text.x, 203 + c.dx);
    EXPECT_EQ(text.y, 154 + c.dx) << "pressed text sits one pixel lower and further right";
    EXPECT_EQ(text.alpha, 255);
    EXPECT_EQ(text.tint_red, 0x11);
    EXPECT_EQ(text.tint_green, 0x22);
    EXPECT_EQ(text.tint_blue, 0x33);
    EXPECT_STREQ(text.text.GetString(), "OK");
  }
}

TEST_F(ButtonDrawTest, StartUpLeavesOnlyTheRootAndTheFrameHitTestUsesTheMouse) {
  Buttons().Push("Leftover");
  App().InitDrawObjects();
  EXPECT_EQ(Buttons().GetContextCount(), 1u);
  Buttons().Push("Test");
  Buttons().AddButton(Def());
  Buttons().SetEnable(true);
  Step(2);  // the input devices are acquired once the window's activation is handled
  harness_.MouseMove(220, 160);
  harness_.HoldInput(INPUT_MOUSE0);
  Step();
  EXPECT_EQ(App().UpdateButtons(), -1);
  EXPECT_EQ(Buttons().GetHoverId(), 5);
  harness_.HoldInput(0);
  Step();
  EXPECT_EQ(App().UpdateButtons(), 5);
  // The page key clicks as the left button does.
  harness_.HoldInput(INPUT_MESPG);
  Step();
  EXPECT_EQ(App().UpdateButtons(), -1);
  harness_.HoldInput(0);
  Step();
  EXPECT_EQ(App().UpdateButtons(), 5);
  harness_.MouseMove(100, 100);
  Step();
  EXPECT_EQ(App().UpdateButtons(), -1);
  EXPECT_EQ(Buttons().GetHoverId(), -1);
}

}  // namespace
}  // namespace frame_test
