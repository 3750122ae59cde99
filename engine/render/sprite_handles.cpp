#include "engine/render/sprite_handles.h"

void SpriteHandleTable::Reset(int32_t bank) {
  for (Handle& h : handles_) h = Handle{-1, bank};
}

void SpriteHandleTable::Forget(int32_t handle, int32_t bank) {
  if (Valid(handle)) handles_[static_cast<size_t>(handle)] = Handle{-1, bank};
}

int32_t SpriteHandleTable::Alloc(int32_t handle, int32_t bank) {
  if (!Valid(handle)) return -1;
  Handle& h = handles_[static_cast<size_t>(handle)];
  if (h.index != -1 && h.bank == bank) return h.index;
  if (h.index != -1) banks_->FreeSprite(h.index, h.bank);
  h.index = banks_->AllocSprite(bank, 0);
  h.bank = bank;
  return h.index;
}

void SpriteHandleTable::Free(int32_t handle) {
  if (!Valid(handle)) return;
  Handle& h = handles_[static_cast<size_t>(handle)];
  if (h.index != -1) banks_->FreeSprite(h.index, h.bank);
  h.index = -1;
}

void SpriteHandleTable::FreeAll() {
  for (int32_t i = 0; i < Count(); ++i) Free(i);
}

SpriteSlot* SpriteHandleTable::Get(int32_t handle) {
  if (!Valid(handle)) return nullptr;
  const Handle& h = handles_[static_cast<size_t>(handle)];
  return h.index == -1 ? nullptr : banks_->GetSprite(h.bank, h.index);
}

int32_t SpriteHandleTable::Index(int32_t handle) const {
  return Valid(handle) ? handles_[static_cast<size_t>(handle)].index : -1;
}

int32_t SpriteHandleTable::Bank(int32_t handle) const {
  return Valid(handle) ? handles_[static_cast<size_t>(handle)].bank : 1;
}

void SetSpriteFade(SpriteSlot* sprite, uint32_t start, uint32_t end, int32_t from, int32_t to) {
  if (sprite == nullptr) return;
  if (end == start) {
    // The renderer holds a motion of no length at its start value.
    sprite->alpha = sprite->alpha_end = to;
    sprite->motion_flags &= ~kMotionAlpha;
    return;
  }
  sprite->motion_flags |= kMotionAlpha;
  sprite->motion_start = start;
  sprite->motion_end = end;
  sprite->alpha = from;
  sprite->alpha_end = to;
}
