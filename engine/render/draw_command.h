// DrawCommand: one thing the render thread draws, made on the main thread from a sprite slot, a
// button or the cut-in, and the two draw lists that hold them in drawing order. Also the
// interpolation every timed motion of the renderer goes through.
#pragma once

#include <cstdint>
#include <vector>

#include "base/qv_string.h"
#include "engine/render/sprite_slot.h"

enum DrawKind : int32_t {
  DRAW_IMAGE = 0,
  DRAW_TEXT = 1,
  DRAW_SURFACE = 2,
  DRAW_QUAD = 3,
  DRAW_VERTICAL_TEXT = 4,
  DRAW_MOVIE = 5,
};

struct DrawCommand {
  uint8_t active = 0;
  // Texture slot for images and quads, font slot for text, surface slot, movie player. An image
  // command may pack two texture slots: the first in the low 16 bits, the second in the high ones.
  int32_t slot = 0;
  int32_t x = 0, y = 0;
  // Drawn with the absolute size; mirroring comes from the source rectangle. A quad packs its
  // bottom-left corner in width and its bottom-right corner in height.
  int32_t width = 0, height = 0;
  int32_t alpha = 0;
  int32_t tint_amount = 0, tint_red = 0, tint_green = 0, tint_blue = 0;
  // 1/256 of a turn about the pivot, given in source pixels. A quad keeps its top-right corner in
  // the pivot.
  int32_t angle = 0, pivot_x = 0, pivot_y = 0;
  SpriteRect source;
  int32_t kind = DRAW_IMAGE;
  int32_t blend_mode = 0;
  CQVString text;
  bool operator==(const DrawCommand&) const = default;
};

using DrawList = std::vector<DrawCommand>;
inline constexpr int kLowerDrawList = 0;
inline constexpr int kUpperDrawList = 1;
inline constexpr int kBothDrawLists = -1;

// An image command whose slot is at least this draws two textures cross-faded.
inline constexpr int32_t kPackedSlotThreshold = 0x10000;
inline constexpr int32_t PackTextureSlots(int32_t first, int32_t second) {
  return static_cast<int32_t>((static_cast<uint32_t>(first) & 0xFFFFu) | (static_cast<uint32_t>(second) << 16));
}

// From `from` to `to` over `duration` frames at `elapsed`: mode 0 linear, mode 1 two-phase (three
// quarters of the way in the first half of the time); any other mode stays at `from`.
int32_t Interpolate(int32_t from, int32_t to, int32_t duration, int32_t elapsed, int32_t mode);
int32_t InterpolateLinear(int32_t from, int32_t to, int32_t duration, int32_t elapsed);
int32_t InterpolateTwoPhase(int32_t from, int32_t to, int32_t duration, int32_t elapsed);

// A command from the slot's start values (position, size, alpha, tint, rotation, source, texture).
void CopySpriteToDrawCommand(const SpriteSlot* sprite, DrawCommand* command);
// The same values as they stand at frame `now` of the slot's motion. Answers the elapsed frames
// and the motion's duration, which decide the cross-fade.
void InterpolateSpriteToDrawCommand(const SpriteSlot* sprite, DrawCommand* command, uint32_t now,
                                    uint32_t* elapsed = nullptr, uint32_t* duration = nullptr);

namespace plat {
struct GfxRect;
}
// Where an image (sizes taken absolute) or movie command lands and what of its picture it takes;
// false when a size is 0 and nothing is drawn.
bool PlaceCommand(const DrawCommand& command, bool absolute, plat::GfxRect* dest, plat::GfxRect* source);
