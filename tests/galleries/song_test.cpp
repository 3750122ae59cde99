// Music mode through the real mixer (rendered on demand): play, pause, stop, stepping, continuous
// play, the elapsed time following the clock, the volume slider and the extra picture's button.
#include "tests/galleries/gallery_fixture.h"
#include "tests/sound_control/sound_data.h"

namespace gallery_test {
namespace {

constexpr int32_t kChip = 8;
SpriteRect Digit(int32_t d) {
  return {882, 177 + 20 * d, 904, 197 + 20 * d};
}

class SongTest : public GalleryTest {
 protected:
  void SetUp() override {
    StartGallery(kGalleryTable, true);
    h_.SetClock(100000);
  }
  // The four time digits as mm:ss.
  std::string Time() {
    std::string out;
    for (int32_t x : {302, 324, 365, 387}) {
      const SpriteSlot* s = SpriteAt(1, x, 503, kChip);
      if (s == nullptr) return "none";
      for (int d = 0; d < 10; ++d) {
        if (s->source == Digit(d)) out += static_cast<char>('0' + d);
      }
      if (x == 324) out += ':';
    }
    return out;
  }
  int32_t Selected() {
    for (int32_t k = 0; k < 15; ++k) {
      if (SpriteAt(1, 421, 111 + 28 * k, kChip) != nullptr) return k;
    }
    return -1;
  }
  bool Playing() { return App().Sound().music_channel.IsPlaying(); }
  double Heard() { return sound_data::FrequencyOf(sound_data::Hear(h_, sound_data::kRate / 10)); }
};

TEST_F(SongTest, PlayPauseStopAndTheClock) {
  Enter(GAMESTAGE_SONG);
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), "SONG");
  EXPECT_FALSE(HasButton(12)) << "the selected song has no list button";
  for (int32_t id = 13; id <= 26; ++id) EXPECT_TRUE(HasButton(id)) << id;
  EXPECT_FALSE(HasButton(10)) << "flag 18 is 0";
  EXPECT_TRUE(HasButton(2) && HasButton(6) && HasButton(7));
  EXPECT_EQ(SpriteAt(1, 219, 125, kChip)->source, (SpriteRect{0, 0, 1, 1})) << "track 1: a blank tens digit";
  EXPECT_EQ(SpriteAt(1, 241, 125, kChip)->source, Digit(1));
  Frame();
  EXPECT_EQ(Time(), "00:00");

  Press(INPUT_MESHIDE);
  EXPECT_TRUE(Playing());
  EXPECT_FALSE(HasButton(2)) << "play is lit";
  EXPECT_NEAR(Heard(), sound_data::kBgmOgg, 15);
  h_.AdvanceClock(65000);
  Frame();
  EXPECT_EQ(Time(), "01:05");
  // Pause: the time stands while the clock runs; play goes on from there.
  Press(INPUT_MESHIDE);
  EXPECT_FALSE(Playing());
  EXPECT_TRUE(HasButton(2));
  EXPECT_FALSE(HasButton(6));
  h_.AdvanceClock(30000);
  Frame();
  EXPECT_EQ(Time(), "01:05");
  Press(INPUT_MESHIDE);
  EXPECT_TRUE(Playing());
  h_.AdvanceClock(2000);
  Frame();
  EXPECT_EQ(Time(), "01:07");
  // Stop rewinds and zeroes the time.
  ClickAt(185, 560);
  EXPECT_FALSE(Playing());
  EXPECT_EQ(Time(), "00:00");
  EXPECT_TRUE(HasButton(2) && HasButton(6));
  EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
}

TEST_F(SongTest, StepsWrapAndContinuousPlayStartsTheNextSong) {
  Enter(GAMESTAGE_SONG);
  Press(INPUT_LEFT);
  ASSERT_TRUE(Until(GAMESTAGE_SONG, 100));
  EXPECT_EQ(Selected(), 14) << "previous on the first song is the last";
  EXPECT_EQ(SpriteAt(1, 219, 125, kChip)->source, Digit(1));
  EXPECT_EQ(SpriteAt(1, 241, 125, kChip)->source, Digit(5));
  EXPECT_FALSE(HasButton(26));
  EXPECT_TRUE(HasButton(12));
  Press(INPUT_RIGHT);
  ASSERT_TRUE(Until(GAMESTAGE_SONG, 100));
  EXPECT_EQ(Selected(), 0) << "next on the last song is the first";
  // Song 13 from the list, continuous play on, then played to its end: song 14 follows.
  ClickAt(430, 111 + 28 * 13 + 5);
  ASSERT_TRUE(Until(GAMESTAGE_SONG, 100));
  EXPECT_EQ(Selected(), 13);
  ClickAt(280, 560);
  EXPECT_EQ(App().Ui().button_manager.FindButton(7).source[0], (SpriteRect{847, 249, 882, 285}));
  Press(INPUT_MESHIDE);
  EXPECT_NEAR(Heard(), sound_data::kBgmOggOther, 15);
  sound_data::Hear(h_, sound_data::kRate);
  EXPECT_FALSE(Playing());
  ASSERT_TRUE(Until(GAMESTAGE_SONG, 220, 3));
  Frame();
  EXPECT_EQ(Selected(), 14);
  EXPECT_TRUE(Playing());
  EXPECT_NEAR(Heard(), sound_data::kBgmOgg, 15);
  // Without continuous play the end stops the player.
  ClickAt(280, 560);
  sound_data::Hear(h_, sound_data::kRate);
  ASSERT_TRUE(Until(GAMESTAGE_SONG, 400, 3));
  Frame();
  EXPECT_EQ(Selected(), 14);
  EXPECT_EQ(Time(), "00:00");
  EXPECT_TRUE(HasButton(2));
}

TEST_F(SongTest, TheSliderSetsTheVolumeUntilTheScreenIsLeft) {
  App().SPTSetFlagValue(18, 1);
  Enter(GAMESTAGE_SONG);
  EXPECT_TRUE(HasButton(10));
  h_.MouseMove(400, 570);
  Frame();
  Frame(kInputMouse0);
  ASSERT_EQ(h_.SubState(GAMESTAGE_SONG), 300);
  h_.MouseMove(100, 570);
  Frame(kInputMouse0);
  EXPECT_EQ(App().Scenario().settings.music_volume, 0);
  h_.MouseMove(700, 570);
  Frame(kInputMouse0);
  EXPECT_EQ(App().Scenario().settings.music_volume, 100);
  EXPECT_EQ(SpriteAt(0, 378, 563, kChip)->source, (SpriteRect{742, 393, 943, 417}));
  Frame(0);
  EXPECT_EQ(h_.SubState(GAMESTAGE_SONG), 100);
  // The extra picture covers the buttons until a click.
  ClickAt(470, 50);
  EXPECT_EQ(h_.SubState(GAMESTAGE_SONG), 500);
  EXPECT_NE(SpriteAt(1, 0, 0, 14), nullptr);
  Click();
  EXPECT_EQ(SpriteAt(1, 0, 0, 14), nullptr);
  // The recollection button switches in place; the volume from before comes back.
  Frame();
  ClickAt(700, 50);
  ASSERT_TRUE(Until(GAMESTAGE_REMINISCENCE, 100));
  EXPECT_EQ(App().Scenario().settings.music_volume, 80);
  EXPECT_EQ(App().GetStackedStage(0), GAMESTAGE_LOGO);
}

}  // namespace
}  // namespace gallery_test
