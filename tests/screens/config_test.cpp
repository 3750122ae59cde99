// The configuration screen over a running script: every kind of control changes its setting, the
// reading settings reach the interpreter at once, cancel restores the block, and leaving writes it.
#include "platform/font/face_catalog.h"
#include "screens/config.h"
#include "tests/screens/screen_fixture.h"

namespace screens_test {
namespace {

class ConfigTest : public ScreenTest {
 protected:
  void Open() {
    Begin(script_test::kThreePages);
    ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
    if (plat::EnumerateFixedPitchFaces().empty()) GTEST_SKIP() << "no Japanese fixed-pitch face installed";
    App().PushStage(GAMESTAGE_CONFIG);
    for (int n = 0; n < 5 && ConfigSub() != 150; ++n) Frame();
    ASSERT_EQ(h_.Stage(), GAMESTAGE_CONFIG);
    ASSERT_EQ(ConfigSub(), 150);
  }
  int32_t ConfigSub() { return h_.SubState(GAMESTAGE_CONFIG); }
  SettingsBlock& Settings() { return App().GetSettings(); }
  // Drags slider knob from inside the slider's rectangle to game x `to`.
  void Drag(int32_t x, int32_t y, int32_t to) {
    h_.MouseMove(x, y);
    Frame();
    Frame(kInputMouse0);
    h_.MouseMove(to, y);
    Frame(kInputMouse0);
    Frame(kInputMouse0);
    Frame(0);
    Frame(0);
  }
  bool HasButton(int32_t id) { return App().GetButtonManager().FindButton(id).id == id; }
  void Leave(int32_t id) {
    ClickButton(id);
    for (int n = 0; n < 5 && h_.Stage() == GAMESTAGE_CONFIG; ++n) Frame();
    ASSERT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  }
};

TEST_F(ConfigTest, TheTextSpeedAndAutoWaitSlidersReachTheInterpreterAtOnce) {
  Open();
  Drag(600, 490, 800);  // text speed, past its right end
  EXPECT_EQ(Settings().text_speed, 0);
  EXPECT_EQ(App().GetScriptState().settings.text_speed, 0) << "read by the interpreter at once";
  Drag(600, 490, 300);  // past its left end
  EXPECT_EQ(Settings().text_speed, 30);
  EXPECT_EQ(App().GetScriptState().settings.text_speed, 30);
  Drag(600, 380, 463 + 140);  // auto wait, half way
  EXPECT_EQ(Settings().auto_wait, 150);
  EXPECT_EQ(App().GetScriptState().settings.auto_wait, 150);
  EXPECT_EQ(ConfigSub(), 150);
}

TEST_F(ConfigTest, OptionGroupsSetTheirSettingAndLightTheChosenOption) {
  Open();
  struct Case {
    int32_t id;
    int32_t expected;
    uint8_t SettingsBlock::*field;
  } cases[] = {
      {9, 1, &SettingsBlock::quick_save_unasked}, {8, 0, &SettingsBlock::quick_save_unasked},
      {7, 1, &SettingsBlock::skip_unread},        {11, 0, &SettingsBlock::read_text_coloured},
      {13, 0, &SettingsBlock::calendar_shown},    {16, 1, &SettingsBlock::modes_survive_choice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(HasButton(c.id));
    ClickButton(c.id);
    EXPECT_EQ(Settings().*c.field, c.expected);
    EXPECT_FALSE(HasButton(c.id)) << "the chosen option is lit, not a button";
  }
  EXPECT_FALSE(App().GetScriptState().settings.read_text_colour);
  ClickButton(18 + 6);
  EXPECT_EQ(Settings().right_click_function, 6);
  EXPECT_TRUE(HasButton(18));
}

TEST_F(ConfigTest, TabsOpenThePagesByTheirVariants) {
  Open();
  ClickButton(2);  // general -> graphics, general on top
  Frame();
  EXPECT_EQ(ConfigSub(), 250);
  EXPECT_TRUE(HasButton(15)) << "the font chooser";
  ClickButton(3);  // graphics -> sound, graphics at the bottom
  Frame();
  EXPECT_EQ(ConfigSub(), 350);
  // Sound page: music volume slider and the music toggle, heard at once through the channel.
  Drag(150, 200, 97 + 100);
  EXPECT_EQ(Settings().music_volume, 50);
  const uint8_t muted = Settings().music_muted;
  ClickButton(6);
  EXPECT_NE(Settings().music_muted, muted);
  ClickButton(12);  // the first character's voice
  EXPECT_EQ(Settings().voice_off[0], 1);
  ClickButton(8);
  EXPECT_TRUE(App().GetScriptState().settings.voices_muted);
  ClickButton(3);  // graphics again, at the bottom tab
  Frame();
  EXPECT_EQ(ConfigSub(), 250);
  ClickButton(12);  // screen effects off
  EXPECT_EQ(Settings().effects_off, 1);
}

TEST_F(ConfigTest, CancelRestoresTheBlockAndOkKeepsItOnDisk) {
  Open();
  const SettingsBlock before = Settings();
  Drag(600, 490, 800);
  ClickButton(9);
  Leave(5);
  EXPECT_EQ(Settings().text_speed, before.text_speed);
  EXPECT_EQ(Settings().quick_save_unasked, before.quick_save_unasked);
  EXPECT_EQ(App().GetScriptState().settings.text_speed, before.text_speed);

  App().PushStage(GAMESTAGE_CONFIG);
  for (int n = 0; n < 5 && ConfigSub() != 150; ++n) Frame();
  Drag(600, 490, 800);
  Leave(4);
  EXPECT_EQ(Settings().text_speed, 0);
  // The file holds the kept settings: a fresh read gives them back.
  Settings().text_speed = 17;
  App().LoadSysSave(nullptr);
  EXPECT_EQ(Settings().text_speed, 0);
}

TEST_F(ConfigTest, TheKeyboardCursorWalksThePagePoints) {
  Open();
  Press(INPUT_UP);  // from none: the last point, the eighth right-click function
  Frame();
  EXPECT_EQ(App().GetButtonManager().GetHoverId(), 25);
  Press(INPUT_DOWN);  // past the last: OK
  Frame();
  EXPECT_EQ(App().GetButtonManager().GetHoverId(), 4);
}

TEST(ConfigSliders, OffsetsClampToTheirLength) {
  EXPECT_EQ(ClampSliderOffset(-5, false), 0);
  EXPECT_EQ(ClampSliderOffset(300, false), 280);
  EXPECT_EQ(ClampSliderOffset(300, true), 200);
  EXPECT_EQ(ClampSliderOffset(120, true), 120);
}

}  // namespace
}  // namespace screens_test
