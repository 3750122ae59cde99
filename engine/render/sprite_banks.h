// The two banks of sprite slots: bank 0 is drawn under the standing characters, bank 1 above the
// message window. Slots 0..399 are handed out by AllocSprite; each bank has one more record (400)
// the allocator never gives out, bank 1's being the screen effects' flash sprite.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "engine/render/sprite_slot.h"

class SpriteBanks {
 public:
  static constexpr int32_t kSlotsPerBank = 400;
  static constexpr int32_t kFlashSlot = 400;
  // Size of a texture slot's picture; false when the slot holds none.
  using TextureSize = std::function<bool(int32_t texture, int32_t* width, int32_t* height)>;

  void SetTextureSize(TextureSize query) { texture_size_ = std::move(query); }

  int32_t AllocSprite(int32_t bank, int32_t start);
  void FreeSprite(int32_t index, int32_t bank);
  // Null for index -1 or any index outside the bank (400, the flash record, included).
  SpriteSlot* GetSprite(int32_t bank, int32_t index);
  // Every slot of the bank out of use, its fields kept.
  void FreeAll();
  // One past the highest slot of the bank that can be in use: slots from here on are not. Every
  // slot handed out writable (allocated, set up or returned by GetSprite) counts until it is freed,
  // so the snapshot's scan of a page using few sprites stops early.
  int32_t Reach(int32_t bank) const { return reach_[bank == 0 ? 0 : 1]; }
  // A slot below Reach() for reading, without widening the reach.
  const SpriteSlot& Slot(int32_t bank, int32_t index) const { return banks_[bank == 0 ? 0 : 1][index]; }
  SpriteSlot& GetFlashSprite() { return banks_[1][kFlashSlot]; }
  // The record past the allocatable slots of a bank (400): bank 1's is the flash sprite.
  SpriteSlot& GetReservedSprite(int32_t bank) { return banks_[bank == 0 ? 0 : 1][kFlashSlot]; }

  // Screens opened over a page take their slots among the page's, so slot order alone would let a
  // page sprite with a higher index (the calendar rebuilt after a screen took low slots) be drawn
  // over them. Each slot keeps the number of screens open when it was taken; a bank is drawn depth
  // by depth, and the slots below `floor` (under a screen that covers the whole picture) not at all.
  // Slots left by screens that have closed sink to `depth`.
  void SetCover(int32_t depth, int32_t floor);
  // Calls draw(slot) for each slot of the bank that is drawn, in drawing order.
  template <class Draw>
  void ForEachDrawn(int32_t bank, Draw&& draw) const {
    const int32_t b = bank == 0 ? 0 : 1;
    for (int32_t depth = cover_floor_; depth <= cover_depth_; ++depth) {
      for (int32_t i = 0; i < reach_[b]; ++i) {
        const SpriteSlot& s = banks_[b][i];
        if (s.in_use && std::min(s.cover_depth, cover_depth_) == depth) draw(s);
      }
    }
  }

  // The set-up operations write only slots 0..399; anything else (a -1 from a failed allocation)
  // is refused with -1 and writes nothing.
  int32_t SetSpriteImage(int32_t bank, int32_t index, int32_t texture, int32_t x, int32_t y, const SpriteRect* source);
  int32_t SetSpriteText(int32_t bank, int32_t index, int32_t font, int32_t x, int32_t y, const char* text);
  int32_t SetSpriteImageEx(int32_t bank, int32_t index, int32_t texture, int32_t x, int32_t y, int32_t pivot_x,
                           int32_t pivot_y, int32_t w1, int32_t w2, int32_t h1, int32_t h2, const SpriteRect* source);

 private:
  SpriteSlot* Writable(int32_t bank, int32_t index);
  SpriteRect WholeTexture(int32_t texture) const;

  SpriteSlot banks_[2][kSlotsPerBank + 1];
  int32_t reach_[2] = {0, 0};
  int32_t cover_depth_ = 0;
  int32_t cover_floor_ = 0;
  TextureSize texture_size_;
};
