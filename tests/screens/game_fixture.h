// A small game started headless from the beginning: logo, title and a three-page scene with a
// background, characters and a flag, with the title's, the confirmation's and the message
// window's picture sheets; frames stepped with input, and the pointer moved to game points.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/frame_harness.h"
#include "tools/fpk_writer.h"

namespace screens_test {

// The pictures' colours: the logo, the title, the background of the first two pages and of the third.
inline constexpr uint32_t kLogo = 0xFF0000FFu;
inline constexpr uint32_t kTitle = 0xFF00FF00u;
inline constexpr uint32_t kFirstBackground = 0xFF204060u;
inline constexpr uint32_t kLastBackground = 0xFFC02020u;
inline constexpr uint32_t kQuestionSheet = 0xFF8040C0u;

// The data set in the harness's install folder; `extra_data` members go into "data.fpk" too, and a
// non-empty `scene` source stands for the three-page scene.
void WriteGameData(testing_support::FrameHarness& h, const std::vector<fpk::MemberInput>& extra_data,
                   const std::string& scene = "");

class GameTest : public ::testing::Test {
 public:
  // Writes the data set (with WriteGameData's `extra_data` and `scene`) and starts the program
  // (stage 1, nothing stepped yet).
  void StartGame(const std::vector<fpk::MemberInput>& extra_data = {}, const std::string& scene = "");
  // Steps until the title's main menu waits for input.
  void UntilTitleMenu();
  // From the title menu: new game up to the first complete page.
  void StartNewGame();

  CMorvane& App() { return h_.App(); }
  void Frame(uint32_t input = 0) {
    h_.HoldInput(input);
    h_.Step();
  }
  // The key or button of `input` pressed in one frame and released in the next.
  void Press(uint32_t input) {
    Frame(input);
    Frame(0);
  }
  // The pointer on game point (x, y); a frame lets the buttons see it.
  void PointAt(int32_t x, int32_t y) {
    h_.MouseMove(x, y);
    Frame(0);
  }
  void ClickAt(int32_t x, int32_t y) {
    PointAt(x, y);
    Press(INPUT_MOUSE0);
  }
  int32_t Sub(int32_t stage) { return h_.SubState(stage); }
  // Frames until `stage` is current with sub-state `sub` (at most `limit`); false when it never was.
  bool Until(int32_t stage, int32_t sub, int limit = 600);
  std::string ContextName() { return App().Ui().button_manager.GetContextName(); }
  std::vector<uint32_t> Presented();
  std::string SaveFile();
  // The texts of the boxes shown so far, in UTF-8, one a line.
  std::string BoxTexts();

  testing_support::FrameHarness h_;
};

// The centre of each title button by id (1..7).
struct Point {
  int32_t x, y;
};
inline constexpr Point kTitleButton[8] = {{0, 0},     {560, 327}, {590, 367}, {540, 267},
                                          {640, 447}, {610, 407}, {660, 487}, {690, 527}};
inline constexpr Point kYes = {330, 197};
inline constexpr Point kNo = {460, 197};

}  // namespace screens_test
