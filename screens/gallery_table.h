// The gallery table: which pictures the CG gallery shows, grouped in categories of pages of
// eight places, read once at start-up from "CG.DEF".
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/data/persistent_cells.h"

inline constexpr int32_t kCGCategories = 7;
inline constexpr int32_t kCGPages = 9;
inline constexpr int32_t kCGPlaces = 8;

struct CGTableEntry {
  int32_t index = -1;  // first picture id; -1 empty
  int32_t count = 0;   // consecutive picture ids from `index`
  bool IsEmpty() const { return index < 0 || count <= 0; }
};

struct GalleryTable {
  int32_t pages[kCGCategories];
  CGTableEntry cells[kCGCategories][kCGPages][kCGPlaces];
  GalleryTable() { Clear(); }
  void Clear();
};

// The run's table, filled by CMorvane::MakeCGTable.
GalleryTable& GetGalleryTable();

// Fills `table` from the text of "CG.DEF". `find` gives the picture id of an upper-case name or
// -1; `error` receives each message for the error box. Entries past the seventh category and
// counts reaching beyond the picture table are refused, never stored.
void ParseGalleryTable(std::string_view text, const std::function<int32_t(const std::string&)>& find,
                       const std::function<void(const char*)>& error, GalleryTable* table);

// Pictures of the cell seen so far (their seen marks at 1).
int32_t CountSeenPictures(PersistentCells& cells, const CGTableEntry& entry);

struct GalleryCompletion {
  int32_t total = 0, seen = 0, percent = 0;
};
GalleryCompletion ComputeGalleryCompletion(PersistentCells& cells, const GalleryTable& table);
