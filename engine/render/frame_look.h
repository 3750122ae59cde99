// What decides how a composed frame looks beside the draw lists and the message window: the
// values the render thread reads, reduced to what shows. Two frames whose looks, draw lists and
// message windows compare equal, drawn over the same pictures, are the same picture.
#pragma once

#include <cstdint>

#include "engine/app/character_slot.h"
#include "engine/render/sprite_slot.h"
#include "engine/ui/message_window.h"

// A standing character that stands still: where it stands and what it shows.
struct CharacterLook {
  uint8_t used = 0;
  char name[sizeof CharacterSlot::name] = {};
  int32_t position = 0;
  // The two script flags a position code of 100 or more names.
  int32_t flag_x = 0, flag_y = 0;
  bool operator==(const CharacterLook&) const = default;
};

struct FrameLook {
  // Changes made to the device's pictures so far (platform count).
  uint64_t picture_changes = 0;
  // The six render switches.
  bool switches[6] = {};
  // Script flag 26 (the window kind) and the window's opacity, as the snapshot took them.
  int32_t window_kind = 0;
  int32_t window_opacity = 0;
  int32_t scroll_x = 0, scroll_y = 0;
  int32_t order[3] = {};
  uint8_t viewport_active = 0;
  SpriteRect viewport;
  CharacterLook characters[3];
  // The movie screen's frame, the movie's picture alone, in place of the scene.
  bool movie_frame = false;
  bool operator==(const FrameLook&) const = default;
};

// True when a character drawn from this slot changes from frame to frame by itself: it moves,
// sways, collapses, shakes or glows.
bool CharacterChangesByItself(const CharacterSlot& slot);

// True when the message-window layer draws `a` and `b` alike: only what the layer reads counts,
// and the page-end cursor by the picture it shows rather than its animation step.
bool SameMessageWindowLook(const MessageWindow& a, const MessageWindow& b);
