// CMaterialManager: a reference-counted registry of named resources (materials), each a file from
// an archive with a kind and a small numeric id, kept while someone holds a reference to it.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "base/qv_string.h"

struct MaterialEntry {
  // A search with kind 0 matches every kind.
  int32_t kind = 0;
  // 0..65535.
  int32_t id = 0;
  CQVString name;
  CQVString archive;
  int32_t references = 0;
};

class CMaterialManager {
 public:
  using Entries = std::list<MaterialEntry>;
  static constexpr int32_t kIdCount = 65536;

  CMaterialManager() = default;
  virtual ~CMaterialManager() = default;

  // The id of the matching entry, which gains a reference, or of a new one; -1 when every id is taken.
  int32_t Acquire(int32_t kind, const char* name, const char* archive);
  // The matching entry loses a reference; its remaining count, 0 when none matched or it went.
  int32_t Release(int32_t kind, const char* name, const char* archive);
  // The new count; 0 when no entry has the id.
  int32_t AddRef(int32_t id);
  int32_t ReleaseById(int32_t id);
  // The first entry in order whose kind (0: any), name and archive (null: any) match, names
  // without regard to ASCII case; -1 when none.
  int32_t Find(int32_t kind, const char* name, const char* archive) const;
  Entries::iterator FindById(int32_t id);
  Entries::iterator End() { return entries_.end(); }
  // From the counter on, the first id no entry uses; the counter moves past it and wraps from
  // 65535 to 0, so a freed id comes back only after a full turn. -1 when none is free.
  int32_t NextFreeId();
  bool GetEntry(int32_t id, MaterialEntry* entry) const;

 private:
  // Kind, name and archive of a fully named material, names folded to one case.
  static std::string Key(int32_t kind, const CQVString& name, const CQVString& archive);
  void Erase(Entries::iterator it);

  Entries entries_;
  // Lookups of a fully named material and of an id without walking the list.
  std::unordered_map<std::string, int32_t> by_key_;
  std::unordered_map<int32_t, Entries::iterator> by_id_;
  int32_t next_id_ = 0;
};
