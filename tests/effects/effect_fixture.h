// The application object started headless on a scene that shows background 0 and then runs the
// test's commands, with the pictures the effects load, and helpers to step to a chosen frame of
// the running effect and read the presented frame back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/morvane.h"
#include "tests/support/frame_harness.h"

namespace effect_test {

inline constexpr int32_t W = 800;
inline constexpr int32_t H = 600;

using Image = std::vector<uint32_t>;

// The two backgrounds (picture ids 0 and 1), opaque 0xFFRRGGBB.
uint32_t OldPixel(int32_t x, int32_t y);
uint32_t NewPixel(int32_t x, int32_t y);
Image OldImage();
Image NewImage();
// The grey-level mask "Mask03.KG": its alpha at (x, y).
uint32_t MaskAlpha(int32_t x, int32_t y);
// The wave picture, 1600 x 600.
uint32_t WavePixel(int32_t x, int32_t y);
// The solid parts of the effect pictures.
inline constexpr uint32_t kIrisEdge = 0xFF102030;
inline constexpr uint32_t kRayColour = 0xFF202020;
inline constexpr uint32_t kFxColour = 0xFF3060A0;
inline constexpr uint32_t kBulletColour = 0xFF101820;
// The hole sheet, 700 x 700: (350, 0)-(700, 350) kHoleBack, (0, 0)-(350, 350) kHoleFront, the
// square below it clear.
inline constexpr uint32_t kHoleBack = 0xFF802040;
inline constexpr uint32_t kHoleFront = 0xFF20C060;
uint32_t HolePixel(int32_t x, int32_t y);

// Per-channel helpers on 0xAARRGGBB.
inline int Channel(uint32_t c, int shift) {
  return static_cast<int>(c >> shift & 0xFF);
}
uint32_t Rgb(int r, int g, int b);
// An alpha blend of `source` at `alpha` (0..255) over `dest`, rounded as the device does.
uint32_t Over(uint32_t source, uint32_t dest, int alpha);
// `dest` plus `source` at `alpha`, saturated.
uint32_t Add(uint32_t source, uint32_t dest, int alpha);

// The data set of the effect tests: scene 1 of act A shows background 0, waits 100 ms, runs
// `commands` and waits for a click; the effects' pictures are in "chip.fpk".
void WriteEffectData(testing_support::FrameHarness& h, const std::string& commands);
// Enters that scene from its set-up.
void EnterScene(CMorvane& app);

class EffectTest : public ::testing::Test {
 protected:
  // Starts the game on scene 1: background 0 shown for a few frames, then `commands`, then a wait
  // for a click. Steps until background 0 has been presented.
  void Begin(const std::string& commands);
  CMorvane& App() { return h_.App(); }
  const EffectState& Effect() { return App().Scene().effect; }
  int32_t Sub() { return h_.SubState(GAMESTAGE_SCRIPT); }

  // One frame with `input` held.
  void Frame(uint32_t input = 0) {
    h_.HoldInput(input);
    h_.Step();
  }
  // Steps until an effect runs (false when none starts within `limit` frames) and notes its start.
  bool UntilEffect(int limit = 60);
  // Steps until the presented frame is frame `e` of the effect (e = 0: its first) and returns it.
  Image At(uint32_t e);
  // The frame last presented and the effect frame it showed.
  Image Presented() { return App().Graphics().d3d.GetDevice()->GetPresentedFrame().pixels; }
  uint32_t Elapsed() { return App().GetFrameCount() - 1 - start_; }
  uint32_t Length() { return Effect().end_frame - Effect().start_frame; }

  testing_support::FrameHarness h_;
  uint32_t start_ = 0;
};

// Colours compared without alpha; channels may differ by `tolerance`. Reports the first mismatches.
void ExpectImage(const Image& actual, const Image& expected, int tolerance = 0);

}  // namespace effect_test
