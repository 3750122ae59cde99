// An animated sprite's draw command: the frame current at the sprite's age, cut from its pattern's
// picture in slots 18..21, moved by the frame's offset and sized by the sprite's scales.
#include <algorithm>
#include <utility>

#include "engine/app/morvane.h"

// The command of an animated sprite's current frame; false when it shows nothing.
bool CMorvane::AddAnimationDrawCommand(const SpriteSlot* sprite, int list) {
  if (sprite->texture < 0 || static_cast<size_t>(sprite->texture) >= ui_.animations.size()) return false;
  const Animation& animation = ui_.animations[static_cast<size_t>(sprite->texture)];
  const uint32_t now = GetFrameCount();
  const uint32_t age = now - std::min(now, sprite->motion_start);
  const AnimFrame* frame = GetAnimationFrame(animation, static_cast<uint32_t>(UnscaleFrames(static_cast<int>(age))));
  if (frame == nullptr || frame->pattern < 0 || static_cast<size_t>(frame->pattern) >= ui_.anim_patterns.size()) {
    return false;
  }
  const AnimPattern& pattern = ui_.anim_patterns[static_cast<size_t>(frame->pattern)];
  // Only the four pattern slots: a pattern without a picture, or with one past them, shows nothing.
  if (pattern.texture < 0 || pattern.texture >= kAnimTextureSlots) return false;

  DrawCommand command;
  CopySpriteToDrawCommand(sprite, &command);
  command.active = 1;
  command.kind = DRAW_IMAGE;
  command.blend_mode = 0;
  command.slot = kAnimTextureFirstSlot + pattern.texture;
  command.x = sprite->x + frame->x;
  command.y = sprite->y + frame->y;
  command.width = static_cast<int32_t>(static_cast<int64_t>(frame->width) * sprite->width / 100);
  command.height = static_cast<int32_t>(static_cast<int64_t>(frame->height) * sprite->height / 100);
  command.source = pattern.rect;
  if (command.width < 0) std::swap(command.source.left, command.source.right);
  if (command.height < 0) std::swap(command.source.top, command.source.bottom);
  return AddDrawCommand(&command, list);
}
