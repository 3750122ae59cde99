// The screens' tests: the program started on an assembled scenario, with readers for what a screen
// shows (its text sprites) and for clicking a button of the current context.
#pragma once

#include <string>
#include <vector>

#include "tests/script/interpreter_fixture.h"

namespace screens_test {

struct ShownText {
  int32_t x, y;
  std::string text;  // UTF-8
  bool operator==(const ShownText&) const = default;
};

class ScreenTest : public script_test::InterpreterTest {
 protected:
  // The text sprites of `bank` at their resting places, in the order of their slots.
  std::vector<ShownText> Texts(int32_t bank = 1) {
    std::vector<ShownText> out;
    for (int32_t i = 0; i < 400; ++i) {
      const SpriteSlot* s = App().GetSprite(bank, i);
      if (s == nullptr || s->in_use == 0 || s->kind != SPRITE_TEXT) continue;
      const bool moving = (s->motion_flags & kMotionX) != 0;
      out.push_back(
          {moving ? s->x_end : s->x, moving ? s->y_end : s->y, plat::Cp932ToUtf8Lenient(s->text.GetString())});
    }
    return out;
  }
  // The text shown at (x, y) by a sprite of `bank`, or "" when none.
  std::string TextAt(int32_t x, int32_t y, int32_t bank = 1) {
    for (const ShownText& t : Texts(bank)) {
      if (t.x == x && t.y == y) return t.text;
    }
    return "";
  }
  // Points at the button's hit rectangle and clicks it.
  void ClickButton(int32_t id) {
    const ButtonRecord b = App().Ui().button_manager.FindButton(id);
    ASSERT_NE(b.id, -1) << "no button " << id;
    h_.MouseMove((b.hit.left + b.hit.right) / 2, (b.hit.top + b.hit.bottom) / 2);
    Frame();
    Click();
  }
  void Press(uint32_t input) {
    Frame(input);
    Frame(0);
  }
};

}  // namespace screens_test
