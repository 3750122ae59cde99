// The application object started headless on an assembled scenario with every picture the
// overlays, cut-ins, calendar and date change read: solid-coloured pictures of the right sizes, so
// tests can follow sprites and draw commands and read colours back from the presented frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/script/interpreter_fixture.h"

namespace overlay_test {

// Colours of the pictures (0xAARRGGBB).
inline constexpr uint32_t kCutInColour = 0xFFE03020;       // CUT.KG, picture id 1, 300 x 100
inline constexpr uint32_t kBackgroundColour = 0xFF102040;  // BG01.BMP, picture id 0
inline constexpr int32_t kCutInPicture = 1;
inline constexpr int32_t kCutInWidth = 300;
inline constexpr int32_t kCutInHeight = 100;
// Portraits "CUTIN0005.KG" (60 x 80) and "CUTIN0007.KG" (50 x 70).
inline constexpr int32_t kPortraitSizes[2][3] = {{5, 60, 80}, {7, 50, 70}};

class OverlayTest : public script_test::InterpreterTest {
 protected:
  // Starts the program on `source` with the pictures; the game is new and no stage runs yet.
  void StartWith(const std::string& source);
  // Runs scene `scene` from its first command in the script stage (after its set-up).
  void Enter(int scene);
  // Frames run without drawing them (the script's batch turns drawing back on), for tests that follow
  // the game's state over many frames; drawing is then as it was.
  void StepUndrawn(int frames);
  // The same until the frame counter reaches `frame`.
  void StepUndrawnUntil(uint32_t frame);
  // Sprites of a bank in use, in index order.
  std::vector<const SpriteSlot*> SpritesInUse(int32_t bank);
  int CountInUse(int32_t bank) { return static_cast<int>(SpritesInUse(bank).size()); }
  // The commands of the upper draw list made from texture slot `slot` at the last snapshot.
  std::vector<DrawCommand> UpperCommands(int32_t slot);
  plat::PresentedFrame Presented() { return App().Graphics().d3d.GetDevice()->GetPresentedFrame(); }
  uint32_t Pixel(const plat::PresentedFrame& frame, int32_t x, int32_t y) {
    return frame.pixels[static_cast<size_t>(y) * frame.width + x] & 0xFFFFFF;
  }
};

}  // namespace overlay_test
