// A group of sprite handles (slot index and bank, index -1 for none) that a screen, an overlay or
// the calendar allocates on demand and frees together.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/sprite_banks.h"
#include "engine/render/sprite_slot.h"

class SpriteHandleTable {
 public:
  SpriteHandleTable(SpriteBanks* banks, int32_t count) : banks_(banks), handles_(static_cast<size_t>(count)) {}

  int32_t Count() const { return static_cast<int32_t>(handles_.size()); }
  // Every handle empty in `bank`, without freeing what they held.
  void Reset(int32_t bank = 1);
  // One handle empty in `bank`, without freeing what it held.
  void Forget(int32_t handle, int32_t bank);
  // The handle's slot when it already lies in `bank`; otherwise the old slot is freed and the first
  // free slot of `bank` taken. The index, or -1 (bank full, or no such handle).
  int32_t Alloc(int32_t handle, int32_t bank);
  void Free(int32_t handle);
  void FreeAll();
  // The handle's slot, or null when it holds none.
  SpriteSlot* Get(int32_t handle);
  int32_t Index(int32_t handle) const;
  int32_t Bank(int32_t handle) const;

 private:
  struct Handle {
    int32_t index = -1;
    int32_t bank = 1;
  };
  bool Valid(int32_t handle) const { return handle >= 0 && handle < Count(); }

  SpriteBanks* banks_;
  std::vector<Handle> handles_;
};

// The sprite's alpha moves from `from` to `to` between frames `start` and `end` (the renderer
// interpolates it; start == end sets `to` at once). Its other values and motion flags stay, and
// share the motion's frames.
void SetSpriteFade(SpriteSlot* sprite, uint32_t start, uint32_t end, int32_t from, int32_t to);
