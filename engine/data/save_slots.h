// "gamesave.sav": 100 save slots in one file. A 212-byte header (magic, record count, record size,
// the slot index naming the slot of each record) followed by the records in the order their slots
// were first saved; each record is a payload scrambled with a key of its own, then the key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/settings_block.h"

inline constexpr char kSaveFileName[] = "gamesave.sav";
inline constexpr char kSaveFileMagic[4] = {'Q', 'E', 'L', 'U'};
inline constexpr int32_t kSaveHeaderSize = 12;
inline constexpr int32_t kSaveIndexSize = 200;
inline constexpr int32_t kSaveRecordsOffset = kSaveHeaderSize + kSaveIndexSize;  // 212
inline constexpr int32_t kSavePayloadSize = 4144;
inline constexpr int32_t kSaveRecordSize = kSavePayloadSize + 4;  // 4148
inline constexpr int32_t kScriptFlagCount = 1000;
inline constexpr int32_t kSaveTitleSize = 40;

// The platform's SYSTEMTIME layout.
struct SaveTime {
  uint16_t year;
  uint16_t month;
  uint16_t day_of_week;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
};
static_assert(sizeof(SaveTime) == 16);

// The unscrambled record.
struct SaveSlotPayload {
  int32_t size;  // 4144
  SaveTime saved_at;
  int32_t game_date;  // month * 100 + day
  int32_t play_time;  // seconds
  char title[kSaveTitleSize];
  int32_t background;             // picture id, -1 none
  int32_t character_kg[3];        // KG id per character slot, -1 empty
  int32_t character_position[3];  // -1 when empty
  int32_t fill_order[3];          // character slots in the order they were filled, -1 after the last
  // A quick save's number in the order the quick saves of the file were made (1, 2, ...), so that
  // every process of the game writing in the folder goes on after the newest; -1 in other saves.
  int32_t quick_save_number;
  int32_t reserved[2];  // -1
  int32_t music;
  int32_t cut_in;
  int32_t act;
  int32_t scene;
  int32_t jump;
  int32_t position;  // index of the next command of the scene
  int32_t flags[kScriptFlagCount];
};
static_assert(sizeof(SaveSlotPayload) == kSavePayloadSize);
static_assert(offsetof(SaveSlotPayload, saved_at) == 4);
static_assert(offsetof(SaveSlotPayload, game_date) == 20);
static_assert(offsetof(SaveSlotPayload, play_time) == 24);
static_assert(offsetof(SaveSlotPayload, title) == 28);
static_assert(offsetof(SaveSlotPayload, background) == 68);
static_assert(offsetof(SaveSlotPayload, character_kg) == 72);
static_assert(offsetof(SaveSlotPayload, character_position) == 84);
static_assert(offsetof(SaveSlotPayload, fill_order) == 96);
static_assert(offsetof(SaveSlotPayload, quick_save_number) == 108);
static_assert(offsetof(SaveSlotPayload, reserved) == 112);
static_assert(offsetof(SaveSlotPayload, music) == 120);
static_assert(offsetof(SaveSlotPayload, cut_in) == 124);
static_assert(offsetof(SaveSlotPayload, act) == 128);
static_assert(offsetof(SaveSlotPayload, scene) == 132);
static_assert(offsetof(SaveSlotPayload, jump) == 136);
static_assert(offsetof(SaveSlotPayload, position) == 140);
static_assert(offsetof(SaveSlotPayload, flags) == 144);

// What the save/load screen shows of a slot.
struct SaveSlotSummary {
  bool used = false;
  SaveTime saved_at = {};
  int32_t game_date = 0;
  int32_t play_time = 0;
  char title[kSaveTitleSize] = {};
  int32_t flag50 = 0;
  // A record stands for the slot but cannot be read: the slot is not used, yet not empty either.
  bool damaged = false;
};

// The summary of a checked payload: date from flags 21 and 22, the value of flag 50.
// Month x 100 + day. The flags may hold any value (scripts set them, damaged slots bring them),
// so the sum wraps instead of overflowing.
int32_t GameDate(int32_t month, int32_t day);
SaveSlotSummary SummarizeSlot(const SaveSlotPayload& payload);

// Copies `title` into the payload, cut to 39 bytes and zero-filled.
void SetSaveTitle(SaveSlotPayload* payload, const char* title);

enum class SaveFileStatus {
  kOk,
  kMissing,     // no file
  kCannotOpen,  // the file exists but cannot be opened, or not even its header and index read
  kDamaged,     // the header or the slot index cannot be used
  kReadFailed,  // reading failed part-way: the records before the error are kept, the rest read as
                // damaged; the image is no copy of the file and must never be written back
};

// The whole file in memory, read with every check. Records are kept byte for byte (also damaged
// ones) so that rewriting the file never changes a record it was not asked to change.
class SaveSlotFile {
 public:
  using Record = std::array<uint8_t, kSaveRecordSize>;

  // A new file with no records.
  SaveSlotFile() = default;

  // Reads "gamesave.sav" of `folder`, the header and index first, then record by record;
  // `error_number` (optional) gets the system's error when the file cannot be opened or read.
  SaveFileStatus Read(const std::string& folder, int* error_number = nullptr);
  // Takes a file image: the header must be whole, carry the magic, a record size of 4148 and a count
  // of 0..100. Records cut short by the end of the file are kept as far as they go (and read as
  // damaged).
  SaveFileStatus Parse(const uint8_t* data, size_t size);

  int32_t count() const { return static_cast<int32_t>(records_.size()); }
  // The slot named by index entry `position`, or -1 when the entry names no usable slot (a number
  // above 99, or a slot an earlier entry already names).
  int32_t SlotAt(int32_t position) const;
  // The record position of `slot`, or -1.
  int32_t FindSlot(int32_t slot) const;

  // Unscrambles and checks the record at `position`; false when it is damaged or absent. The
  // payload's texts are terminated.
  bool ReadPayload(int32_t position, SaveSlotPayload* out) const;
  // Reads the slot's payload; false when the slot is absent or its record damaged.
  bool ReadSlot(int32_t slot, SaveSlotPayload* out) const;

  // The quick-save slot that comes after the newest numbered quick save of the file, and in
  // `number` the number the save made there takes. `last_index` (0..9, or -1 for none) is the
  // quick save the caller made last: it stands for the newest when the file numbers none (a file
  // from before the numbers) and wins among equal numbers.
  int32_t NextQuickSlot(int32_t last_index, int32_t* number) const;

  // Stores `payload` for `slot` (0..99) under `key`: its own record is rewritten, else a record is
  // appended (or, in a full file, one that no usable index entry names is reused). False when the
  // slot is out of range or the file has no room.
  bool PutSlot(int32_t slot, const SaveSlotPayload& payload, uint32_t key);

  // The file image.
  std::vector<uint8_t> Image() const;
  // Writes the image over "gamesave.sav" of `folder` through a temporary file; `reason`
  // (optional) tells why it failed.
  bool Write(const std::string& folder, std::string* reason = nullptr) const;

  // Fills the summaries of the slots whose records are sound; all others read as unused, those whose
  // record is damaged marked so. Returns the number of records that could not be listed (damaged,
  // or under an unusable index entry).
  int32_t Summarize(std::array<SaveSlotSummary, kSaveSlotCount>* summaries) const;

 private:
  std::array<uint16_t, kSaveSlotCount> index_ = {};
  std::vector<Record> records_;
};

// The file operations of the engine's slot functions, each with the box it leads to.
enum class SlotFileResult {
  kOk,
  kCannotOpen,  // "セーブデータ(gamesave.sav)が開けませんでした"
  kAbnormal,    // "セーブデータ(gamesave.sav)が異常です"
  kWriteFailed,  // "セーブデータ(gamesave.sav)の書き出しに失敗しました": the new file could not be written
  kNoFile,       // listing only: no file, nothing shown
};
// The box text of a result, or null.
const char* SlotFileMessage(SlotFileResult result);
// The box of a result: its text, followed by the file and `reason` when the system gave one.
std::string SlotFileBox(SlotFileResult result, const std::string& folder, const std::string& reason);

// A "gamesave.sav" that held nothing a save could be read from (no byte, or zeros alone), which a
// save renamed to `file` (a name of the same folder) before it wrote the file anew, and why.
struct SlotFileSetAside {
  std::string file;
  std::string reason;
};
// The box that tells the player of it: the file, why, and the name it is kept under.
std::string SlotFileSetAsideBox(const std::string& folder, const SlotFileSetAside& set_aside);

// In each operation below, `reason` (optional) gets why the file could not be read or written, in
// the boxes' language; it stays empty when the file was read and its content is at fault.

// Stores `payload` as `slot` in "gamesave.sav" of `folder` under a new key. An existing file that
// cannot be read whole or whose header cannot be used is never replaced (kCannotOpen, `reason`
// telling why), nor is a link that leads to nothing; the new file is written whole under a
// temporary name and renamed over the old one (kWriteFailed when that fails, `reason` telling why),
// so every other slot survives any failure. A file that holds nothing to read (no byte, or zeros
// alone) is renamed to the first free "gamesave.sav.<n>" and the save made in a new file, told in
// `set_aside` (optional); should the save fail after all, it is renamed back. The file is read and
// written in the folder's writer turn (kWriteFailed when another writer keeps it past the wait).
// A slot out of range is kAbnormal.
SlotFileResult SaveSlotToFile(const std::string& folder, int32_t slot, const SaveSlotPayload& payload,
                              std::string* reason = nullptr, SlotFileSetAside* set_aside = nullptr);

// Stores `payload` as the next quick save (SaveSlotFile::NextQuickSlot) with its number, the slot
// chosen inside the folder's writer turn from the file as it is then, so that two processes of the
// game quick-saving in one folder go on after each other's saves rather than over them. `slot` gets
// the slot (kQuickSaveFirstSlot + 0..9) and `payload` its number; failures as SaveSlotToFile's.
SlotFileResult SaveQuickSlotToFile(const std::string& folder, int32_t last_index, SaveSlotPayload* payload,
                                   int32_t* slot, std::string* reason = nullptr, SlotFileSetAside* set_aside = nullptr);

// Reads and checks the slot's record completely: kCannotOpen when there is no file that can be
// read whole, kAbnormal when the header, the index or the record cannot be used.
SlotFileResult LoadSlotFromFile(const std::string& folder, int32_t slot, SaveSlotPayload* payload,
                                std::string* reason = nullptr);

// Fills the summaries (all unused first). kNoFile when there is no file; kAbnormal when it is there
// but cannot be read, its header cannot be used or some record is damaged, the sound slots being
// listed all the same. When reading fails part-way, the slots read before the error are listed and
// every other slot the index names is marked damaged.
SlotFileResult ReadSlotSummaries(const std::string& folder, std::array<SaveSlotSummary, kSaveSlotCount>* summaries,
                                 std::string* reason = nullptr);

// Deletes "gamesave.sav" of `folder`, in the folder's writer turn; true when no file is left. False
// when another writer keeps the folder past the wait or the file cannot be deleted (a folder in its
// place), `reason` (optional) telling why.
bool DeleteSaveSlotFile(const std::string& folder, std::string* reason = nullptr);
