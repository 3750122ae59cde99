// The application object's animated sprites: loading a definition file and its pictures, and
// making a sprite slot show an animation.
#include <cstdio>

#include "engine/app/morvane.h"
#include "engine/data/animation_texts.h"
#include "engine/data/picture_texts.h"

namespace {

constexpr char kAnimationArchive[] = "data.fpk";

}  // namespace

// Animated sprites: a definition file of "data.fpk" into the tables, its pictures into texture
// slots 18..21 from "chip.fpk", and a sprite slot made kind 6, which the render snapshot draws
// frame by frame (engine/render/animation_draw.cpp).
bool CMorvane::LoadAnimation(const char* file) {
  ui_.animation_reader.SetAnimationTables(&ui_.anim_textures, &ui_.anim_patterns, &ui_.animations);
  return ui_.animation_reader.LoadAnimationFile(file, kAnimationArchive);
}

bool CMorvane::LoadAnimationTextures() {
  ReleasePatternTextures();
  bool all = true;
  for (size_t i = 0; i < ui_.anim_textures.size(); ++i) {
    const AnimTexture& t = ui_.anim_textures[i];
    // The slot after the four belongs to the screen effects: a fifth picture is refused.
    if (i >= static_cast<size_t>(kAnimTextureSlots)) {
      char text[400];
      std::snprintf(text, sizeof text, animation_texts::kTooManyPictures, t.name);
      ErrorBox(text);
      all = false;
      continue;
    }
    if (!LoadTexture(t.name, kAnimTextureFirstSlot + static_cast<int32_t>(i), picture_texts::kPartsArchive)) {
      all = false;
    }
  }
  return all;
}

void CMorvane::ReleasePatternTextures() {
  WaitRenderIdle();
  for (int32_t i = 0; i < kAnimTextureSlots; ++i) graphics_.textures[kAnimTextureFirstSlot + i].Release();
}

void CMorvane::SetAnimatedSprite(int32_t bank, int32_t index, int32_t animation, int32_t x, int32_t y) {
  if (index == -1) return;
  const SpriteRect unit{0, 0, 1, 1};
  if (scene_.sprite_banks.SetSpriteImage(bank, index, animation, x, y, &unit) < 0) return;
  SpriteSlot* s = scene_.sprite_banks.GetSprite(bank, index);
  s->kind = SPRITE_ANIMATION;
  // Per-cent scales of the frames' own sizes.
  s->width = 100;
  s->height = 100;
  // The animation runs from now.
  s->motion_start = GetFrameCount();
}
