/*
 * Keeps reference-counted material entries keyed by kind, name and archive. Entries live in
 * entries_, with by_id_ mapping each id to its entry and by_key_ mapping a case-folded key to the
 * id. Acquire reuses or adds an entry. Release and ReleaseById count down and erase at zero
 * through Erase, which removes the entry from all three. Ids are handed out in turn from next_id_,
 * below kIdCount.
 */
#include "media/graphics/material_manager.h"

int32_t CMaterialManager::Acquire(int32_t kind, const char* name, const char* archive) {
  const int32_t found = Find(kind, name, archive);
  // A name already present gets one more reference and keeps its id.
  if (found != -1) return AddRef(found) > 0 ? found : -1;
  const int32_t id = NextFreeId();
  if (id == -1) return -1;
  MaterialEntry entry;
  entry.kind = kind;
  entry.id = id;
  // A null name or archive is stored as empty.
  entry.name = CQVString(name != nullptr ? name : "");
  entry.archive = CQVString(archive != nullptr ? archive : "");
  entry.references = 1;
  by_key_.emplace(Key(kind, entry.name, entry.archive), id);
  entries_.push_back(std::move(entry));
  by_id_.emplace(id, std::prev(entries_.end()));
  return id;
}

int32_t CMaterialManager::Release(int32_t kind, const char* name, const char* archive) {
  const int32_t found = Find(kind, name, archive);
  return found == -1 ? 0 : ReleaseById(found);
}

int32_t CMaterialManager::AddRef(int32_t id) {
  const auto it = FindById(id);
  return it == entries_.end() ? 0 : ++it->references;
}

int32_t CMaterialManager::ReleaseById(int32_t id) {
  const auto it = FindById(id);
  if (it == entries_.end()) return 0;
  // With 2 references this answers 1; with 1 the entry is erased and 0 is returned.
  if (--it->references > 0) return it->references;
  Erase(it);
  return 0;
}

std::string CMaterialManager::Key(int32_t kind, const CQVString& name, const CQVString& archive) {
  // Folded as EqualsNoCase folds, so the index agrees with the list's comparison.
  CQVString n(name), a(archive);
  n.MakeLower();
  a.MakeLower();
  // The zero bytes keep the fields apart: kind 1 with name "2x" and kind 12 with name "x" give
  // different keys.
  return std::to_string(kind) + '\0' + n.GetString() + '\0' + a.GetString();
}

void CMaterialManager::Erase(Entries::iterator it) {
  const auto key = by_key_.find(Key(it->kind, it->name, it->archive));
  // The key is removed only while it still points at this id.
  if (key != by_key_.end() && key->second == it->id) by_key_.erase(key);
  by_id_.erase(it->id);
  entries_.erase(it);
}

int32_t CMaterialManager::Find(int32_t kind, const char* name, const char* archive) const {
  // With all three given, the index answers. Otherwise a scan of the list treats kind 0 and null
  // strings as matching anything and returns the first match.
  if (kind != 0 && name != nullptr && archive != nullptr) {
    const auto it = by_key_.find(Key(kind, CQVString(name), CQVString(archive)));
    return it == by_key_.end() ? -1 : it->second;
  }
  for (const MaterialEntry& e : entries_) {
    if (kind != 0 && e.kind != kind) continue;
    if (name != nullptr && !e.name.EqualsNoCase(CQVString(name))) continue;
    if (archive != nullptr && !e.archive.EqualsNoCase(CQVString(archive))) continue;
    return e.id;
  }
  return -1;
}

CMaterialManager::Entries::iterator CMaterialManager::FindById(int32_t id) {
  const auto it = by_id_.find(id);
  return it == by_id_.end() ? entries_.end() : it->second;
}

int32_t CMaterialManager::NextFreeId() {
  for (int32_t step = 0; step < kIdCount; ++step) {
    // The search starts after the last id handed out and wraps to 0, so a freed id is not reused
    // at once while others are free.
    const int32_t id = (next_id_ + step) % kIdCount;
    if (by_id_.count(id) == 0) {
      next_id_ = (id + 1) % kIdCount;
      return id;
    }
  }
  return -1;
}

bool CMaterialManager::GetEntry(int32_t id, MaterialEntry* entry) const {
  const auto it = by_id_.find(id);
  if (it == by_id_.end()) return false;
  // With a null entry this only checks that the id exists.
  if (entry != nullptr) *entry = *it->second;
  return true;
}
