// The frame every effect runs in: its length from flag 41, one effect at a time, the end by skip
// or by a stop, and the interpreter's wait for the effects that hold the reader.
#include <string>

#include "platform/system/codepage.h"
#include "tests/effects/effect_fixture.h"

namespace effect_test {
namespace {

using EffectFrame = EffectTest;

int32_t SpritesInUse(CMorvane& app, int32_t bank) {
  int32_t n = 0;
  for (int32_t i = 0; i < SpriteBanks::kSlotsPerBank; ++i) n += app.GetSprite(bank, i)->in_use;
  return n;
}

TEST_F(EffectFrame, LengthComesFromFlag41InMillisecondsOnce) {
  Begin("nop");
  struct Case {
    int32_t flag;
    uint32_t frames;
  };
  for (const Case& c : {Case{500, 30}, Case{10, 1}, Case{0, 77}, Case{1000, 60}}) {
    App().SPTSetFlagValue(41, c.flag);
    EXPECT_EQ(App().GetEffectDuration(77), c.frames) << c.flag;
    EXPECT_EQ(App().SPTGetFlagValue(41), 0);
  }
}

TEST_F(EffectFrame, ASecondEffectReplacesTheFirstAtOnce) {
  Begin("misc 52\n  wait 100\n  trans 1 1");
  // Sprites other parts of the scene keep (the music caption's) are not the effects'.
  const int32_t kept = SpritesInUse(App(), 1);
  ASSERT_TRUE(UntilEffect());
  EXPECT_EQ(Effect().kind, EFFECT_WAVE);
  EXPECT_EQ(SpritesInUse(App(), 0), 1);
  // The script's cross-fade stops the wave: its sprite goes, the fade's own runs in the upper bank.
  for (int i = 0; i < 20 && Effect().kind == EFFECT_WAVE; ++i) Frame();
  ASSERT_EQ(Effect().kind, EFFECT_CROSS_FADE);
  EXPECT_EQ(SpritesInUse(App(), 0), 0);
  EXPECT_EQ(SpritesInUse(App(), 1) - kept, 1);
  // A quake started during a flash: the flash is gone at once, the quake runs its own length.
  App().StartFlash();
  Frame();
  Frame();
  EXPECT_EQ(App().Scene().sprite_banks.GetFlashSprite().in_use, 1);
  EXPECT_EQ(SpritesInUse(App(), 1) - kept, 0);
  App().StartQuake(0);
  EXPECT_EQ(App().Scene().sprite_banks.GetFlashSprite().in_use, 0);
  EXPECT_EQ(App().GetTexture(22)->GetTiles().size(), 0u);
  EXPECT_EQ(Effect().kind, EFFECT_QUAKE);
  EXPECT_EQ(Effect().end_frame, App().GetFrameCount() + 60);
  Frame();
  EXPECT_EQ(App().Scene().sprite_banks.GetFlashSprite().in_use, 0);
}

struct SkipCase {
  const char* name;
  bool skip_mode;
  uint8_t effects_off;
  uint8_t cut_while_skipping;
  uint32_t input;
  bool skipped;
};

void PrintTo(const SkipCase& c, std::ostream* out) {
  *out << c.name;
}

class Skips : public EffectTest, public ::testing::WithParamInterface<SkipCase> {};

// A skipped transition is stopped at its first step, before it was ever drawn: the frame shows
// its final picture.
TEST_P(Skips, EndTheTransitionOnItsFinalPicture) {
  const SkipCase& c = GetParam();
  Begin("trans 1 1");
  const int32_t kept = SpritesInUse(App(), 1);
  App().Scenario().script_state.skip_mode = c.skip_mode;
  App().Scenario().settings.effects_off = c.effects_off;
  App().Scenario().settings.effects_cut_while_skipping = c.cut_while_skipping;
  for (int i = 0; i < 20 && App().Stages().stage_record.background != 1; ++i) Frame(c.input);
  ASSERT_EQ(App().Stages().stage_record.background, 1);
  EXPECT_EQ(App().IsEffectActive(), !c.skipped);
  ExpectImage(Presented(), c.skipped ? NewImage() : OldImage());
  EXPECT_EQ(SpritesInUse(App(), 1) - kept, c.skipped ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Settings, Skips,
                         ::testing::Values(SkipCase{"SkipMode", true, 0, 1, 0, true},
                                           SkipCase{"SkipKey", false, 0, 1, INPUT_SKIP, true},
                                           SkipCase{"EffectsOff", false, 1, 0, 0, true},
                                           SkipCase{"SkipModeNotCutting", true, 0, 0, 0, false},
                                           SkipCase{"Nothing", false, 0, 1, 0, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(EffectFrame, TheReaderWaitsForAnEffectThatWaitsAndMayCutItShort) {
  Begin("effect 1\n  effect 20");
  ASSERT_TRUE(UntilEffect());
  EXPECT_EQ(Sub(), SCRIPT_WAIT_EFFECT);
  At(3);
  EXPECT_EQ(Sub(), SCRIPT_WAIT_EFFECT);
  // A right click stops the flash when the button comes up; the script goes on to the zoom burst.
  Frame(kInputMouse0 << 1);
  EXPECT_TRUE(App().IsEffectActive());
  Frame(0);
  EXPECT_FALSE(App().IsEffectActive());
  EXPECT_EQ(App().Scene().sprite_banks.GetFlashSprite().in_use, 0);
  for (int i = 0; i < 3 && Effect().kind != EFFECT_ZOOM_BURST; ++i) Frame();
  ASSERT_EQ(Effect().kind, EFFECT_ZOOM_BURST);
  EXPECT_EQ(Sub(), SCRIPT_WAIT_EFFECT);
  // The cancel key stops it as well.
  Frame(INPUT_CANCEL);
  EXPECT_FALSE(App().IsEffectActive());
  for (int i = 0; i < 3 && Sub() != SCRIPT_PAGE_WAIT; ++i) Frame();
  EXPECT_EQ(Sub(), SCRIPT_PAGE_WAIT);
}

TEST_F(EffectFrame, TransitionZeroPassesThroughTheWaitAndAnUnknownOneIsReported) {
  Begin("trans 0 1\n  trans 8 1\n  nop");
  for (int i = 0; i < 20 && Sub() != SCRIPT_WAIT_EFFECT; ++i) Frame();
  ASSERT_EQ(Sub(), SCRIPT_WAIT_EFFECT);
  EXPECT_FALSE(App().IsEffectActive());
  Frame();
  EXPECT_EQ(Sub(), SCRIPT_BATCH);
  h_.ClearBoxes();
  Frame();  // trans 8: the box, no wait
  ASSERT_EQ(h_.Boxes().size(), 1u);
  EXPECT_EQ(plat::Cp932ToUtf8Lenient(h_.Boxes()[0].text), "予期しないエフェクト番号\n種類: 8\nCG: 1");
  EXPECT_EQ(Sub(), SCRIPT_BATCH);
  EXPECT_FALSE(App().IsEffectActive());
}

TEST_F(EffectFrame, ANewGameStopsTheEffectAndAStopWithoutOneChangesNothing) {
  Begin("misc 44");
  ASSERT_TRUE(UntilEffect());
  EXPECT_EQ(SpritesInUse(App(), 0), 5);
  App().InitNewGame();
  EXPECT_FALSE(App().IsEffectActive());
  EXPECT_EQ(SpritesInUse(App(), 0), 0);
  EXPECT_EQ(App().GetTexture(22)->GetTiles().size(), 0u);
  // Nothing runs: another stop leaves the sprites of others alone.
  const int32_t other = App().AllocSprite(1, 0);
  App().StopEffect();
  EXPECT_EQ(App().GetSprite(1, other)->in_use, 1);
}

}  // namespace
}  // namespace effect_test
