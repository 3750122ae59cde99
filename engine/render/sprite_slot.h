// SpriteSlot: one thing drawn on screen besides the background, the standing characters, the
// message window and the buttons. Most visual fields come as a start and an end value; the
// renderer moves between them over [motion start, motion end] for the properties named in the
// motion flags.
#pragma once

#include <cstdint>

#include "base/qv_string.h"

enum SpriteKind : int32_t {
  SPRITE_IMAGE = 0,
  SPRITE_TEXT = 1,
  SPRITE_SURFACE = 2,
  SPRITE_QUAD = 3,
  SPRITE_VERTICAL_TEXT = 4,
  SPRITE_MOVIE = 5,
  SPRITE_ANIMATION = 6,
};

// Motion flags: which properties the renderer moves from start to end value.
inline constexpr uint32_t kMotionX = 0x1;
inline constexpr uint32_t kMotionY = 0x2;
inline constexpr uint32_t kMotionWidth = 0x4;
inline constexpr uint32_t kMotionHeight = 0x8;
inline constexpr uint32_t kMotionCrossFade = 0x10;
inline constexpr uint32_t kMotionAlpha = 0x20;
inline constexpr uint32_t kMotionTint = 0x40;
inline constexpr uint32_t kMotionRotation = 0x100;
inline constexpr uint32_t kMotionSource = 0x1000;
inline constexpr uint32_t kMotionCrossFadeAlt = 0x10000000;

struct SpriteRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const SpriteRect&) const = default;
};

struct SpriteSlot {
  uint8_t in_use = 0;
  int32_t bank = 0;
  uint32_t motion_flags = 0;
  uint32_t motion_start = 0;
  uint32_t motion_end = 0;
  int32_t x = 0, x_end = 0;
  int32_t y = 0, y_end = 0;
  int32_t width = 0, width_end = 0;
  int32_t height = 0, height_end = 0;
  int32_t texture = -1, texture_end = -1;
  int32_t alpha = 0, alpha_end = 0;
  int32_t tint_amount = 0, tint_amount_end = 0;
  int32_t tint_red = 0, tint_red_end = 0;
  int32_t tint_green = 0, tint_green_end = 0;
  int32_t tint_blue = 0, tint_blue_end = 0;
  int32_t angle = 0, angle_end = 0;
  int32_t pivot_x = 0, pivot_x_end = 0;
  int32_t pivot_y = 0, pivot_y_end = 0;
  SpriteRect source;
  SpriteRect source_end;
  int32_t kind = SPRITE_IMAGE;
  int32_t blend_mode = 0;
  CQVString text;
  // How many screens lay over the page when the slot was taken (SpriteBanks::SetCover).
  int32_t cover_depth = 0;
};
