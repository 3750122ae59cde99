// Scene transitions run from the scenario, their frames compared at the pixels with pictures made
// here from the two backgrounds: cross-fade, mask fade, strips, slides, wipes and the iris.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "tests/effects/effect_fixture.h"

namespace effect_test {
namespace {

// Row-major offset into a W by H picture; y is widened to size_t before the multiply, and for
// example (3, 2) gives 2 * W + 3.
size_t Index(int32_t x, int32_t y) {
  return static_cast<size_t>(y) * W + x;
}

// Calls `pixel` once per coordinate, row by row, into the same layout Index addresses, so the
// result can be compared directly with a captured frame.
Image Compose(const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  Image image(static_cast<size_t>(W) * H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) image[Index(x, y)] = pixel(x, y);
  return image;
}

// Every pixel set to `argb`; used for the colour a fade ends on and for the closed iris.
Image Solid(uint32_t argb) {
  return Image(static_cast<size_t>(W) * H, argb);
}

using Transitions = EffectTest;

struct FadeCase {
  const char* name;
  const char* command;
  uint32_t end;  // 0: background 1, else one colour
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const FadeCase& c, std::ostream* out) {
  *out << c.name;
}

class CrossFades : public EffectTest, public ::testing::WithParamInterface<FadeCase> {};

// The effect must last exactly 18 frames: frame 0 is the old background, frame 9 the halfway blend
// and frame 18 the end picture. One more Frame() then ends the effect.
TEST_P(CrossFades, StartOnTheOldPictureMeetHalfWayAndEndOnTheNew) {
  Begin(GetParam().command);
  ASSERT_TRUE(UntilEffect());
  // ASSERT rather than EXPECT, because the At(9) and At(18) checks below rely on this length.
  ASSERT_EQ(Length(), 18u);
  ExpectImage(At(0), OldImage());
  // A zero `end` means the new background (trans, fade, fade2); otherwise the fade ends on that
  // solid colour, for example 0xFFFFFFFF for fadewhite.
  const Image end = GetParam().end == 0 ? NewImage() : Solid(GetParam().end);
  // Alpha 128 of the old picture over the new: the mean of the two within rounding.
  const Image old = OldImage();
  // mean() uses integer division, so it can differ from the engine's blend by one per channel; the
  // trailing 1 passed to ExpectImage is the slack for that.
  ExpectImage(At(9), Compose([&](int32_t x, int32_t y) {
                const uint32_t o = old[Index(x, y)], n = end[Index(x, y)];
                auto mean = [&](int s) { return (Channel(o, s) + Channel(n, s)) / 2; };
                return Rgb(mean(16), mean(8), mean(0));
              }),
              1);
  ExpectImage(At(18), end);
  // The interpreter waited for the end, then goes on with the script.
  EXPECT_EQ(Sub(), SCRIPT_WAIT_EFFECT);
  // The frame after the last one of the effect must clear the active flag and release the first
  // sprite slot to -1.
  Frame();
  EXPECT_FALSE(App().IsEffectActive());
  EXPECT_EQ(Effect().sprites[0], -1);
  ExpectImage(Presented(), end);
  // Gives the interpreter up to three frames to reach the page wait and stops as soon as it does,
  // so the EXPECT below checks where it settled.
  for (int i = 0; i < 3 && Sub() != SCRIPT_PAGE_WAIT; ++i) Frame();
  EXPECT_EQ(Sub(), SCRIPT_PAGE_WAIT);
}

// The name generator turns each case's name into the test suffix, for example .../Trans or
// .../Black.
INSTANTIATE_TEST_SUITE_P(Commands, CrossFades,
                         ::testing::Values(FadeCase{"Trans", "trans 1 1", 0}, FadeCase{"Fade", "fade 1", 0},
                                           FadeCase{"Fade2", "fade2 1", 0}, FadeCase{"White", "fadewhite", 0xFFFFFFFF},
                                           FadeCase{"Black", "fadeblack", 0xFF000000}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Over 60 frames the level falls from 255 to 0. Each pixel's alpha is q = mask + level - 128,
// clamped to [0, 255], with the old pixel drawn over the new one. q 0 counts as exactly new and q
// 255 as exactly old.
TEST_F(Transitions, MaskFadeShowsTheNewPictureExactlyWhereTheMaskIsBelowTheLevel) {
  Begin("trans 23 1");  // mask 3: "Mask03.KG"
  ASSERT_TRUE(UntilEffect());
  ASSERT_EQ(Length(), 60u);
  EXPECT_EQ(App().GetTexture(22)->GetWidth(), W);  // the mask was found by its two-digit name
  for (uint32_t k : {0u, 20u, 30u, 45u, 60u}) {
    SCOPED_TRACE(testing::Message() << "frame " << k);
    const Image frame = At(k);
    // Integer arithmetic: at k = 30 the level is 255 - 127 = 128, so q equals the mask alpha
    // itself.
    const int level = 255 - static_cast<int>(255 * k / 60);
    int exact_new = 0, exact_old = 0, mismatches = 0;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        const int q = std::clamp(static_cast<int>(MaskAlpha(x, y)) + level - 128, 0, 255);
        const uint32_t expected = Over(OldPixel(x, y), NewPixel(x, y), q);
        const uint32_t got = frame[Index(x, y)];
        // Pixels that are entirely one picture must match exactly; only blended ones may be off by
        // one from rounding.
        const int tolerance = q == 0 || q == 255 ? 0 : 1;
        bool same = true;
        for (int s : {0, 8, 16}) same = same && std::abs(Channel(got, s) - Channel(expected, s)) <= tolerance;
        // Only the first three wrong pixels are reported so a broken frame cannot flood the log;
        // the count is still checked below.
        if (!same && ++mismatches <= 3) ADD_FAILURE() << "pixel " << x << ", " << y;
        exact_new += q == 0;
        exact_old += q == 255;
      }
    EXPECT_EQ(mismatches, 0);
    // The level sweeps the mask from one end to the other.
    if (k == 0) {
      EXPECT_EQ(exact_new, 0);
    } else if (k == 60) {
      EXPECT_EQ(exact_old, 0);
    } else if (k == 30) {
      // At the midpoint q is the mask alpha, so this requires some mask pixels to be 0.
      EXPECT_GT(exact_new, 0);
    }
  }
}

// The pixel of a strip squeezed into [x, x + w): one of the source columns it came from.
bool FromStripColumn(uint32_t got, int32_t px, int32_t py, int32_t x, int32_t w, int32_t first, int32_t count) {
  // Maps px to the source column at its pixel centre. For example x = 40, w = 16, first = 32,
  // count = 32 and px = 40 give 32 + 0.5 * 32 / 16 = 33. The neighbours on either side, clamped to
  // the strip, are accepted for the scaler's rounding, and only RGB is compared.
  const int32_t c = first + static_cast<int32_t>((px - x + 0.5) * count / w);
  for (int32_t d = -1; d <= 1; ++d) {
    const int32_t column = std::clamp(c + d, first, first + count - 1);
    if ((got & 0xFFFFFF) == (OldPixel(column, py) & 0xFFFFFF)) return true;
  }
  return false;
}

// 25 strips of 32 columns each. Strip i starts 3 frames after the one before it and shrinks over
// 96 frames toward its right edge.
TEST_F(Transitions, VerticalStripsShrinkOneAfterAnotherTowardsTheirRightEdges) {
  Begin("trans 3 1");
  ASSERT_TRUE(UntilEffect());
  ASSERT_EQ(Length(), 180u);  // s = 3: strip 24 runs from frame 72 to 168
  ExpectImage(At(0), OldImage());
  const Image middle = At(90);
  int wrong = 0;
  for (int32_t i = 0; i < 25; ++i) {
    // Worked at frame 90: strip 0 has elapsed 90, so cut = 30, x = 30 and w = 2. Strip 24 has
    // elapsed 18, so cut = 6, x = 774 and w = 26. Columns left of x show the new picture and the
    // rest show the squeezed old strip.
    const int32_t elapsed = std::clamp(90 - 3 * i, 0, 96);
    const int32_t cut = 32 * elapsed / 96, x = 32 * i + cut, w = 32 - cut;
    // Samples every seventh row rather than all of them.
    for (int32_t py = 0; py < H; py += 7)
      for (int32_t px = 32 * i; px < 32 * i + 32; ++px) {
        const uint32_t got = middle[Index(px, py)];
        const bool ok =
            px < x ? (got & 0xFFFFFF) == (NewPixel(px, py) & 0xFFFFFF) : FromStripColumn(got, px, py, x, w, 32 * i, 32);
        if (!ok && ++wrong <= 3) ADD_FAILURE() << "strip " << i << " pixel " << px << ", " << py;
      }
  }
  EXPECT_EQ(wrong, 0);
  // The last strip finishes at frame 72 + 96 = 168, so both 168 and the final frame 180 must
  // already be the new picture.
  ExpectImage(At(168), NewImage());
  ExpectImage(At(180), NewImage());
}

struct StripCase {
  const char* name;
  const char* commands;
  uint32_t length;
  bool last_row_left;  // the last strip needs one step more than the effect lasts
};

void PrintTo(const StripCase& c, std::ostream* out) {
  *out << c.name;
}

class StripLengths : public EffectTest, public ::testing::WithParamInterface<StripCase> {};

// 500 ms are 30 frames: too few for either kind of strips.
TEST_P(StripLengths, KeepTheirMinimumAndEndOnTheNewPicture) {
  // Flag 41 holds the requested duration in ms; the test then expects it to read 0 once the effect
  // has started.
  Begin(GetParam().commands);
  ASSERT_TRUE(UntilEffect());
  EXPECT_EQ(Length(), GetParam().length);
  EXPECT_EQ(App().SPTGetFlagValue(41), 0);
  ExpectImage(At(0), OldImage());
  const Image last = At(GetParam().length);
  // Checks every 50th column. Row H - 2 must already be new, and row H - 1 is compared with each
  // of the bottom 30 old rows to tell whether the last strip's single row is still there.
  for (int32_t x = 0; x < W; x += 50) {
    EXPECT_EQ(last[Index(x, H - 2)] & 0xFFFFFF, NewPixel(x, H - 2) & 0xFFFFFF);
    // The last strip squeezed into one row shows one of its 30 rows of the old picture.
    bool old_row = false;
    for (int32_t r = H - 30; r < H; ++r)
      old_row = old_row || (last[Index(x, H - 1)] & 0xFFFFFF) == (OldPixel(x, r) & 0xFFFFFF);
    EXPECT_EQ(old_row, GetParam().last_row_left);
  }
  Frame();
  EXPECT_FALSE(App().IsEffectActive());
  ExpectImage(Presented(), NewImage());
}

// The default horizontal strips last 180 frames; with 500 ms requested, vertical strips are held
// at 57 frames and horizontal strips at 50.
INSTANTIATE_TEST_SUITE_P(Kinds, StripLengths,
                         ::testing::Values(StripCase{"VerticalAtLeast57", "flag 41 500\n  trans 3 1", 57, false},
                                           StripCase{"HorizontalAtLeast50", "flag 41 500\n  trans 2 1", 50, true},
                                           StripCase{"HorizontalDefault", "trans 2 1", 180, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class Slides : public EffectTest, public ::testing::WithParamInterface<int> {};

// Each lambda is the halfway frame of one direction, with the pictures shifted by 300 rows or 400
// columns. Direction 0 has the old picture moved down with the new one above it, 1 the old moved
// up, 2 the old moved right and 3 the old moved left.
TEST_P(Slides, MoveTheOldPictureOutAndTheNewOneInBehindIt) {
  const std::function<uint32_t(int32_t, int32_t)> middles[] = {
      [](int32_t x, int32_t y) { return y < 300 ? NewPixel(x, y + 300) : OldPixel(x, y - 300); },
      [](int32_t x, int32_t y) { return y < 300 ? OldPixel(x, y + 300) : NewPixel(x, y - 300); },
      [](int32_t x, int32_t y) { return x < 400 ? NewPixel(x + 400, y) : OldPixel(x - 400, y); },
      [](int32_t x, int32_t y) { return x < 400 ? OldPixel(x + 400, y) : NewPixel(x - 400, y); },
  };
  const int direction = GetParam();
  // Directions 0 to 3 select commands trans 4 to trans 7.
  Begin("trans " + std::to_string(4 + direction) + " 1");
  ASSERT_TRUE(UntilEffect());
  ASSERT_EQ(Length(), 120u);
  ExpectImage(At(0), OldImage());
  ExpectImage(At(60), Compose(middles[direction]));
  ExpectImage(At(120), NewImage());
  Frame();
  EXPECT_FALSE(App().IsEffectActive());
  // After the effect both effect words are cleared and surface 2 no longer holds a surface.
  EXPECT_EQ(App().Stages().stage_record.effect_words[0], 0);
  EXPECT_EQ(App().Stages().stage_record.effect_words[1], 0);
  EXPECT_EQ(App().GetSurface(2)->GetSurface(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Directions, Slides, ::testing::Range(0, 4));

class Wipes : public EffectTest, public ::testing::WithParamInterface<int> {};

TEST_P(Wipes, CarryASoftEdgeAcrossTheScreen) {
  const int direction = GetParam();
  // Directions 0 to 3 select trans 10 to trans 13. Below 2 the wipe runs along x, otherwise along
  // y, and even directions run forward.
  Begin("trans " + std::to_string(10 + direction) + " 1");
  ASSERT_TRUE(UntilEffect());
  ASSERT_EQ(Length(), 18u);
  ExpectImage(At(0), OldImage());
  for (uint32_t e : {9u, 18u}) {
    SCOPED_TRACE(e);
    const bool across = direction < 2, forward = direction % 2 == 0;
    const int32_t length = across ? W : H;
    // The front position: at e = 9 it is half the length, at e = 18 the full length.
    const int32_t p = static_cast<int32_t>(e) * length / 18;
    ExpectImage(At(e), Compose([&](int32_t x, int32_t y) {
                  const int32_t v = across ? x : y;
                  // Pixels still ahead of the front keep the old picture.
                  if (forward ? v >= p : v < length - p) return OldPixel(x, y);
                  for (int32_t i = 0; i < 7; ++i) {
                    // Behind the front lies a band of seven 7-pixel steps, 49 pixels wide.
                    // Old-picture alpha is 32 * (i + 1), so the step touching the front (i = 6)
                    // has 224 and the farthest has 32. At e = 18 this band still sits at the far
                    // end.
                    const int32_t from = forward ? 7 * i - 49 + p : length + 42 - 7 * i - p;
                    if (v >= from && v < from + 7) return Over(OldPixel(x, y), NewPixel(x, y), 32 * (i + 1));
                  }
                  return NewPixel(x, y);
                }),
                1);
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, Wipes, ::testing::Range(0, 4));

TEST_F(Transitions, IrisClosesOverTheSceneAndStaysUntilStopped) {
  Begin("misc 44");  // close the spot around (400, 180)
  ASSERT_TRUE(UntilEffect());
  EXPECT_EQ(Effect().kind, EFFECT_IRIS);
  // Start: a 258-pixel spot around the point, the edge colour everywhere else.
  const Image first = At(0);
  int wrong = 0;
  for (int32_t y = 0; y < H; y += 5)
    for (int32_t x = 0; x < W; x += 5) {
      // The square from 272 to 527 by 52 to 307 is 128 pixels either side of (400, 180); every
      // fifth pixel outside it must already be the edge colour.
      const bool outside = x < 272 || x >= 528 || y < 52 || y >= 308;
      if (outside && (first[Index(x, y)] & 0xFFFFFF) != (kIrisEdge & 0xFFFFFF)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(first[Index(400, 180)] & 0xFFFFFF, OldPixel(400, 180) & 0xFFFFFF);
  // Closed after 60 frames, and held.
  ExpectImage(At(60), Solid(kIrisEdge));
  ExpectImage(At(200), Solid(kIrisEdge));
  EXPECT_TRUE(App().IsEffectActive());
  // While closed, the effect's end frame is set 1000 frames past the frame before the current one,
  // so it stays active until something stops it.
  EXPECT_EQ(Effect().end_frame, App().GetFrameCount() - 1 + 1000);
  // The script went on: the iris does not hold the reader.
  EXPECT_EQ(Sub(), SCRIPT_PAGE_WAIT);
  // Skip mode stops the iris on the next frame, and the presented picture returns to the old
  // background.
  App().Scenario().script_state.skip_mode = true;
  Frame();
  EXPECT_FALSE(App().IsEffectActive());
  ExpectImage(Presented(), OldImage());
}

TEST_F(Transitions, IrisRectanglesFollowModeShapeAndPoint) {
  Begin("misc 43\n  wait 100\n  misc 116 a5=100 a4=500");
  ASSERT_TRUE(UntilEffect());
  // Mode 0 at (400, 180), shape 0: X = 400, Y = 420, R = 420 * 256 / 90 = 1194.
  const SpriteSlot* circle = App().GetSprite(0, Effect().sprites[0]);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->x, 400 - 1194);
  EXPECT_EQ(circle->width, 2 * 1194);
  EXPECT_EQ(circle->x_end, 400 - 129);
  EXPECT_EQ(circle->width_end, 258);
  EXPECT_EQ(circle->source, (SpriteRect{0, 0, 256, 256}));
  // Mode 2 (misc 116) with shape 1 at (100, 500) replaces it: the spot opens from the point.
  for (int i = 0; i < 20 && Effect().parameters[0] == 0 && App().GetSprite(0, Effect().sprites[0])->x != 100; ++i)
    Frame();
  circle = App().GetSprite(0, Effect().sprites[0]);
  EXPECT_EQ(circle->x, 100);
  EXPECT_EQ(circle->width, 0);
  EXPECT_EQ(circle->x_end, 100 - 129);
  EXPECT_EQ(circle->source, (SpriteRect{256, 0, 512, 256}));
  const SpriteSlot* left = App().GetSprite(0, Effect().sprites[1]);
  // The left sprite starts 101 pixels wide, covering columns 0 to 100 up to the point.
  EXPECT_EQ(left->width, 101);
  EXPECT_EQ(left->width_end, 100 - 128);
  EXPECT_EQ(left->source, (SpriteRect{256, 256, 264, 264}));
}

}  // namespace
}  // namespace effect_test
