// The application object started headless on an assembled scenario with the screens' hit maps
// and two pieces of music (0 and 1), for the voice message, status, map and boss-key screens:
// frames stepped with input, the pointer put on game points, and the sprites in use read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/script/interpreter_fixture.h"

namespace peripheral_test {

// One scene of one page.
inline constexpr char kOnePage[] = R"(
act A
text: page
scene 1/0
  mes 0 0 0 1
  end
)";

class PeripheralTest : public script_test::InterpreterTest {
 protected:
  // Starts the program on `source` and enters act A's scene `scene`/`jump` in the script stage;
  // pages show at once.
  void Start(const std::string& source, int scene = 1, int jump = 0);
  // Starts on kOnePage and pushes `stage` over the waiting page, as the screens that open it do;
  // returns once it reached sub-state `sub`.
  void OpenOverPage(int32_t stage, int32_t sub) {
    Start(kOnePage);
    ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 30));
    App().PushStage(stage);
    ASSERT_TRUE(Until(stage, sub, 3));
  }
  // The pointer on game point (x, y), seen by the next frame.
  void PointAt(int32_t x, int32_t y) {
    h_.MouseMove(x, y);
    Frame();
  }
  void ClickAt(int32_t x, int32_t y) {
    PointAt(x, y);
    Click();
  }
  // The key or button of `input` pressed in one frame and released in the next.
  void Press(uint32_t input) {
    Frame(input);
    Frame();
  }
  // Frames until `stage` is current with sub-state `sub`; false when it never was within `limit`.
  bool Until(int32_t stage, int32_t sub, int limit = 600);
  std::vector<const SpriteSlot*> SpritesInUse(int32_t bank);
  // The sprite of `bank` in use at (x, y), or null.
  const SpriteSlot* SpriteAt(int32_t bank, int32_t x, int32_t y);
  std::string ContextName() { return App().Ui().button_manager.GetContextName(); }
  std::string WindowTitle();
  // The pointer in game coordinates, where the system put it last.
  plat::Point Pointer();
};

}  // namespace peripheral_test
