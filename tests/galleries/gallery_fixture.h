// The application object started headless on a small gallery data set: six pictures (five BMP,
// one KG) named by a "CG.DEF", the galleries' sheets, replay scenes in act W and fifteen songs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/script/interpreter_fixture.h"

namespace gallery_test {

// Picture ids: 0..4 "P0.BMP".."P4.BMP" (P2 is 1000 x 700, the others 800 x 600), 5 "K5.KG" (200 x 100).
inline constexpr char kPictureTable[] = "P0.BMP\rP1.BMP\rP2.BMP\rP3.BMP\rP4.BMP\rK5.KG\r";
// Category 0: place 0 shows pictures 0..2, place 1 pictures 3..4, place 2 the KG.
inline constexpr char kGalleryTable[] = "# gallery\r\np0.bmp,3\r\nP3.BMP, 2\r\nK5.KG,1\r\n*\r\n";

// Replays: recollection scene 5 of category 0 (act W, scene 1000, jump 50) and ending 52 (scene 10,
// jump 20), which marks ending 3; recollection scene 6 (jump 60) and ending 53 (scene 10, jump 30)
// end with an iris shut over the screen.
inline constexpr char kReplayScenes[] = R"(
act A
scene 1/0 next=end
  wait 0
act W
scene 1000/50 next=end
  flag 600 1
  misc 91
scene 1000/60 next=end
  misc 44
  misc 91
scene 10/20 next=end
  flag 601 1
  misc 90 3
  misc 91
scene 10/30 next=end
  misc 44
  misc 91
)";

// Writes the data set into the harness's install folder, with `cg_def` as "CG.DEF" (none when null);
// the songs' archive only when asked, as encoding them is the slowest part.
void WriteGalleryData(testing_support::FrameHarness& h, const char* cg_def = kGalleryTable, bool songs = false);

class GalleryTest : public script_test::InterpreterTest {
 protected:
  // Writes the data set (with `cg_def` as "CG.DEF", none when null) and starts the program on the
  // logo stage, where nothing runs; the start-up's boxes are kept in startup_boxes_.
  void StartGallery(const char* cg_def = kGalleryTable, bool songs = false);
  // Pushes `stage` over the logo and steps until its sub-state reaches `sub` (at most 60 frames).
  void Enter(int32_t stage, int32_t sub = 100);
  // Frames until `stage` is current at `sub`; false after `limit`.
  bool Until(int32_t stage, int32_t sub, int limit = 60);
  // Pointer to a game point, then a click there.
  void ClickAt(int32_t x, int32_t y);
  void Press(uint32_t input) {
    Frame(input);
    Frame(0);
  }
  void SetSeen(int32_t picture) { App().Scenario().persistent_cells.Set(picture, 1); }
  void SetMark(int32_t n) { App().Scenario().persistent_cells.Set(8000 + n, 1); }
  bool HasButton(int32_t id) { return App().Ui().button_manager.FindButton(id).id == id; }
  const SpriteSlot* SpriteAt(int32_t bank, int32_t x, int32_t y, int32_t texture);
  std::vector<std::string> BoxTexts() { return Boxes(); }

  // The boxes the start-up showed.
  std::vector<std::string> startup_boxes_;
};

}  // namespace gallery_test
