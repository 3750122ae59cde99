/*
 * Keeps the background viewport either fixed, through Set and Reset, or animated, where Move
 * records the start and end rectangles and frames and each Update call interpolates toward the
 * end, finishing through Set.
 */
#include "engine/render/viewport.h"

int32_t LerpInt(int32_t from, int32_t to, int32_t duration, int32_t elapsed) {
  if (duration == 0) return from;
  // Widens to 64 bits so the product cannot overflow; e.g. from 0, to 800, duration 15, elapsed 7
  // gives 5600 / 15 = 373.
  return static_cast<int32_t>(from + (static_cast<int64_t>(to) - from) * elapsed / duration);
}

void Viewport::Reset() {
  moving_ = 0;
  rect_ = SpriteRect{0, 0, kScreenWidth, kScreenHeight};
  active_ = 0;
}

void Viewport::Set(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  moving_ = 0;
  const SpriteRect r{left, top, right, bottom};
  // A full-screen rectangle is stored as an inactive viewport rather than an active one.
  if (r == SpriteRect{0, 0, kScreenWidth, kScreenHeight}) {
    Reset();
    return;
  }
  active_ = 1;
  rect_ = r;
}

void Viewport::Move(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t frames, uint32_t now) {
  if (frames <= 0) frames = kDefaultMoveFrames;
  from_ = active_ ? rect_ : SpriteRect{0, 0, kScreenWidth, kScreenHeight};
  to_ = SpriteRect{left, top, right, bottom};
  start_frame_ = now;
  end_frame_ = now + static_cast<uint32_t>(frames);
  duration_ = frames;
  moving_ = 1;
}

void Viewport::Update(uint32_t now) {
  if (!moving_) return;
  // Unsigned differences keep this end test right when the frame counter wraps; ending through Set
  // lets a full-screen target leave the viewport inactive.
  if (now - start_frame_ >= end_frame_ - start_frame_) {
    Set(to_.left, to_.top, to_.right, to_.bottom);
    return;
  }
  const int32_t elapsed = static_cast<int32_t>(now - start_frame_);
  rect_.left = LerpInt(from_.left, to_.left, duration_, elapsed);
  rect_.top = LerpInt(from_.top, to_.top, duration_, elapsed);
  rect_.right = LerpInt(from_.right, to_.right, duration_, elapsed);
  rect_.bottom = LerpInt(from_.bottom, to_.bottom, duration_, elapsed);
  active_ = 1;
}
