// Reading the resource tables: one entry per line, the first token of the line as its name.
#include "engine/data/resource_table.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/debug_trace.h"
#include "base/fpk.h"
#include "base/path_utils.h"
#include "engine/data/save_texts.h"
#include "platform/system/codepage.h"
#include "platform/system/file.h"

namespace {

// Token separators for FirstToken and nothing more; a carriage return is not one, so in a
// picture-table line a stray line feed is passed over like a space.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// The picture table's line from `start`: it ends at the next carriage return (`*end`), and the
// next line starts after it and a line feed that follows it (`*next`); with no carriage return
// left, the rest is the last line.
void SplitTableLine(std::string_view text, size_t start, size_t* end, size_t* next) {
  *end = text.find('\r', start);
  // With no carriage return left, the rest of the text is one line, however long.
  if (*end == std::string_view::npos) {
    *end = *next = text.size();
    return;
  }
  *next = *end + 1;
  // Example: in "a\r\nb" from 0, end is 1 and next is 3, so the line is "a" and "b" begins the
  // next line; a carriage return with no line feed after it gives next = end + 1.
  if (*next < text.size() && text[*next] == '\n') ++*next;
}

// Calls f(line number, line) for each line until the table is full. A final line without a line end
// counts when it holds anything. Returns false when a line was left over for want of room.
template <class F>
bool ForEachLine(std::string_view text, TableLineEnd mode, int size, const char* limit_trace, F f) {
  // The tables are read as C texts: a NUL byte ends the file.
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  size_t start = 0;
  // n is the entry index and counts every line, empty ones too, so line k always fills entry k.
  int n = 0;
  while (start < text.size()) {
    // Checked only while text remains: a file of exactly `size` lines ending in a line end reads
    // fully and is not traced.
    if (n == size) {
      DebugTrace("%s", limit_trace);
      return false;
    }
    size_t end;
    size_t next;
    if (mode == TableLineEnd::kCarriageReturn) {
      SplitTableLine(text, start, &end, &next);
    } else {
      end = text.find('\n', start);
      // Line-feed mode; for "a\r\nb", end is 2, is stepped back to 1 past the carriage return, and
      // next is 3.
      if (end == std::string_view::npos) {
        end = next = text.size();
      } else {
        next = end + 1;
        // end > start keeps an empty "\r"-less line, or a line of just "\r", from stepping back
        // before its start.
        if (end > start && text[end - 1] == '\r') --end;
      }
    }
    // Empty lines are passed on too; each caller skips them, leaving that entry as Reset left it.
    f(n, text.substr(start, end - start));
    ++n;
    // A trailing line end leaves start equal to the size, so no empty last line is added.
    start = next;
  }
  return true;
}

// The first token of a line (empty for a line of blanks).
std::string_view FirstToken(std::string_view line) {
  // Example: "  ab cd" gives b = 2, e = 4 and the token "ab".
  size_t b = 0;
  while (b < line.size() && IsBlank(line[b])) ++b;
  size_t e = b;
  while (e < line.size() && !IsBlank(line[e])) ++e;
  return line.substr(b, e - b);
}

bool ExtensionIs(const std::string& name, const char* wanted) {
  char extension[260];
  if (GetFileExtension(name.c_str(), extension, sizeof extension) == nullptr) return false;
  size_t i = 0;
  // Only the extension side is upper-cased, so `wanted` must be given upper-case, as ".OGG" and
  // ".KG" are.
  for (; extension[i] != 0 && wanted[i] != 0; ++i) {
    char a = extension[i], b = wanted[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (a != b) return false;
  }
  // Both must end together: ".OG" matches neither ".OGG" nor ".OGGX".
  return extension[i] == wanted[i];
}

// Upper-cases ASCII letters; both bytes of a double-byte character stay as they are.
std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    // A lead byte skips its trail byte, which may fall in 'a'..'z' and must stay as it is; a lead
    // byte at the very end is treated as a single byte.
    if (plat::IsDBCSLeadByte(c) && i + 1 < out.size()) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

// True when `needle` starts at a character boundary of `text`.
bool ContainsSjis(std::string_view text, std::string_view needle) {
  for (size_t i = 0; i + needle.size() <= text.size();) {
    if (text.compare(i, needle.size(), needle) == 0) return true;
    // Stepping by whole characters keeps a match from starting at a trail byte.
    i += (plat::IsDBCSLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
  }
  return false;
}

void SetEntry(ResourceEntry& e, std::string_view name, int32_t kind, int32_t extra) {
  e.name = CQVString(std::string(name).c_str());
  e.kind = kind;
  e.extra = extra;
}

bool ParseSoundTable(ResourceEntry* table, int size, const char* limit_trace, std::string_view text) {
  return ForEachLine(text, TableLineEnd::kLineFeed, size, limit_trace, [&](int n, std::string_view line) {
    if (line.empty()) return;
    std::string name(FirstToken(line));
    bool ogg = ExtensionIs(name, ".OGG");
    // Any extension other than ".OGG", including none, is taken as a wave.
    SetEntry(table[n], name, ogg ? RESOURCE_OGG : RESOURCE_WAVE, ogg ? 0 : 1);
  });
}

bool ReadMember(const char* archive, const char* member, std::string* out) {
  CQVString text;
  if (!text.LoadFromFile(member, archive)) return false;
  // The length comes from GetLength, so bytes after a NUL are kept here; ForEachLine then cuts at
  // the first one.
  out->assign(text.GetString(), static_cast<size_t>(text.GetLength()));
  return true;
}

}  // namespace

void ResourceTables::Reset() {
  for (ResourceEntry& e : characters) e = ResourceEntry();
  for (ResourceEntry& e : pictures) e = ResourceEntry();
  for (ResourceEntry& e : sounds) e = ResourceEntry();
  for (ResourceEntry& e : music) e = ResourceEntry();
  for (ResourceEntry& e : movies) e = ResourceEntry();
}

bool ResourceTables::ParseCharacters(std::string_view text) {
  return ForEachLine(text, TableLineEnd::kLineFeed, kCharacterTableSize, resource_texts::kLimitCharacter,
                     [&](int n, std::string_view line) {
                       if (line.empty()) return;
                       std::string_view name = FirstToken(line);
                       SetEntry(characters[n], name, RESOURCE_CHARACTER, 0);
                       // A later narration line replaces an earlier one, so the last wins.
                       if (ContainsSjis(name, resource_texts::kNarration)) narrator_id = n;
                     });
}

bool ResourceTables::ParsePictures(std::string_view text) {
  return ForEachLine(text, TableLineEnd::kCarriageReturn, kPictureTableSize, resource_texts::kLimitPicture,
                     [&](int n, std::string_view line) {
                       if (line.empty()) return;
                       // Upper-cased before the kind is chosen, so "a.kg" is stored as "A.KG" and
                       // marked KG.
                       std::string name = UpperAscii(FirstToken(line));
                       SetEntry(pictures[n], name, ExtensionIs(name, ".KG") ? RESOURCE_KG : RESOURCE_CG, 0);
                     });
}

bool ResourceTables::ParseSounds(std::string_view text) {
  return ParseSoundTable(sounds, kSoundTableSize, resource_texts::kLimitSound, text);
}

bool ResourceTables::ParseMusic(std::string_view text) {
  return ParseSoundTable(music, kMusicTableSize, resource_texts::kLimitMusic, text);
}

bool ResourceTables::ParseMovies(std::string_view text) {
  return ForEachLine(text, TableLineEnd::kLineFeed, kMovieTableSize, resource_texts::kLimitMovie,
                     [&](int n, std::string_view line) {
                       if (line.empty()) return;
                       SetEntry(movies[n], FirstToken(line), RESOURCE_MOVIE, 0);
                     });
}

bool ResourceTables::Load(const char* archive, bool use_ima) {
  // Emptied first so that entries from an earlier load do not survive a missing or shorter file.
  Reset();
  bool all_read = true;
  struct Step {
    const char* file;
    const char* traced_name;
    bool (ResourceTables::*parse)(std::string_view);
  };
  // The traced name is the base table even when use_ima reads "se2.tbl" or "bgm2.tbl".
  const Step steps[] = {
      {"charaid.tbl", "charaid.tbl", &ResourceTables::ParseCharacters},
      {"bmp.tbl", "bmp.tbl", &ResourceTables::ParsePictures},
      {use_ima ? "se2.tbl" : "se.tbl", "se.tbl", &ResourceTables::ParseSounds},
      {use_ima ? "bgm2.tbl" : "bgm.tbl", "bgm.tbl", &ResourceTables::ParseMusic},
      {"movie.tbl", "movie.tbl", &ResourceTables::ParseMovies},
  };
  unread_file.clear();
  // A parse's own result is not kept: a table with lines left over still counts as read, and the
  // overflow shows only in the trace.
  for (const Step& step : steps) {
    std::string text;
    if (!ReadMember(archive, step.file, &text)) {
      DebugTrace(resource_texts::kReadFailedFormat, step.traced_name);
      // Only the first failure is kept; a missing file leaves its table empty and the later tables
      // are still read.
      if (all_read) unread_file = step.file;
      all_read = false;
      continue;
    }
    (this->*step.parse)(text);
  }
  return all_read;
}

// Unlike FirstToken, a carriage return counts as a blank here, and null reads as empty.
std::string EntryMemberName(const char* text) {
  std::string name(text != nullptr ? text : "");
  const size_t begin = name.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const size_t end = name.find_first_of(" \t\r\n", begin);
  // Example: "  ab\tc" gives begin 2, end 4 and "ab".
  return name.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::string TableFileFailureReason(const char* archive, const char* file) {
  // Each check assumes the earlier ones passed: a folder first, then nothing at all, then no
  // regular file, then no archive.
  if (plat::FolderExists(archive)) return save_texts::kReasonFolder;
  if (!plat::FileExists(archive)) return resource_texts::kReasonMissing;
  if (!plat::IsRegularFile(archive)) return save_texts::kReasonNotRegular;
  CFPK reader;
  if (!reader.Create(archive)) return resource_texts::kReasonNotArchive;
  // Open tells whether the member is listed: a listed member gives the unreadable reason, an
  // unlisted one the no-table reason.
  const bool listed = reader.Open(file);
  reader.Close();
  reader.Delete();
  char text[256];
  // The file name fills the format's %s; the text is cut at 256 bytes.
  std::snprintf(text, sizeof text, listed ? resource_texts::kReasonTableUnreadable : resource_texts::kReasonNoTable,
                file);
  return text;
}
