// Text in the draw lists (horizontal, and vertical column by column) and the layers between the
// lists that draw through the font slots, seen through fonts that note what they are asked to draw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/render/frame_fixture.h"
#include "tests/support/recording_font.h"

namespace frame_test {
namespace {

using testing_support::TextDraw;

class FrameText : public FrameRendererTest {
 protected:
  void SetUp() override {
    FrameRendererTest::SetUp();
    Step();  // the first frame makes the font slots; the recorders replace them after it
    testing_support::AttachRecordingFonts(&App(), &log_);
  }
  void TearDown() override {
    App().WaitRenderIdle();
    testing_support::ReleaseRecordingFonts(&App());
    FrameRendererTest::TearDown();
  }
  std::vector<TextDraw> log_;
};

DrawCommand Text(int32_t kind, int32_t slot, int32_t x, int32_t y, const char* text) {
  DrawCommand c;
  c.active = 1;
  c.kind = kind;
  c.slot = slot;
  c.x = x;
  c.y = y;
  c.text = text;
  c.alpha = 200;
  c.tint_red = 0x11;
  c.tint_green = 0x22;
  c.tint_blue = 0x33;
  return c;
}

TEST_F(FrameText, TextCommandsDrawWholeLinesOrColumnsOfCharacters) {
  App().ClearDrawLists(kBothDrawLists);
  const DrawCommand horizontal = Text(DRAW_TEXT, 2, 10, 20, "abc");
  // "a", then a two-byte character, a line feed, and "b" in the next column to the left.
  DrawCommand vertical = Text(DRAW_VERTICAL_TEXT, 1, 500, 100, "a\x82\xA0\nb");
  vertical.width = 30;   // advance down the column
  vertical.height = 40;  // distance between columns
  const DrawCommand no_font = Text(DRAW_TEXT, kFontSlotCount, 0, 0, "x");
  const DrawCommand negative = Text(DRAW_VERTICAL_TEXT, -1, 0, 0, "y");
  for (const DrawCommand* c : std::vector<const DrawCommand*>{&horizontal, &no_font, &vertical, &negative}) {
    ASSERT_TRUE(App().AddDrawCommand(c, kUpperDrawList));
  }
  ASSERT_TRUE(D3D().BeginScene());
  EXPECT_EQ(App().ExecuteDrawList(kUpperDrawList), 0);
  ASSERT_TRUE(D3D().EndScene());
  const std::vector<TextDraw> expected = {
      {2, "abc", 10, 20, 0x332211, 200},
      {1, "a", 500, 100, 0x332211, 200},
      {1, "\x82\xA0", 500, 130, 0x332211, 200},
      {1, "b", 460, 100, 0x332211, 200},
  };
  EXPECT_EQ(log_, expected);
}

// A text sprite travels through the snapshot and is drawn by the render thread in its list.
TEST_F(FrameText, TextSpritesAreDrawnInTheirLayer) {
  const int32_t index = App().AllocSprite(0, 0);
  ASSERT_EQ(App().SetSpriteText(0, index, 3, 40, 50, "hello"), index);
  App().GetSprite(0, index)->alpha = 128;
  Step();
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0], (TextDraw{3, "hello", 40, 50, 0xFFFFFF, 128}));
  log_.clear();
  App().SetDrawLowerSprites(false);
  Step();
  EXPECT_TRUE(log_.empty());
}

// The message window's layer draws only while its switch is on and the window shows.
TEST_F(FrameText, MessageWindowLayerFollowsItsSwitchAndTheWindow) {
  MessageWindow& w = App().Scenario().message_window;
  ASSERT_TRUE(App().SetMessageLine(0, "abc"));
  w.total_characters = 3;
  w.characters_shown = 3;
  w.page_complete = 1;
  struct Case {
    bool switch_on, visible, drawn;
  };
  const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "switch " << c.switch_on << " visible " << c.visible);
    App().SetDrawMessageWindow(c.switch_on);
    w.visible = c.visible ? 1 : 0;
    log_.clear();
    Step();
    bool text_drawn = false;
    for (const TextDraw& d : log_) text_drawn = text_drawn || d.text.find('a') != std::string::npos;
    EXPECT_EQ(text_drawn, c.drawn);
  }
}

}  // namespace
}  // namespace frame_test
