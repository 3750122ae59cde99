#include "engine/render/sprite_banks.h"

#include <algorithm>

int32_t SpriteBanks::AllocSprite(int32_t bank, int32_t start) {
  if (bank != 0 && bank != 1) return -1;
  if (start < 0) start = 0;
  for (int32_t i = start; i < kSlotsPerBank; ++i) {
    SpriteSlot& s = banks_[bank][i];
    if (s.in_use) continue;
    s.in_use = 1;
    reach_[bank] = std::max(reach_[bank], i + 1);
    s.text = CQVString();
    s.blend_mode = 0;
    s.kind = SPRITE_IMAGE;
    s.cover_depth = cover_depth_;
    return i;
  }
  return -1;
}

void SpriteBanks::FreeSprite(int32_t index, int32_t bank) {
  if (index < 0 || index >= kSlotsPerBank || (bank != 0 && bank != 1)) return;
  banks_[bank][index].in_use = 0;
  int32_t& reach = reach_[bank];
  while (reach > 0 && !banks_[bank][reach - 1].in_use) --reach;
}

void SpriteBanks::FreeAll() {
  for (int32_t bank = 0; bank < 2; ++bank) {
    for (int32_t i = 0; i < kSlotsPerBank; ++i) banks_[bank][i].in_use = 0;
    reach_[bank] = 0;
  }
}

void SpriteBanks::SetCover(int32_t depth, int32_t floor) {
  cover_depth_ = std::max(depth, 0);
  cover_floor_ = std::clamp(floor, 0, cover_depth_);
  for (auto& bank : banks_) {
    for (SpriteSlot& s : bank) s.cover_depth = std::min(s.cover_depth, cover_depth_);
  }
}

SpriteSlot* SpriteBanks::GetSprite(int32_t bank, int32_t index) {
  if (index < 0 || index >= kSlotsPerBank) return nullptr;
  const int32_t b = bank == 0 ? 0 : 1;
  // The caller may set the slot in use through the pointer.
  reach_[b] = std::max(reach_[b], index + 1);
  return &banks_[b][index];
}

SpriteSlot* SpriteBanks::Writable(int32_t bank, int32_t index) {
  return GetSprite(bank, index);
}

SpriteRect SpriteBanks::WholeTexture(int32_t texture) const {
  int32_t w = 0, h = 0;
  if (texture < 0 || !texture_size_ || !texture_size_(texture, &w, &h)) return SpriteRect{0, 0, 1, 1};
  return SpriteRect{0, 0, w, h};
}

int32_t SpriteBanks::SetSpriteImage(int32_t bank, int32_t index, int32_t texture, int32_t x, int32_t y,
                                    const SpriteRect* source) {
  SpriteSlot* s = Writable(bank, index);
  if (s == nullptr) return -1;
  const SpriteRect r = source != nullptr ? *source : WholeTexture(texture);
  s->in_use = 1;
  s->motion_flags = 0;
  s->bank = bank == 0 ? 0 : 1;
  s->kind = SPRITE_IMAGE;
  s->texture = texture;
  s->x = x;
  s->y = y;
  s->width = r.right - r.left;
  s->height = r.bottom - r.top;
  s->source = r;
  s->blend_mode = 0;
  s->alpha = 255;
  s->angle = 0;
  s->tint_amount = 0;
  s->pivot_x = 0;
  s->pivot_y = 0;
  return index;
}

int32_t SpriteBanks::SetSpriteText(int32_t bank, int32_t index, int32_t font, int32_t x, int32_t y, const char* text) {
  SpriteSlot* s = Writable(bank, index);
  if (s == nullptr) return -1;
  s->in_use = 1;
  s->motion_flags = 0;
  s->bank = bank == 0 ? 0 : 1;
  s->kind = SPRITE_TEXT;
  s->texture = font;
  s->x = x;
  s->y = y;
  s->text = text != nullptr ? text : "";
  s->alpha = 255;
  s->angle = 0;
  s->tint_amount = 0;
  s->tint_red = s->tint_green = s->tint_blue = 255;
  s->pivot_x = 0;
  s->pivot_y = 0;
  s->width = 27;
  s->height = 27;
  return index;
}

int32_t SpriteBanks::SetSpriteImageEx(int32_t bank, int32_t index, int32_t texture, int32_t x, int32_t y,
                                      int32_t pivot_x, int32_t pivot_y, int32_t w1, int32_t w2, int32_t h1, int32_t h2,
                                      const SpriteRect* source) {
  if (SetSpriteImage(bank, index, texture, x, y, source) < 0) return -1;
  SpriteSlot* s = Writable(bank, index);
  s->kind = SPRITE_QUAD;
  s->pivot_x = pivot_x;
  s->pivot_y = pivot_y;
  s->width = static_cast<int32_t>((static_cast<uint32_t>(w1) & 0xFFFF) | (static_cast<uint32_t>(w2) << 16));
  s->height = static_cast<int32_t>((static_cast<uint32_t>(h1) & 0xFFFF) | (static_cast<uint32_t>(h2) << 16));
  return index;
}
