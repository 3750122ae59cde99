// What the screens share: sprite handle tables, fades over a number of frames, a keyboard cursor
// that walks the pointer over a list of points, the confirmation round trip and the step into a
// pushed sub-screen and back. Main thread only, like every stage handler.
#pragma once

#include <cstdint>
#include <span>

#include "engine/render/sprite_slot.h"

class CMorvane;

namespace screen_kit {

struct ScreenPoint {
  int32_t x;
  int32_t y;
};

// The application object's sprite banks, for the table below.
int32_t AllocSpriteSlot(CMorvane& app, int32_t bank);
void FreeSpriteSlot(CMorvane& app, int32_t bank, int32_t index);
SpriteSlot* SpriteOf(CMorvane& app, int32_t bank, int32_t index);

// A screen's sprites, kept as (bank, index) handles with index -1 for none. Keep one table in the
// screen's state record; Alloc on demand, FreeAll on every way out of the screen.
//   SpriteSlot* s = sprites.Alloc(app, 0, 1);   // handle 0 in bank 1 (null when none is free)
//   app.SetSpriteImage(1, sprites.Index(0), texture, x, y, &source);
//   sprites.FreeAll(app);
template <int N>
class SpriteHandles {
 public:
  SpriteHandles() { Forget(); }
  // The handle's sprite, allocated first when the handle holds none; null when no slot is free
  // or n is outside the table.
  SpriteSlot* Alloc(CMorvane& app, int n, int32_t bank) {
    if (n < 0 || n >= N) return nullptr;
    if (index_[n] == -1) {
      index_[n] = AllocSpriteSlot(app, bank);
      bank_[n] = bank;
    }
    return SpriteOf(app, bank_[n], index_[n]);
  }
  SpriteSlot* Get(CMorvane& app, int n) const { return n >= 0 && n < N ? SpriteOf(app, bank_[n], index_[n]) : nullptr; }
  int32_t Index(int n) const { return n >= 0 && n < N ? index_[n] : -1; }
  int32_t Bank(int n) const { return n >= 0 && n < N ? bank_[n] : 1; }
  void Free(CMorvane& app, int n) {
    if (n < 0 || n >= N || index_[n] == -1) return;
    FreeSpriteSlot(app, bank_[n], index_[n]);
    index_[n] = -1;
  }
  void FreeAll(CMorvane& app) {
    for (int n = 0; n < N; ++n) Free(app, n);
  }
  // Marks every handle empty without freeing (after a reset that freed the banks).
  void Forget() {
    for (int n = 0; n < N; ++n) index_[n] = -1, bank_[n] = 1;
  }

 private:
  int32_t index_[N];
  int32_t bank_[N];
};

// The sprite moves its alpha from `from` to `to` over `frames` frames from `start` (0 frames: at
// once). The renderer does the in-between steps.
void StartAlphaFade(SpriteSlot* sprite, int32_t from, int32_t to, uint32_t start, uint32_t frames);
// The value of a linear fade from `from` to `to` at frame `now` (clamped to the ends).
int32_t FadeValue(int32_t from, int32_t to, uint32_t start, uint32_t frames, uint32_t now);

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

// Into a screen pushed over this one: waits for the render thread, suspends drawing (the pushed
// screen resumes it once set up) and pushes `stage`. Resume on return with ResumeDrawing.
void EnterSubScreen(CMorvane& app, int32_t stage);
void ResumeDrawing(CMorvane& app);

}  // namespace screen_kit
