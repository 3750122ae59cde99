// A sprite set up as a picture of one of the application object's texture slots.
#include "engine/app/morvane.h"

int32_t CMorvane::SetSpriteImage(int32_t bank, int32_t index, int32_t texture, int32_t x, int32_t y,
                                 const SpriteRect* source) {
  SpriteRect whole{0, 0, 1, 1};
  if (source == nullptr) {
    if (const CDD9Texture* t = GetTexture(texture)) whole = SpriteRect{0, 0, t->GetWidth(), t->GetHeight()};
    source = &whole;
  }
  return sprite_banks_.SetSpriteImage(bank, index, texture, x, y, source);
}
