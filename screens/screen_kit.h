// What the screens share: a keyboard cursor that walks the pointer over a list of points, the
// confirmation round trip and the way out of a screen. Main thread only, like every stage handler.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "engine/render/sprite_handles.h"

class CMorvane;

namespace screen_kit {

struct ScreenPoint {
  int32_t x;
  int32_t y;
};

// Puts the system pointer on game point (x, y) plus (2, 2), so the button there reacts as to the
// mouse on the next hit test.
void WarpPointer(CMorvane& app, int32_t x, int32_t y);

// A drag that may leave the window (a slider, a scroll knob): the window holds the pointer from
// the press until the drag ends, so the moves and the release still come to the game.
void HoldPointer(CMorvane& app, bool hold);

// The up and down actions moving over a screen's list of points, wrapping at both ends; the
// pointer follows. Keep one in the screen's state record:
//   cursor.Reset();                       // on entry: no point chosen (the first up takes the last)
//   cursor.Update(app, kPoints);          // once a frame, after UpdateButtons
class KeyboardCursor {
 public:
  void Reset() { index_ = -1; }
  // True when the cursor moved this frame.
  bool Update(CMorvane& app, std::span<const ScreenPoint> points);
  int32_t Index() const { return index_; }

 private:
  int32_t index_ = -1;
};

// The confirmation round trip: ask in one sub-state and read the answer in the next.
//   case ASK:  screen_kit::Ask(app, prompt); sub = ANSWER; break;
//   case ANSWER: if (screen_kit::AnsweredYes(app)) ...; sub = BACK; break;
void Ask(CMorvane& app, int32_t prompt);
bool AnsweredYes(const CMorvane& app);

// LeaveScreen's way back to the screen that pushed this one.
inline constexpr int32_t kBackToCaller = 0;

// Back to the screen below, or on to `next_stage`: waits for the render thread,
// suspends drawing (the next screen resumes it once set up), frees the screen's sprites, pops its
// button context, releases its textures, and sets its sub-state back to the set-up (0).
void LeaveScreen(CMorvane& app, SpriteHandleTable& handles, std::initializer_list<int32_t> textures, int32_t& sub_state,
                 int32_t next_stage = kBackToCaller);

}  // namespace screen_kit
