// A sprite set up as a picture of one of the application object's texture slots.
#include "engine/app/morvane.h"

namespace {

// The whole texture, or 1 x 1 for none.
SpriteRect WholeTexture(const CDD9Texture* t) {
  return t != nullptr ? SpriteRect{0, 0, t->GetWidth(), t->GetHeight()} : SpriteRect{0, 0, 1, 1};
}

}  // namespace

// Sprite slot (bank, index) as the picture of texture slot `texture` (source null: all of it; 1 x 1
// for a negative texture). An index that no allocation gave (-1) writes nothing and answers -1.
int32_t CMorvane::SetSpriteImage(int32_t bank, int32_t index, int32_t texture, int32_t x, int32_t y,
                                 const SpriteRect* source) {
  const SpriteRect whole = WholeTexture(GetTexture(texture));
  return scene_.sprite_banks.SetSpriteImage(bank, index, texture, x, y, source != nullptr ? source : &whole);
}

// The same as a quad (kind 3) with pivots and two widths and two heights packed as 16-bit halves.
int32_t CMorvane::SetSpriteImageEx(int32_t bank, int32_t index, int32_t texture, int32_t x, int32_t y, int32_t pivot_x,
                                   int32_t pivot_y, int32_t w1, int32_t w2, int32_t h1, int32_t h2,
                                   const SpriteRect* source) {
  const SpriteRect whole = WholeTexture(GetTexture(texture));
  return scene_.sprite_banks.SetSpriteImageEx(bank, index, texture, x, y, pivot_x, pivot_y, w1, w2, h1, h2,
                                              source != nullptr ? source : &whole);
}

int32_t CMorvane::SetSpriteText(int32_t bank, int32_t index, int32_t font, int32_t x, int32_t y, const char* text) {
  return scene_.sprite_banks.SetSpriteText(bank, index, font, x, y, text);
}
