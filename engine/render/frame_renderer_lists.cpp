// The draw lists: filled from the sprite slots on the main thread, executed in order on the
// render thread through the textures and surfaces of the application object.
#include <cstdlib>

#include "base/sjis_scan.h"
#include "engine/app/morvane.h"

// 0 the lower list, 1 the upper list, -1 both.
void CMorvane::ClearDrawLists(int which) {
  if (which == kLowerDrawList || which == kBothDrawLists) handoff_.draw_lists[0].clear();
  if (which == kUpperDrawList || which == kBothDrawLists) handoff_.draw_lists[1].clear();
}

// Appends a copy to list 0 or 1; false for a null command, and nothing for another list.
bool CMorvane::AddDrawCommand(const DrawCommand* command, int list) {
  if (command == nullptr) return false;
  if (list == kLowerDrawList || list == kUpperDrawList) handoff_.draw_lists[list].push_back(*command);
  return true;
}

// The slot's commands at the current frame; false when nothing was appended.
bool CMorvane::AddSpriteDrawCommand(const SpriteSlot* sprite, int list) {
  if (sprite == nullptr || !sprite->in_use) return false;
  if (sprite->texture == -1 && (sprite->kind == SPRITE_IMAGE || sprite->kind == SPRITE_SURFACE)) return false;
  if (sprite->kind == SPRITE_ANIMATION) return AddAnimationDrawCommand(sprite, list);

  DrawCommand command;
  command.active = 1;
  command.kind = sprite->kind;
  command.blend_mode = sprite->blend_mode;
  if (sprite->kind == SPRITE_TEXT || sprite->kind == SPRITE_VERTICAL_TEXT) command.text = sprite->text;

  const uint32_t flags = sprite->motion_flags;
  if (flags == 0) {
    CopySpriteToDrawCommand(sprite, &command);
    return AddDrawCommand(&command, list);
  }
  uint32_t elapsed = 0, duration = 0;
  InterpolateSpriteToDrawCommand(sprite, &command, GetFrameCount(), &elapsed, &duration);

  if ((flags & kMotionCrossFadeAlt) != 0) {
    command.slot = PackTextureSlots(sprite->texture, sprite->texture_end);
    return AddDrawCommand(&command, list);
  }
  if ((flags & kMotionCrossFade) == 0) return AddDrawCommand(&command, list);

  // Cross-fade by two commands: the end picture shows through as the start picture fades out.
  DrawCommand end = command;
  end.slot = sprite->texture_end;
  end.alpha = 256 - command.alpha;
  end.source = sprite->source_end;
  if (elapsed == 0) return AddDrawCommand(&command, list);
  if (elapsed >= duration) return AddDrawCommand(&end, list);
  AddDrawCommand(&command, list);
  return AddDrawCommand(&end, list);
}

// An opaque-state image command (no tint, no rotation) of `source` at (x, y); a null source leaves
// the command untouched. Answers the slot.
int32_t CMorvane::MakeImageDrawCommand(DrawCommand* command, int32_t slot, int32_t x, int32_t y,
                                       const SpriteRect* source, int32_t alpha) {
  if (command == nullptr || source == nullptr) return slot;
  command->active = 1;
  command->kind = DRAW_IMAGE;
  command->slot = slot;
  command->x = x;
  command->y = y;
  command->alpha = alpha;
  command->source = *source;
  command->width = source->right - source->left;
  command->height = source->bottom - source->top;
  command->tint_amount = 0;
  command->angle = 0;
  command->pivot_x = 0;
  command->pivot_y = 0;
  command->blend_mode = 0;
  return slot;
}

// Draws every active command of list 0 or 1 in order; 0, or -1 for another list.
int CMorvane::ExecuteDrawList(int list) {
  if (list != kLowerDrawList && list != kUpperDrawList) return -1;
  for (const DrawCommand& command : handoff_.draw_lists[list]) {
    if (command.active) ExecuteDrawCommand(command);
  }
  return 0;
}

void CMorvane::ExecuteDrawCommand(const DrawCommand& command) {
  switch (command.kind) {
    case DRAW_IMAGE:
      ExecuteImageCommand(command);
      break;
    case DRAW_SURFACE:
      // A slot outside 0..6 names no surface and draws nothing.
      if (CDD9Surface* surface = GetSurface(command.slot)) {
        const plat::GfxRect source{command.source.left, command.source.top, command.source.right,
                                   command.source.bottom};
        surface->BltToRenderTarget(command.x, command.y, &source);
      }
      break;
    case DRAW_QUAD:
      ExecuteQuadCommand(command);
      break;
    case DRAW_TEXT:
    case DRAW_VERTICAL_TEXT:
      ExecuteTextCommand(command);
      break;
    case DRAW_MOVIE:
      ExecuteMovieCommand(command);
      break;
    default:
      break;
  }
}

// Where an image or movie command lands: its size (absolute for images), the source rectangle,
// the pivot scaled from source to destination. False when any size is 0.
bool PlaceCommand(const DrawCommand& command, bool absolute, plat::GfxRect* dest, plat::GfxRect* source) {
  auto size = [absolute](int64_t v) { return absolute ? std::abs(v) : v; };
  const int64_t w = size(command.width);
  const int64_t h = size(command.height);
  const int64_t sw = size(static_cast<int64_t>(command.source.right) - command.source.left);
  const int64_t sh = size(static_cast<int64_t>(command.source.bottom) - command.source.top);
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return false;
  dest->left = static_cast<int32_t>(command.x - command.pivot_x * w / sw);
  dest->top = static_cast<int32_t>(command.y - command.pivot_y * h / sh);
  dest->right = static_cast<int32_t>(dest->left + w);
  dest->bottom = static_cast<int32_t>(dest->top + h);
  *source = plat::GfxRect{command.source.left, command.source.top, command.source.right, command.source.bottom};
  return true;
}

void CMorvane::ExecuteImageCommand(const DrawCommand& command) {
  const bool two_textures = command.slot >= kPackedSlotThreshold;
  // Either half outside 0..49 names no texture: the command is skipped.
  CDD9Texture* first = GetTexture(two_textures ? command.slot & 0xFFFF : command.slot);
  CDD9Texture* second =
      two_textures ? GetTexture(static_cast<int32_t>(static_cast<uint32_t>(command.slot) >> 16)) : nullptr;
  if (first == nullptr || (two_textures && second == nullptr)) return;

  plat::GfxRect dest, source;
  if (!PlaceCommand(command, true, &dest, &source)) return;

  first->SetAlpha(two_textures ? 255 : command.alpha);
  first->SetTintColor(command.tint_red, command.tint_green, command.tint_blue);
  first->SetTintAmount(command.tint_amount);
  first->SetRotation(command.angle, command.pivot_x, command.pivot_y);
  if (two_textures) {
    first->DrawMultiTexture(&dest, &source, second, command.alpha);
  } else if (command.blend_mode == 0) {
    first->Draw(&dest, &source, true);
  } else {
    first->DrawBlend(&dest, &source, true, command.blend_mode);
  }
}

void CMorvane::ExecuteQuadCommand(const DrawCommand& command) {
  CDD9Texture* texture = GetTexture(command.slot);
  if (texture == nullptr) return;
  texture->SetAlpha(command.alpha);
  texture->SetTintColor(command.tint_red, command.tint_green, command.tint_blue);
  texture->SetTintAmount(command.tint_amount);
  // Corners: top-left at (x, y), top-right in the pivot, the bottom ones packed as two 16-bit
  // halves in width and height.
  auto low = [](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) & 0xFFFFu); };
  auto high = [](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) >> 16); };
  const plat::GfxPoint corners[4] = {{command.x, command.y},
                                     {command.pivot_x, command.pivot_y},
                                     {low(command.width), high(command.width)},
                                     {low(command.height), high(command.height)}};
  const plat::GfxRect source{command.source.left, command.source.top, command.source.right, command.source.bottom};
  texture->DrawQuad(corners, &source, true, command.blend_mode);
}

void CMorvane::ExecuteTextCommand(const DrawCommand& command) {
  // A slot outside 0..5 names no font and draws nothing.
  CFontHolder* font = GetFont(command.slot);
  if (font == nullptr || command.text.IsEmpty()) return;
  const COLORREF colour = (static_cast<uint32_t>(command.tint_red) & 0xFF) |
                          (static_cast<uint32_t>(command.tint_green) & 0xFF) << 8 |
                          (static_cast<uint32_t>(command.tint_blue) & 0xFF) << 16;
  font->SetColor(colour);
  font->SetAlpha(command.alpha);
  const char* text = command.text.GetString();
  if (command.kind == DRAW_TEXT) {
    font->DrawText(text, -1, command.x, command.y);
    return;
  }
  // Vertical: one character under the other, advancing by the width; a line feed starts the next
  // column to the left, by the height.
  int32_t x = command.x, y = command.y;
  for (const char* p = text; *p != 0;) {
    if (*p == '\n') {
      y = command.y;
      x -= command.height;
      ++p;
      continue;
    }
    const int32_t length = sjis::CharLength(p);
    font->DrawText(p, length, x, y);
    y += command.width;
    p += length;
  }
}
