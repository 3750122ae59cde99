// Stars and petals: particles that stay inside their bands and on the screen, follow their fades and
// drift tables, give their sprites back when stopped, record themselves in flags 48 and 49, and come
// back after a saved game is loaded; and the music caption's two reserved, empty sprites.
#include <map>
#include <set>

#include "tests/overlays/overlay_fixture.h"

namespace overlay_test {
namespace {

constexpr int32_t kOverlayTexture = 22;

class OverlayScript : public OverlayTest {
 protected:
  // The overlay's sprites of a bank.
  std::vector<const SpriteSlot*> Particles(int32_t bank) {
    std::vector<const SpriteSlot*> out;
    for (const SpriteSlot* s : SpritesInUse(bank)) {
      if (s->texture == kOverlayTexture) out.push_back(s);
    }
    return out;
  }
  int32_t Flag(int32_t n) { return App().SPTGetFlagValue(n); }
};

class Overlays : public OverlayScript {
 protected:
  void SetUp() override { StartWith("act A\ntext: page\nscene 1/0\n  mes 0 0 0 1\n  end\n"); }
};

TEST_F(Overlays, StarsTwinkleInsideTheBandOfTheirArea) {
  struct Band {
    int32_t type, left, right;
  } const bands[] = {{0, 50, 350}, {1, 250, 550}, {2, 450, 750}, {5, 150, 450}, {6, 350, 650}};
  for (const Band& band : bands) {
    SCOPED_TRACE(testing::Message() << "area type " << band.type);
    App().StartStars(band.type);
    EXPECT_EQ(Flag(48), 1);
    EXPECT_EQ(Flag(49), band.type);
    EXPECT_FALSE(App().GetTexture(kOverlayTexture)->GetTiles().empty());
    size_t most = 0;
    for (int frame = 0; frame < 200; ++frame) {
      StepUndrawn(1);
      const auto stars = Particles(1);
      most = std::max(most, stars.size());
      for (const SpriteSlot* s : stars) {
        ASSERT_GE(s->x, band.left - 19);
        ASSERT_LT(s->x, band.right - 19);
        ASSERT_GE(s->y, -19);
        ASSERT_LT(s->y, 600 - 19);
        ASSERT_EQ(s->source, (SpriteRect{0, 0, 38, 38}));
        ASSERT_EQ(s->blend_mode, 1);
        ASSERT_EQ(s->motion_flags, kMotionAlpha);
      }
    }
    // Sixty stars, each shining for 60 frames and then waiting 0..59: most of them are up at once.
    EXPECT_GT(most, 30u);
    App().StopStars();
    EXPECT_TRUE(Particles(1).empty());
    EXPECT_EQ(Flag(48), 0);
    EXPECT_TRUE(App().GetTexture(kOverlayTexture)->GetTiles().empty());  // released
  }
}

TEST_F(Overlays, AStarFadesInForFortyFramesAndOutForTwenty) {
  App().StartStars(1);
  const SpriteSlot* star = nullptr;
  for (int frame = 0; frame < 60 && star == nullptr; ++frame) {
    h_.Step();
    if (!Particles(1).empty()) star = Particles(1).front();
  }
  ASSERT_NE(star, nullptr);
  const SpriteSlot first = *star;
  EXPECT_EQ(first.alpha, 0);
  EXPECT_EQ(first.alpha_end, 255);
  EXPECT_EQ(first.motion_end - first.motion_start, 40u);
  // The frame after the shine's end the fade turns round.
  while (App().GetFrameCount() <= first.motion_end) h_.Step();
  h_.Step();
  EXPECT_EQ(star->alpha, 255);
  EXPECT_EQ(star->alpha_end, 0);
  EXPECT_EQ(star->motion_start, first.motion_end);
  EXPECT_EQ(star->motion_end, first.motion_start + 60);
  EXPECT_EQ(star->x, first.x);
  // Past the end of its fade the star's slot is given back.
  while (App().GetFrameCount() <= first.motion_start + 60) h_.Step();
  h_.Step();
  EXPECT_FALSE(star->in_use && star->motion_start == first.motion_end && star->x == first.x && star->y == first.y);
}

TEST_F(Overlays, StarsOfAnAreaWithoutBandNeverShowButCountAsRunning) {
  App().StartStars(3);
  StepUndrawn(120);
  EXPECT_TRUE(Particles(1).empty());
  EXPECT_TRUE(App().IsStarsRunning());
  EXPECT_EQ(Flag(48), 1);
  EXPECT_EQ(Flag(49), 3);
}

TEST_F(Overlays, StarsWaitWhileEverySpriteIsTakenAndAStartAgainKeepsNoOldSprite) {
  std::vector<int32_t> taken;
  for (int32_t i; (i = App().AllocSprite(1, 0)) != -1;) taken.push_back(i);
  App().StartStars(0);
  StepUndrawn(100);
  EXPECT_TRUE(Particles(1).empty());
  App().FreeSprite(taken.back(), 1);
  h_.Step();
  EXPECT_EQ(Particles(1).size(), 1u);
  for (int32_t i : taken) App().FreeSprite(i, 1);

  // Started again over running stars: their sprites are given back, not lost.
  StepUndrawn(80);
  ASSERT_FALSE(Particles(1).empty());
  App().StartStars(0);
  EXPECT_TRUE(Particles(1).empty());
  EXPECT_EQ(CountInUse(1), 2);  // the caption's two
}

// Drift per 25 frames and the sway offsets of poses 1..4, by bank and shape; the source strips.
struct PetalShape {
  int32_t offsets[5][2];
  int32_t width, top, bottom;
};
const PetalShape kShapes[2][3] = {
    {{{{0, 23}, {-8, 5}, {-22, 5}, {-6, 16}, {10, 16}}, 20, 56, 68},
     {{{-23, 53}, {-6, 12}, {-9, 26}, {-13, 38}, {-20, 45}}, 12, 68, 86},
     {{{55, 44}, {13, 9}, {24, 19}, {29, 30}, {36, 43}}, 15, 124, 143}},
    {{{{0, 46}, {-25, 14}, {-62, 15}, {-16, 30}, {24, 30}}, 40, 0, 21},
     {{{-73, 139}, {-11, 33}, {-19, 66}, {-35, 90}, {-56, 114}}, 27, 21, 56},
     {{{87, 107}, {27, 18}, {48, 39}, {58, 61}, {72, 87}}, 30, 86, 124}},
};

// A petal followed from the frame its sprite showed at the top edge.
struct Followed {
  int32_t bank, shape, x0;
  uint32_t start;
};
struct Place {
  int32_t x, y;
  SpriteRect source;
};

Place Expected(const Followed& f, uint32_t now) {
  const PetalShape& p = kShapes[f.bank][f.shape];
  const uint32_t e = now - f.start;
  const int32_t n = static_cast<int32_t>(e / 25), pose = static_cast<int32_t>(e % 25) / 5;
  Place at{f.x0 + n * p.offsets[0][0], n * p.offsets[0][1], {p.width * pose, p.top, p.width * (pose + 1), p.bottom}};
  if (pose != 0) {
    at.x += p.offsets[pose][0];
    at.y += p.offsets[pose][1];
  }
  return at;
}

bool LeftScreen(const Followed& f, uint32_t now) {
  const Place at = Expected(f, now);
  return at.x < 0 || at.x > 800 || at.y < 0 || at.y > 600;
}

TEST_F(Overlays, PetalsFallByTheirDriftAndSwayThroughFivePoses) {
  App().StartPetals(0);
  EXPECT_EQ(Flag(48), 3);
  EXPECT_EQ(Flag(49), 0);
  std::map<std::pair<int32_t, int32_t>, Followed> followed;  // by (bank, slot)
  int checked = 0, finished = 0;
  for (int frame = 0; frame < 600; ++frame) {
    StepUndrawn(1);
    const uint32_t now = App().GetFrameCount() - 1;  // the frame the step ran in
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int32_t bank = 0; bank < 2; ++bank) {
      for (int32_t i = 0; i < SpriteBanks::kSlotsPerBank; ++i) {
        const SpriteSlot* s = App().GetSprite(bank, i);
        if (!s->in_use || s->texture != kOverlayTexture) continue;
        ASSERT_GE(s->x, 0);
        ASSERT_LE(s->x, 800);
        ASSERT_GE(s->y, 0);
        ASSERT_LE(s->y, 600);
        const auto key = std::make_pair(bank, i);
        seen.insert(key);
        auto it = followed.find(key);
        if (it != followed.end() && LeftScreen(it->second, now)) {
          // The petal left this frame and another took its slot at once.
          ++finished;
          followed.erase(it);
          it = followed.end();
        }
        if (it == followed.end()) {
          // Newly spawned: pose 0 at the top edge; its strip tells the shape.
          ASSERT_EQ(s->y, 0);
          int32_t shape = -1;
          for (int32_t k = 0; k < 3; ++k) {
            if (s->source == SpriteRect{0, kShapes[bank][k].top, kShapes[bank][k].width, kShapes[bank][k].bottom}) {
              shape = k;
            }
          }
          ASSERT_NE(shape, -1) << "unknown petal picture";
          followed[key] = {bank, shape, s->x, now};
          continue;
        }
        const Followed& f = it->second;
        const Place at = Expected(f, now);
        ASSERT_EQ(s->x, at.x) << "bank " << f.bank << " shape " << f.shape << " e " << now - f.start;
        ASSERT_EQ(s->y, at.y);
        ASSERT_EQ(s->source, at.source);
        ++checked;
      }
    }
    for (auto it = followed.begin(); it != followed.end();) {
      if (seen.count(it->first) == 0) {
        ++finished;
        it = followed.erase(it);
      } else {
        ++it;
      }
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_GT(finished, 10);
  // Far petals in bank 0, near ones in bank 1, at most five of each.
  EXPECT_LE(Particles(0).size(), 5u);
  EXPECT_LE(Particles(1).size(), 5u);
}

TEST_F(Overlays, PetalsStoppedAndStartedAgainLoseTheirSpritesOnly) {
  App().StartPetals(0);
  h_.Step(40);
  ASSERT_FALSE(Particles(0).empty() && Particles(1).empty());
  App().StartPetals(4);  // a second start frees the sprites and reloads the picture
  EXPECT_TRUE(Particles(0).empty() && Particles(1).empty());
  EXPECT_EQ(Flag(49), 4);
  h_.Step(40);
  App().StopPetals();
  EXPECT_TRUE(Particles(0).empty() && Particles(1).empty());
  EXPECT_EQ(Flag(48), 0);
  EXPECT_FALSE(App().IsPetalsRunning());
  EXPECT_TRUE(App().GetTexture(kOverlayTexture)->GetTiles().empty());  // released
  // The next frames leave them alone.
  h_.Step(10);
  EXPECT_TRUE(Particles(0).empty() && Particles(1).empty());
}

TEST_F(Overlays, StopOverlaysStopsWhicheverRuns) {
  App().StartStars(1);
  App().StartPetals(0);
  StepUndrawn(60);
  App().StopOverlays();
  EXPECT_FALSE(App().IsStarsRunning());
  EXPECT_FALSE(App().IsPetalsRunning());
  EXPECT_TRUE(Particles(0).empty() && Particles(1).empty());
  EXPECT_EQ(Flag(48), 0);
  App().StopOverlays();  // nothing runs: nothing happens
  EXPECT_TRUE(h_.Boxes().empty());
  // Stopping the screen effect stops them too, whether an effect runs or not.
  App().StartPetals(0);
  App().StopEffect();
  EXPECT_FALSE(App().IsPetalsRunning());
  App().StartStars(0);
  App().InitNewGame();
  EXPECT_FALSE(App().IsStarsRunning());
  EXPECT_EQ(Flag(48), 0);
}

// The wave started by its script command records itself like the other overlays, so each screen
// opened over the page and closed again brings it back moving; cancelled, it stays away.
TEST_F(OverlayScript, TheWaveComesBackAfterEveryScreenUntilItIsCancelled) {
  StartWith(R"(
act A
text: one
text: two
text: three
scene 1/0
  misc 52
  mes 0 0 0 1
  mes 0 0 1 1
  misc 53
  mes 0 0 2 1
  end
)");
  // The wave is one lower sprite of the overlay picture, twice the screen wide.
  const auto wave_x = [&] {
    for (const SpriteSlot* s : Particles(0)) {
      if (s->width == 1600) return s->x;
    }
    return 1;
  };
  const auto wave_moves = [&] {
    const int32_t x = wave_x();
    Frame();
    return App().IsEffectActive() && x != 1 && wave_x() != 1 && wave_x() != x;
  };
  Enter(1);
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_EQ(Flag(48), 2);
  EXPECT_TRUE(wave_moves());
  Click();  // a second page, so the backlog has something to show
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_TRUE(wave_moves());

  App().Scenario().settings.quick_save_unasked = 1;
  struct Screen {
    const char* name;
    uint32_t open, close;  // the keys that open it from the page and close it
    int32_t stage;
  } const screens[] = {
      {"system menu", INPUT_MENU, INPUT_CANCEL, GAMESTAGE_SYSTEMMENU},
      {"backlog", INPUT_BKLOG, INPUT_CANCEL, GAMESTAGE_BACKLOG},
      {"boss key", INPUT_BOSS, INPUT_BOSS, GAMESTAGE_BOSS},
      {"quick save", INPUT_QSAVE, 0, GAMESTAGE_SCRIPT},
  };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    Frame(screen.open);
    Frame();
    EXPECT_EQ(h_.Stage(), screen.stage);
    if (screen.close != 0) {
      for (int n = 0; n < 60; ++n) Frame();  // the screen settles
      EXPECT_FALSE(App().IsEffectActive());
      Frame(screen.close);
      Frame();
    }
    ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
    EXPECT_EQ(Flag(48), 2);
    EXPECT_TRUE(wave_moves());
  }

  // Cancelled by the script, the wave is no longer recorded and a screen does not bring it back.
  Click();
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_FALSE(App().IsEffectActive());
  EXPECT_EQ(Flag(48), 0);
  Frame(INPUT_MENU);
  for (int n = 0; n < 60; ++n) Frame();
  Frame(INPUT_CANCEL);
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_FALSE(App().IsEffectActive());
}

TEST_F(Overlays, KindTwoRestartsTheWave) {
  App().RestartOverlay(2, 0);
  EXPECT_TRUE(App().IsEffectActive());
  EXPECT_FALSE(App().IsStarsRunning() || App().IsPetalsRunning());
  App().RestartOverlay(7, 0);  // no such overlay: nothing else starts
  EXPECT_FALSE(App().IsStarsRunning() || App().IsPetalsRunning());
}

TEST_F(OverlayScript, ScriptCommandsStartAndStopThem) {
  StartWith(R"(
act A
text: page
scene 1/0
  misc 21 2
  mes 0 0 0 1
  misc 22
  misc 50
  mes 0 0 0 1
  misc 51
  mes 0 0 0 1
  end
)");
  Enter(1);
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_TRUE(App().IsStarsRunning());
  EXPECT_EQ(Flag(48), 1);
  EXPECT_EQ(Flag(49), 2);
  Click();
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_FALSE(App().IsStarsRunning());
  EXPECT_TRUE(App().IsPetalsRunning());
  EXPECT_EQ(Flag(48), 3);
  EXPECT_EQ(Flag(49), 0);
  Click();
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_FALSE(App().IsPetalsRunning());
  EXPECT_EQ(Flag(48), 0);
}

// Stars and petals share their picture slot and flag 48: the one started last takes over, and a
// stop command for the one that no longer runs leaves the other's picture and record alone.
TEST_F(OverlayScript, TheOverlayStartedLastTakesOverAndStoppingTheOtherLeavesIt) {
  StartWith(R"(
act A
text: page
scene 1/0
  misc 21 1
  misc 50
  misc 22
  mes 0 0 0 1
  misc 21 1
  misc 51
  mes 0 0 0 1
  end
)");
  const auto picture_width = [&] { return App().GetTexture(kOverlayTexture)->GetWidth(); };
  const auto stars_shown = [&] {
    size_t n = 0;
    for (const SpriteSlot* s : Particles(1)) n += s->blend_mode == 1;
    return n;
  };
  Enter(1);
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_FALSE(App().IsStarsRunning());
  EXPECT_TRUE(App().IsPetalsRunning());
  EXPECT_EQ(Flag(48), 3);
  EXPECT_EQ(picture_width(), 200);  // the petal sheet
  StepUndrawn(60);
  EXPECT_EQ(stars_shown(), 0u);
  EXPECT_FALSE(Particles(0).empty());

  Click();
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_TRUE(App().IsStarsRunning());
  EXPECT_FALSE(App().IsPetalsRunning());
  EXPECT_EQ(Flag(48), 1);
  EXPECT_EQ(Flag(49), 1);
  EXPECT_EQ(picture_width(), 38);  // the star
  StepUndrawn(60);
  EXPECT_GT(stars_shown(), 0u);
  EXPECT_TRUE(Particles(0).empty());
}

TEST_F(Overlays, ALoadedSceneStartsItsOverlayAgain) {
  struct Case {
    const char* name;
    int32_t kind, parameter;
  } const cases[] = {{"stars", 1, 2}, {"petals", 3, 0}, {"wave", 2, 0}, {"none", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App().InitNewGame();
    Enter(1);
    ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
    App().RestartOverlay(c.kind, c.parameter);
    ASSERT_TRUE(App().SaveGame(3, nullptr));
    App().StopOverlays();

    App().ResetStageState();
    App().InitNewGame();
    ASSERT_TRUE(App().LoadGame(3));
    EXPECT_EQ(Flag(48), c.kind);
    ASSERT_TRUE(App().RestoreScene());
    EXPECT_EQ(App().IsStarsRunning(), c.kind == 1);
    EXPECT_EQ(App().IsPetalsRunning(), c.kind == 3);
    EXPECT_EQ(Flag(48), c.kind);
    EXPECT_EQ(Flag(49), c.parameter);
    StepUndrawn(100);
    if (c.kind == 1) {
      for (const SpriteSlot* s : Particles(1)) ASSERT_TRUE(s->x >= 450 - 19 && s->x < 750 - 19) << s->x;
    }
    EXPECT_EQ(Particles(0).size() + Particles(1).size() > 0, c.kind != 0);
    App().StopOverlays();
  }
  EXPECT_TRUE(h_.Boxes().empty());
}

TEST_F(OverlayScript, TheMusicCaptionKeepsTwoEmptySprites) {
  StartWith(R"(
act A
text: page
scene 1/0
  bgm 3
  mes 0 0 0 1
  bgmstop
  mes 0 0 0 1
  end
)");
  // Start-up reserved the first two slots of bank 1; they draw nothing, with or without music.
  Enter(1);
  for (int page = 0; page < 2; ++page) {
    ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
    for (int32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(App().GetSprite(1, i)->in_use, 1);
      EXPECT_EQ(App().GetSprite(1, i)->texture, -1);
    }
    Click();
  }
  App().HideCaption();
  EXPECT_EQ(App().GetSprite(1, 0)->in_use, 1);
  EXPECT_EQ(App().GetSprite(1, 1)->in_use, 1);
}

}  // namespace
}  // namespace overlay_test
