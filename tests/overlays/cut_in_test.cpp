// Cut-ins: the picture cut-in stage with each entry mode at its start, middle and end, ended early
// by a click or a skip, removed by the script and brought back by a load; and the character
// cut-in's bands, portraits and after-images along their key tables, run by the interpreter.
#include <cmath>

#include "tests/overlays/overlay_fixture.h"

namespace overlay_test {
namespace {

constexpr int32_t kCutInTexture = 13;
constexpr int32_t W = kCutInWidth, H = kCutInHeight;

class PictureCutIn : public OverlayTest {
 protected:
  // A scene that shows picture 1 with `mode` and `edge`, then waits on a page.
  void Show(int32_t mode, int32_t edge) {
    char source[256];
    std::snprintf(source, sizeof source,
                  "act A\ntext: page\nscene 1/0\n  cg 0\n  cutin 1 %d %d\n  mes 0 0 0 1\n  end\n", mode, edge);
    StartWith(source);
    Enter(1);
    Frame();  // the batch: the background, then the cut-in stage is pushed
    ASSERT_EQ(h_.Stage(), GAMESTAGE_CUTIN);
    Frame();  // the stage's set-up; drawn at its first frame
    ASSERT_EQ(h_.SubState(GAMESTAGE_CUTIN), 100);
  }
  std::vector<DrawCommand> Commands() { return UpperCommands(kCutInTexture); }
};

struct At {
  int32_t x, y, alpha;
};

TEST_F(PictureCutIn, SlideFromTheLeftAtStartMiddleEndAndRest) {
  Show(1, 3);
  EXPECT_EQ(App().Scenario().persistent_cells.Get(PersistentCells::kSeenBase + kCutInPicture), 1);
  EXPECT_EQ(App().Stages().stage_record.shown_cg, kCutInPicture);
  // Centred at x -150 first, 550/30 pixels a frame to the right, at the centre from frame 30 on.
  const std::pair<int, int32_t> expected[] = {{0, -150}, {15, 125}, {29, 381}, {30, 400}, {31, 400}, {60, 400}};
  int e = 0;
  for (auto [frame, centre] : expected) {
    while (e < frame) {
      Frame();
      ++e;
    }
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].x, centre - W / 2);
    EXPECT_EQ(commands[0].y, 200 - H / 2);
    EXPECT_EQ(commands[0].alpha, 255);
    EXPECT_EQ(commands[0].source, (SpriteRect{0, 0, W, H}));
  }
  // The stage ended at its end frame and the script went on to its page.
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_EQ(Sub(), SCRIPT_PAGE_WAIT);
}

TEST_F(PictureCutIn, FramesOnTheScreen) {
  Show(1, 3);
  const uint32_t background = kBackgroundColour & 0xFFFFFF, picture = kCutInColour & 0xFFFFFF;
  // Frame 0: the picture lies just left of the screen.
  plat::PresentedFrame f = Presented();
  EXPECT_EQ(Pixel(f, 0, 200), background);
  // Frame 15: from x -25 to 275, rows 150 to 249.
  h_.Step(15);
  f = Presented();
  EXPECT_EQ(Pixel(f, 0, 150), picture);
  EXPECT_EQ(Pixel(f, 0, 249), picture);
  EXPECT_EQ(Pixel(f, 0, 149), background);
  EXPECT_EQ(Pixel(f, 0, 250), background);
  EXPECT_EQ(Pixel(f, 274, 200), picture);
  EXPECT_EQ(Pixel(f, 275, 200), background);
  // At rest: the middle of the screen, 250..549 by 150..249.
  h_.Step(20);
  f = Presented();
  EXPECT_EQ(Pixel(f, 249, 200), background);
  EXPECT_EQ(Pixel(f, 250, 200), picture);
  EXPECT_EQ(Pixel(f, 549, 150), picture);
  EXPECT_EQ(Pixel(f, 550, 150), background);
  EXPECT_EQ(Pixel(f, 400, 250), background);
}

struct EntryCase {
  const char* name;
  int32_t mode, edge;
  // The commands expected at frame e of the entry: each (x, y, alpha).
  std::vector<At> (*at)(int e);
};

std::vector<At> Curve(int e, double start_x, double control_x) {
  const double r = e / 30.0, q = 1 - r;
  const int32_t x =
      static_cast<int32_t>(q * q * q * start_x + 3 * r * q * q * control_x + (3 * r * r - 2 * r * r * r) * 400);
  const int32_t y = static_cast<int32_t>(q * q * q * 450 + r * r * r * 200);
  return {{x - W / 2, y - H / 2, 255}};
}

const EntryCase kEntryCases[] = {
    {"fade", 0, 0,
     [](int e) {
       return std::vector<At>{{250, 150, e * 256 / 30}};
     }},
    {"from_above", 1, 1,
     [](int e) {
       return std::vector<At>{{250, -50 + e * 250 / 30 - 50, 255}};
     }},
    // From below means from 400 + h/2, not from the screen's bottom.
    {"from_below", 1, 2,
     [](int e) {
       return std::vector<At>{{250, 450 + e * (200 - 450) / 30 - 50, 255}};
     }},
    {"from_right", 1, 4,
     [](int e) {
       return std::vector<At>{{950 + e * (400 - 950) / 30 - 150, 150, 255}};
     }},
    {"slide_without_edge", 1, 0,
     [](int) {
       return std::vector<At>{{250, 150, 255}};
     }},
    {"curve_from_the_left", 2, 1, [](int e) { return Curve(e, 0, 200); }},
    {"curve_from_the_right", 2, 4, [](int e) { return Curve(e, 800, 600); }},
    {"curve_without_edge", 2, 0, [](int e) { return Curve(e, 400, 400); }},
    {"spin", 4, 0,
     [](int) {
       return std::vector<At>{{400, 200, 255}};
     }},
    {"flash", 5, 0,
     [](int e) {
       return std::vector<At>{{250, 150, 255}, {250, 150, 256 - e * 256 / 30}};
     }},
    {"none", -1, 0, [](int) { return std::vector<At>{}; }},
    {"unknown_mode", 9, 0, [](int) { return std::vector<At>{}; }},
};

class PictureCutInEntry : public PictureCutIn, public testing::WithParamInterface<EntryCase> {};

TEST_P(PictureCutInEntry, AtStartMiddleAndEndThenAtRest) {
  const EntryCase& c = GetParam();
  Show(c.mode, c.edge);
  int e = 0;
  for (int frame : {0, 10, 15, 29, 30}) {
    while (e < frame) {
      Frame();
      ++e;
    }
    SCOPED_TRACE(testing::Message() << "frame " << e);
    const auto commands = Commands();
    const auto expected = c.at(e);
    ASSERT_EQ(commands.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(commands[i].x, expected[i].x);
      EXPECT_EQ(commands[i].y, expected[i].y);
      EXPECT_EQ(commands[i].alpha, expected[i].alpha);
      EXPECT_EQ(commands[i].source, (SpriteRect{0, 0, W, H}));
    }
    if (c.mode == 4) {
      EXPECT_EQ(commands[0].angle, e * 256 / 30);
      EXPECT_EQ(commands[0].pivot_x, W / 2);
      EXPECT_EQ(commands[0].pivot_y, H / 2);
    }
    if (c.mode == 5) {
      EXPECT_EQ(commands[1].blend_mode, 1);
      EXPECT_EQ(commands[1].tint_amount, 256 - e * 256 / 30);
      EXPECT_EQ(commands[1].tint_red, 255);
    }
  }
  // Whatever the mode, the picture then rests whole in the middle.
  Frame();
  const auto rest = Commands();
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].x, 250);
  EXPECT_EQ(rest[0].y, 150);
  EXPECT_EQ(rest[0].alpha, 255);
  EXPECT_EQ(rest[0].angle, 0);
  EXPECT_EQ(rest[0].blend_mode, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, PictureCutInEntry, testing::ValuesIn(kEntryCases),
                         [](const testing::TestParamInfo<EntryCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_F(PictureCutIn, StripsMeetInTheMiddle) {
  Show(3, 0);
  // 100 rows: three strips of 32 (the last 4 rows stay out while the strips move), each in an upper
  // half from the left and a lower half from the right.
  for (int e : {0, 15, 30}) {
    SCOPED_TRACE(testing::Message() << "frame " << e);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 6u);
    const int32_t x = e * (400 + W / 2) / 30;
    for (int32_t i = 0; i < 3; ++i) {
      const DrawCommand& upper = commands[2 * i];
      const DrawCommand& lower = commands[2 * i + 1];
      EXPECT_EQ(upper.x, x - W);
      EXPECT_EQ(upper.y, 150 + 32 * i);
      EXPECT_EQ(upper.source, (SpriteRect{0, 32 * i, W, 32 * i + 16}));
      EXPECT_EQ(lower.x, 800 - x);
      EXPECT_EQ(lower.y, 150 + 32 * i + 16);
      EXPECT_EQ(lower.source, (SpriteRect{0, 32 * i + 16, W, 32 * i + 32}));
    }
    Frame(), h_.Step(e == 0 ? 14 : 14);
  }
}

class PictureCutInEnd : public PictureCutIn, public testing::WithParamInterface<bool> {};

TEST_P(PictureCutInEnd, AClickOrASkipEndsOnlyTheStage) {
  const bool skip = GetParam();
  Show(1, 3);
  if (skip) {
    App().Scenario().settings.effects_off = 1;
    Frame();
  } else {
    Frame(kInputMouse0);
    Frame();  // released
  }
  EXPECT_EQ(h_.SubState(GAMESTAGE_CUTIN), 900);
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_EQ(h_.SubState(GAMESTAGE_CUTIN), 0);
  // The picture goes on with its entry: this is its frame 2 (skip) or 3 (click and release).
  const int e = skip ? 2 : 3;
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].x, -150 + e * 550 / 30 - W / 2);
  h_.Step(40);
  EXPECT_EQ(Commands()[0].x, 250);
}

INSTANTIATE_TEST_SUITE_P(ClickOrSkip, PictureCutInEnd, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param_info) {
                           return param_info.param ? "skip" : "click";
                         });

TEST_F(PictureCutIn, TheScriptRemovesThePictureAndALoadBringsItBack) {
  StartWith(R"(
act A
text: page
scene 1/0
  cg 0
  cutin 1 1 3
  mes 0 0 0 1
  cutin -1
  mes 0 0 0 1
  end
)");
  Enter(1);
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT, 100), 0);
  h_.Step();
  ASSERT_EQ(Commands().size(), 1u);
  ASSERT_TRUE(App().SaveGame(4, nullptr));

  Click();
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_EQ(App().Stages().stage_record.shown_cg, -1);
  EXPECT_EQ(App().Scene().cg_shown, 0);
  EXPECT_TRUE(Commands().empty());

  App().ResetStageState();
  App().InitNewGame();
  App().GetTexture(kCutInTexture)->Release();
  ASSERT_TRUE(App().LoadGame(4));
  ASSERT_TRUE(App().RestoreScene());
  EXPECT_EQ(App().Stages().stage_record.shown_cg, kCutInPicture);
  EXPECT_NE(App().Scene().cg_shown, 0);
  App().SetSubState(GAMESTAGE_SCRIPT, SCRIPT_SETUP);
  Frame();  // set-up (drawing suspended)
  Frame();  // scene start
  Frame();  // the batch draws again
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].x, 250);
  EXPECT_EQ(commands[0].y, 150);
  EXPECT_EQ(Pixel(Presented(), 300, 200), kCutInColour & 0xFFFFFF);
  EXPECT_TRUE(h_.Boxes().empty());
}

class CharacterCutInScript : public OverlayTest {
 protected:
  // Bank-1 sprites by texture: 13 bands, 14 portrait A and its after-images, 15 portrait B and its.
  std::vector<const SpriteSlot*> OfTexture(int32_t texture) {
    std::vector<const SpriteSlot*> out;
    for (const SpriteSlot* s : SpritesInUse(1)) {
      if (s->texture == texture) out.push_back(s);
    }
    return out;
  }
  // Runs the cut-in, one step a frame as the interpreter does, until `e` frames after its start.
  void RunTo(uint32_t start, int e) {
    while (static_cast<int>(App().GetFrameCount() - start) < e) {
      h_.Step();
      App().UpdateCutIn();
    }
  }
};

class CharacterCutIn : public CharacterCutInScript {
 protected:
  void SetUp() override { StartWith("act A\ntext: page\nscene 1/0\n  mes 0 0 0 1\n  end\n"); }
};

TEST_F(CharacterCutIn, OnePortraitAlongItsKeysFromStartToEnd) {
  const uint32_t start = App().GetFrameCount();
  ASSERT_TRUE(App().StartCutIn(5, -1));
  EXPECT_FALSE(App().UpdateCutIn());
  // Band 0, portrait 2, after-images 4..7.
  ASSERT_EQ(OfTexture(13).size(), 1u);
  ASSERT_EQ(OfTexture(14).size(), 5u);
  EXPECT_TRUE(OfTexture(15).empty());
  const SpriteSlot& band = *OfTexture(13)[0];
  const SpriteSlot& portrait = *OfTexture(14)[0];
  const SpriteSlot& after0 = *OfTexture(14)[1];
  const SpriteSlot& after6 = *OfTexture(14)[2];
  EXPECT_EQ(band.y, 226);
  EXPECT_EQ(band.pivot_x, 452);
  EXPECT_EQ(band.pivot_y, 75);
  EXPECT_EQ(band.source, (SpriteRect{0, 0, 1000, 150}));
  EXPECT_EQ(portrait.y, 226);
  EXPECT_EQ(portrait.pivot_x, 30);
  EXPECT_EQ(portrait.pivot_y, 40);

  struct Expect {
    int e;
    At band, portrait, after0, after6;
  } const expected[] = {
      {0, {1200, 0, 0}, {1200, 0, 0}, {1200, 0, 0}, {1200, 0, 0}},
      {12, {899, 0, 25}, {1200, 0, 0}, {1200, 0, 0}, {1200, 0, 0}},
      {40, {442, 0, 255}, {455, 0, 127}, {637, 0, 152}, {777, 0, 76}},
      {100, {284, 0, 85}, {-700, 0, 43}, {450, 0, 0}, {450, 0, 0}},
      {149, {213, 0, 0}, {-700, 0, 0}, {450, 0, 0}, {450, 0, 0}},
  };
  for (const Expect& x : expected) {
    SCOPED_TRACE(testing::Message() << "frame " << x.e);
    RunTo(start, x.e);
    EXPECT_EQ(band.x, x.band.x);
    EXPECT_EQ(band.alpha, x.band.alpha);
    EXPECT_EQ(portrait.x, x.portrait.x);
    EXPECT_EQ(portrait.alpha, x.portrait.alpha);
    EXPECT_EQ(after0.x, x.after0.x);
    EXPECT_EQ(after0.alpha, x.after0.alpha);
    EXPECT_EQ(after6.x, x.after6.x);
    EXPECT_EQ(after6.alpha, x.after6.alpha);
    EXPECT_FALSE(App().UpdateCutIn());
  }
  h_.Step();
  EXPECT_TRUE(App().UpdateCutIn());  // 150 frames
  App().StopCutIn();
  EXPECT_TRUE(OfTexture(13).empty() && OfTexture(14).empty());
  for (int32_t slot : {13, 14, 15}) EXPECT_TRUE(App().GetTexture(slot)->GetTiles().empty());
  EXPECT_TRUE(App().UpdateCutIn());  // none runs
}

TEST_F(CharacterCutIn, TwoPortraitsOnTwoBands) {
  const uint32_t start = App().GetFrameCount();
  ASSERT_TRUE(App().StartCutIn(5, 7));
  App().UpdateCutIn();
  ASSERT_EQ(OfTexture(13).size(), 2u);
  ASSERT_EQ(OfTexture(14).size(), 5u);
  ASSERT_EQ(OfTexture(15).size(), 5u);
  const SpriteSlot& band_a = *OfTexture(13)[0];
  const SpriteSlot& band_b = *OfTexture(13)[1];
  const SpriteSlot& portrait_b = *OfTexture(15)[0];
  const SpriteSlot& after_b = *OfTexture(15)[1];
  EXPECT_EQ(band_a.y, 135);
  EXPECT_EQ(band_b.y, 317);
  EXPECT_EQ(band_b.pivot_x, 548);
  EXPECT_EQ(band_b.source, (SpriteRect{0, 150, 1000, 300}));
  EXPECT_EQ(portrait_b.y, 317);
  EXPECT_EQ(portrait_b.pivot_x, 25);
  EXPECT_EQ(portrait_b.pivot_y, 35);
  EXPECT_EQ(band_b.x, -400);
  EXPECT_EQ(portrait_b.x, -400);
  RunTo(start, 50);
  EXPECT_EQ(band_a.x, 425 + (403 - 425) * 12 / 22);
  EXPECT_EQ(band_b.x, -138);
  RunTo(start, 80);
  EXPECT_EQ(after_b.x, 135);
  RunTo(start, 90);
  EXPECT_EQ(portrait_b.x, 394);
  EXPECT_EQ(portrait_b.alpha, 255);
  RunTo(start, 144);
  EXPECT_EQ(band_a.x, 197);
  EXPECT_EQ(band_b.x, 603);
  EXPECT_EQ(band_b.alpha, 0);
  EXPECT_EQ(portrait_b.x, 1200);
}

TEST_F(CharacterCutIn, PortraitsOutsideTheirRangeStartNothing) {
  for (auto [a, b] : {std::pair{50, -1}, {-1, 3}, {5, 50}, {5, -2}}) {
    EXPECT_FALSE(App().StartCutIn(a, b)) << a << ", " << b;
  }
  EXPECT_TRUE(OfTexture(13).empty());
  EXPECT_TRUE(App().UpdateCutIn());
}

TEST_F(CharacterCutInScript, TheInterpreterWaitsForItsEnd) {
  StartWith(R"(
act A
text: page
scene 1/0
  misc 55 5 7
  mes 0 0 0 1
  misc 55 50 -1
  mes 0 0 0 1
  end
)");
  Enter(1);
  Frame();
  ASSERT_EQ(Sub(), SCRIPT_CUT_IN);
  EXPECT_EQ(OfTexture(15).size(), 5u);
  // 150 frames of the cut-in, then the batch and the page's four steps.
  EXPECT_EQ(FramesUntil(SCRIPT_PAGE_WAIT, 300), 150 + 4);
  EXPECT_TRUE(OfTexture(13).empty() && OfTexture(14).empty() && OfTexture(15).empty());
  // A cut-in that cannot start holds the script for one frame only.
  Click();
  EXPECT_EQ(FramesUntil(SCRIPT_PAGE_WAIT, 10), 1 + 5);
  EXPECT_TRUE(h_.Boxes().empty());
}

}  // namespace
}  // namespace overlay_test
