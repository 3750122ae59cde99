/*
 * Hands out KG textures by name from 20 slots kept in parallel arrays of in-use flag, name and
 * last-use stamp. Get returns a loaded slot, or loads the name into a free slot or the least
 * recently used one. It answers with the fallback texture when no device is set or loading fails
 * for good. Device loss releases the textures but keeps the slot bookkeeping, so OnResetDevice can
 * restore the same pictures. ReleaseAll and Reset both empty the slots and the failed-name list.
 */
#include "media/graphics/kg_manager.h"

#include <algorithm>
#include <cstdio>

#include "base/debug_trace.h"
#include "media/graphics/d3d9.h"
#include "media/graphics/kg_texts.h"

KGManager::KGManager() = default;

KGManager::KGManager(ErrorReporter report_error) : report_error_(std::move(report_error)) {}

KGManager::~KGManager() {
  for (CDD9Texture& t : textures_) t.Release();
  fallback_.Release();
}

void KGManager::SetDevice(CD3D9* device) {
  device_ = device;
  // The fallback is made once the first device arrives; OnResetDevice and Reset remake it later.
  if (device_ != nullptr && !fallback_.IsCreated()) CreateFallback();
}

bool KGManager::IsFailedName(const CQVString& name) const {
  return std::find(failed_names_.begin(), failed_names_.end(), name) != failed_names_.end();
}

bool KGManager::CreateFallback() {
  fallback_.Release();
  if (device_ == nullptr) return false;
  if (!fallback_.Create(device_, 1, 1, true, false, plat::kFmtUnknown)) return false;
  // Fresh texture memory holds whatever the card had; clear it to transparent black.
  const uint32_t clear = 0;
  PictureRegion region;
  region.width = region.height = 1;
  region.pixels = &clear;
  region.region_width = region.region_height = 1;
  bool ok = true;
  // Every tile is loaded even after one fails, because ok is evaluated after the load; the result
  // is false if any tile failed.
  for (const TextureTile& t : fallback_.GetTiles()) ok = _TextureLoad(device_, t.colour, t.alpha, region) && ok;
  return ok;
}

CDD9Texture* KGManager::Get(const CQVString& name) {
  // An empty name, or one that failed before, gets the fallback without another load until Reset
  // or ReleaseAll clears the list.
  if (name.IsEmpty() || IsFailedName(name)) return &fallback_;
  int32_t slot = FindSlot(name);
  if (slot < 0) {
    // Without a device nothing can load; that says nothing about the file, so the name is not
    // marked failed and is tried again once graphics are up.
    if (device_ == nullptr) return &fallback_;
    slot = FindFreeSlot();
    if (slot < 0) {
      slot = FindLeastRecentlyUsed();
      if (slot < 0) return &fallback_;
      FreeSlot(slot);
    }
    // A stale result from an earlier operation must not pass for this load's.
    device_->SetLastResult(plat::kGfxOk);
    // Each out-of-video-memory failure frees the least recently used slot and tries again there.
    // The loop ends with a loaded slot, or with the name recorded as failed once no slot can be
    // freed or the failure had another cause.
    while (!LoadSlot(slot, name)) {
      // Only a full card is helped by making room; a missing or broken file would otherwise
      // throw away every loaded character for nothing.
      const bool out_of_memory = device_->GetLastResult() == plat::kGfxErrOutOfVideoMemory;
      const int32_t victim = out_of_memory ? FindLeastRecentlyUsed() : -1;
      if (victim < 0) {
        failed_names_.push_back(name);
        char text[256];
        std::snprintf(text, sizeof(text), kg_texts::kCannotOpen, name.GetString());
        DebugTrace("%s (%s)\n", text, archive_name_.GetString());
        if (report_error_) report_error_(text);
        return &fallback_;
      }
      FreeSlot(victim);
      slot = victim;
    }
  }
  // Stamp, then advance: with the clock at 7 this slot is stamped 7 and the clock becomes 8, so a
  // slot stamped 3 is evicted before it.
  last_use_[slot] = use_clock_;
  ++use_clock_;
  return &textures_[slot];
}

int32_t KGManager::FindSlot(const CQVString& name) const {
  for (int32_t i = 0; i < kSlotCount; ++i)
    if (in_use_[i] && names_[i] == name) return i;
  return -1;
}

int32_t KGManager::FindFreeSlot() const {
  for (int32_t i = 0; i < kSlotCount; ++i)
    if (!in_use_[i]) return i;
  return -1;
}

int32_t KGManager::FindLeastRecentlyUsed() const {
  int32_t best = -1;
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (!in_use_[i] || last_use_[i] >= use_clock_) continue;
    // Only a strictly older stamp replaces the best, so ties go to the lowest slot.
    if (best < 0 || last_use_[i] < last_use_[best]) best = i;
  }
  return best;
}

bool KGManager::LoadSlot(int32_t slot, const CQVString& name) {
  // An occupied slot is refused, so callers must free it first.
  if (!ValidSlot(slot) || device_ == nullptr || in_use_[slot]) return false;
  // An empty archive name loads a loose file.
  const char* archive = archive_name_.IsEmpty() ? nullptr : archive_name_.GetString();
  if (!textures_[slot].LoadKG(device_, name.GetString(), archive, false)) return false;
  names_[slot] = name;
  in_use_[slot] = true;
  return true;
}

void KGManager::FreeSlot(int32_t slot) {
  if (!ValidSlot(slot) || !in_use_[slot]) return;
  textures_[slot].Release();
  names_[slot] = CQVString();
  last_use_[slot] = 0;
  in_use_[slot] = false;
}

void KGManager::FreeAll() {
  for (int32_t i = 0; i < kSlotCount; ++i) FreeSlot(i);
}

// The in_use_ and names_ arrays are kept, so OnResetDevice knows which slots to restore.
void KGManager::OnLostDevice() {
  for (CDD9Texture& t : textures_) t.Release();
  fallback_.Release();
}

bool KGManager::OnResetDevice(CD3D9* device) {
  device_ = device;
  if (device_ == nullptr) return false;
  bool all = true;
  for (int32_t i = 0; i < kSlotCount; ++i)
    if (in_use_[i] && !textures_[i].Restore(device_)) all = false;
  CreateFallback();
  return all;
}

// Unlike Reset, this also forgets the device and archive name and leaves no fallback until
// SetDevice is called again.
void KGManager::ReleaseAll() {
  FreeAll();
  fallback_.Release();
  device_ = nullptr;
  archive_name_ = CQVString();
  failed_names_.clear();
}

bool KGManager::Reset() {
  FreeAll();
  CreateFallback();
  failed_names_.clear();
  return true;
}
