// Viewport: the part of the background picture stretched over the whole screen, to zoom into a
// background and to pan or zoom smoothly between two rectangles. Only the background layer uses it.
#pragma once

#include <cstdint>

#include "engine/render/sprite_slot.h"

// from + (to - from) * elapsed / duration, truncated; from when the duration is 0.
int32_t LerpInt(int32_t from, int32_t to, int32_t duration, int32_t elapsed);

class Viewport {
 public:
  static constexpr int32_t kScreenWidth = 800;
  static constexpr int32_t kScreenHeight = 600;
  static constexpr int32_t kDefaultMoveFrames = 15;

  void Reset();
  void Set(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Animates from the current rectangle (the full screen when inactive); frames 0 means 15.
  void Move(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t frames, uint32_t now);
  // One animation step at frame now.
  void Update(uint32_t now);

  const SpriteRect& GetRect() const { return rect_; }
  bool IsActive() const { return active_ != 0; }
  bool IsMoving() const { return moving_ != 0; }

 private:
  SpriteRect rect_{0, 0, kScreenWidth, kScreenHeight};
  uint8_t active_ = 0;
  uint8_t moving_ = 0;
  SpriteRect from_;
  SpriteRect to_;
  uint32_t start_frame_ = 0;
  uint32_t end_frame_ = 0;
  int32_t duration_ = 0;
};
