// The five resource tables that turn the ids of scripts and screens into member names: characters,
// pictures, sound effects, music and movies, read once at start-up from text members of "data.fpk".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/qv_string.h"

enum ResourceKind : int32_t {
  RESOURCE_EMPTY = 0,
  RESOURCE_CG = 1,
  RESOURCE_KG = 2,
  RESOURCE_WAVE = 3,
  RESOURCE_OGG = 4,
  RESOURCE_MOVIE = 5,
  RESOURCE_CHARACTER = 6,
};

struct ResourceEntry {
  CQVString name;  // member name; empty for an undefined id
  int32_t kind = RESOURCE_EMPTY;
  int32_t extra = 0;  // sound and music: 0 Ogg Vorbis, 1 any other file
};

inline constexpr int kCharacterTableSize = 200;
inline constexpr int kPictureTableSize = 8000;
inline constexpr int kSoundTableSize = 400;
inline constexpr int kMusicTableSize = 30;
inline constexpr int kMovieTableSize = 10;

namespace resource_texts {

// "テーブルファイルの読み込みが失敗 %s\n"
inline constexpr char kReadFailedFormat[] =
    "\x83"
    "e\x81[\x83u\x83\x8B\x83t\x83@\x83"
    "C\x83\x8B\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xAA\x8E\xB8\x94s %s\n";
// "ファイルテーブルの数が制限を越えています (charaid.tbl)\n"
inline constexpr char kLimitCharacter[] =
    "\x83t\x83@\x83"
    "C\x83\x8B\x83"
    "e\x81[\x83u\x83\x8B\x82\xCC\x90\x94\x82\xAA\x90\xA7\x8C\xC0\x82\xF0\x89z\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7 "
    "(charaid.tbl)\n";
// "ファイルテーブルの数が制限を越えています（bmp.tbl）\n"
inline constexpr char kLimitPicture[] =
    "\x83t\x83@\x83"
    "C\x83\x8B\x83"
    "e\x81["
    "\x83u\x83\x8B\x82\xCC\x90\x94\x82\xAA\x90\xA7\x8C\xC0\x82\xF0\x89z\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81ibmp"
    ".tbl\x81j\n";
// "ファイルテーブルの数が制限を越えています (se.tbl)\n"
inline constexpr char kLimitSound[] =
    "\x83t\x83@\x83"
    "C\x83\x8B\x83"
    "e\x81[\x83u\x83\x8B\x82\xCC\x90\x94\x82\xAA\x90\xA7\x8C\xC0\x82\xF0\x89z\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7 "
    "(se.tbl)\n";
// "ファイルテーブルの数が制限を越えています (bgm.tbl)\n"
inline constexpr char kLimitMusic[] =
    "\x83t\x83@\x83"
    "C\x83\x8B\x83"
    "e\x81[\x83u\x83\x8B\x82\xCC\x90\x94\x82\xAA\x90\xA7\x8C\xC0\x82\xF0\x89z\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7 "
    "(bgm.tbl)\n";
// "ファイルテーブルの数が制限を越えています (movie.tbl)\n"
inline constexpr char kLimitMovie[] =
    "\x83t\x83@\x83"
    "C\x83\x8B\x83"
    "e\x81[\x83u\x83\x8B\x82\xCC\x90\x94\x82\xAA\x90\xA7\x8C\xC0\x82\xF0\x89z\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7 "
    "(movie.tbl)\n";
// "ナレーション"
inline constexpr char kNarration[] = "\x83i\x83\x8C\x81[\x83V\x83\x87\x83\x93";
// "ファイルテーブルが読み込めませんでした"
inline constexpr char kFileTablesFailed[] =
    "\x83t\x83@\x83"
    "C\x83\x8B\x83"
    "e\x81[\x83u\x83\x8B\x82\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD";

// The archive holding the table files.
inline constexpr char kTableArchive[] = "data.fpk";
// The box's reasons when a table cannot be read from "data.fpk" (file and reason lines of the
// failure box):
// "ありません"
inline constexpr char kReasonMissing[] = "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// "アーカイブとして読めません(壊れているか、途中で切れています)"
inline constexpr char kReasonNotArchive[] =
    "\x83"
    "A\x81[\x83J\x83"
    "C\x83u\x82\xC6\x82\xB5\x82\xC4\x93\xC7\x82\xDF\x82\xDC\x82\xB9\x82\xF1(\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xE9"
    "\x82\xA9\x81"
    "A\x93r\x92\x86\x82\xC5\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7)";
// "%s がありません": the table file
inline constexpr char kReasonNoTable[] = "%s \x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// "%s が読めません(壊れているか、大きすぎます)": the table file
inline constexpr char kReasonTableUnreadable[] =
    "%s \x82\xAA\x93\xC7\x82\xDF\x82\xDC\x82\xB9\x82\xF1(\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xA9\x81"
    "A\x91\xE5\x82\xAB\x82\xB7\x82\xAC\x82\xDC\x82\xB7)";

}  // namespace resource_texts

// How a table file's lines end: the picture table ends lines at CR (a following LF belongs to the
// line end), the others at LF (a CR right before it is dropped).
enum class TableLineEnd { kCarriageReturn, kLineFeed };

// The five tables and the narrator id, as the application object holds them.
struct ResourceTables {
  ResourceEntry characters[kCharacterTableSize];
  ResourceEntry pictures[kPictureTableSize];
  ResourceEntry sounds[kSoundTableSize];
  ResourceEntry music[kMusicTableSize];
  ResourceEntry movies[kMovieTableSize];
  // The last character line whose name holds "ナレーション"; kept across loads when none does.
  int32_t narrator_id = 0;

  // Empties every entry (the narrator id stays).
  void Reset();
  // Reads all five tables from the archive; false when any file could not be read (the others are
  // still read). With use_ima the sound and music tables come from "se2.tbl" and "bgm2.tbl".
  bool Load(const char* archive, bool use_ima);
  // The first table file the last Load could not read; empty when it read them all.
  std::string unread_file;

  // Fill one table from a file's bytes; each returns false only when the file has more lines than
  // the table has entries (the extra lines are ignored and traced).
  bool ParseCharacters(std::string_view text);
  bool ParsePictures(std::string_view text);
  bool ParseSounds(std::string_view text);
  bool ParseMusic(std::string_view text);
  bool ParseMovies(std::string_view text);
};

// The member name of an entry: its first field (the table may carry more after a blank); empty
// for a blank entry.
std::string EntryMemberName(const char* text);

// Why member `file` of `archive` cannot be read, as a box tells it (Shift-JIS): the archive
// missing, no regular file, no archive, or the member missing or unreadable.
std::string TableFileFailureReason(const char* archive, const char* file);
