// Reading "CG.DEF" into the gallery table, and the gallery's completion figures.
#include "screens/gallery_table.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <map>
#include <string>

#include "engine/app/morvane.h"
#include "screens/gallery_texts.h"

namespace {

// The table is read as this name from the archive below; if LoadFromFile fails, MakeCGTable
// returns with the table already cleared.
constexpr char kTableFile[] = "CG.DEF";
constexpr char kTableArchive[] = "data.fpk";

// Strips spaces, tabs, CR and LF from both ends; an all-blank view comes back empty.
std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A decimal integer with an optional sign; false for anything else, or for a value beyond int32.
bool ParseCount(std::string_view s, int32_t* out) {
  s = Trim(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  // The value is built in 64 bits and checked against INT32_MAX after every digit, so it cannot
  // overflow first; "+12" gives 12, while "-2147483648" is refused because its magnitude passes
  // INT32_MAX.
  int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return false;
  }
  *out = static_cast<int32_t>(negative ? -value : value);
  return true;
}

// The line is cut to 400 characters so that the format text and the line fit the 512-byte buffer;
// snprintf truncates anything longer, and `format` must carry exactly one %s.
void Report(const std::function<void(const char*)>& error, const char* format, std::string_view line) {
  char text[512];
  const std::string shown(line.substr(0, 400));
  std::snprintf(text, sizeof text, format, shown.c_str());
  error(text);
}

}  // namespace

void GalleryTable::Clear() {
  // Each category starts with one page, so a category that no '*' line closes keeps a single page.
  for (int32_t& p : pages) p = 1;
  for (auto& category : cells) {
    for (auto& page : category) {
      for (CGTableEntry& cell : page) cell = CGTableEntry{};
    }
  }
}

GalleryTable& GetGalleryTable() {
  static GalleryTable table;
  return table;
}

void ParseGalleryTable(std::string_view text, const std::function<int32_t(const std::string&)>& find,
                       const std::function<void(const char*)>& error, GalleryTable* table) {
  table->Clear();
  // g is the category, p the page, s the place on that page, and e the entry lines counted in the
  // current category.
  int32_t g = 0, p = 0, s = 0, e = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    line = Trim(line);
    if (line.empty() || line.front() == '/' || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '*') {
      // A '*' line closes a category, whose page count is its entries rounded up to pages of
      // eight: 11 entries give (11 + 7) / 8 = 2, and 0 entries give 0 pages.
      if (g < kCGCategories) table->pages[g] = (e + kCGPlaces - 1) / kCGPlaces;
      ++g;
      p = s = e = 0;
      continue;
    }
    // Once nine pages are full, the next entry line ends the whole reading, later categories
    // included.
    if (p >= kCGPages) return;
    // The table holds seven categories: an entry of an eighth is refused and ends the reading.
    if (g >= kCGCategories) {
      error(gallery_texts::kTooManyCategories);
      return;
    }
    // The name is what comes before the first comma and the count is what lies between the first
    // and second commas; text after a second comma is ignored.
    const size_t comma = line.find(',');
    const std::string_view name = Trim(line.substr(0, comma));
    std::string_view count_field;
    if (comma != std::string_view::npos) {
      count_field = line.substr(comma + 1);
      count_field = Trim(count_field.substr(0, count_field.find(',')));
    }
    if (name.empty() || count_field.empty()) {
      Report(error, gallery_texts::kEntryError, line);
    } else {
      std::string upper(name);
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const int32_t id = find(upper);
      int32_t count = 0;
      // A count that is no number, negative, or reaches past the last picture id would lead the
      // gallery outside the seen marks: the line is refused like one without a count.
      const bool number = ParseCount(count_field, &count);
      // Writing the bound as kSeenCount - id keeps id + count from overflowing; a name that `find`
      // does not know (-1) with a valid count is neither reported nor stored.
      if (!number || count < 0 || (id >= 0 && count > PersistentCells::kSeenCount - id)) {
        Report(error, gallery_texts::kEntryError, line);
      } else if (id >= 0 && id < PersistentCells::kSeenCount && count != 0) {
        table->cells[g][p][s] = CGTableEntry{id, count};
      }
    }
    // Every entry line takes a place, refused or unknown ones too, so the places keep the order
    // they have in the file.
    ++e;
    if (++s == kCGPlaces) {
      s = 0;
      if (++p == kCGPages) error(gallery_texts::kTooManyPages);
    }
  }
}

int32_t CountSeenPictures(PersistentCells& cells, const CGTableEntry& entry) {
  if (entry.IsEmpty()) return 0;
  int32_t seen = 0;
  for (int32_t i = 0; i < entry.count; ++i) {
    if (cells.Get(PersistentCells::kSeenBase + entry.index + i) == 1) ++seen;
  }
  return seen;
}

GalleryCompletion ComputeGalleryCompletion(PersistentCells& cells, const GalleryTable& table) {
  GalleryCompletion c;
  for (const auto& category : table.cells) {
    for (const auto& page : category) {
      for (const CGTableEntry& cell : page) {
        if (cell.IsEmpty()) continue;
        c.total += cell.count;
        c.seen += CountSeenPictures(cells, cell);
      }
    }
  }
  // The 64-bit product keeps seen * 100 from overflowing, and the division rounds down: 7 of 9
  // gives 77; with no pictures the percent stays 0.
  if (c.total > 0) c.percent = std::clamp(static_cast<int32_t>(int64_t{c.seen} * 100 / c.total), 0, 100);
  return c;
}

// Reads "CG.DEF" into the gallery table; a missing file leaves it empty.
void CMorvane::MakeCGTable() {
  GalleryTable& table = GetGalleryTable();
  // Cleared before the file is read, so a missing file cannot leave cells from an earlier table.
  table.Clear();
  std::map<std::string, int32_t> names;
  for (int32_t id = 0; id < kPictureTableSize; ++id) {
    const ResourceEntry& entry = scenario_.resource_tables.pictures[id];
    // Only CG and KG pictures can be named in the table; any other kind gets -1 from the lookup.
    if (entry.kind != RESOURCE_CG && entry.kind != RESOURCE_KG) continue;
    std::string name(entry.name.GetString());
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    names[name] = id;  // a name listed twice keeps the higher id
  }
  CQVString text;
  if (!text.LoadFromFile(kTableFile, kTableArchive)) return;
  ParseGalleryTable(
      std::string_view(text.GetString(), static_cast<size_t>(text.GetLength())),
      [&](const std::string& name) {
        const auto it = names.find(name);
        return it == names.end() ? -1 : it->second;
      },
      [this](const char* message) { ErrorBox(message); }, &table);
}
