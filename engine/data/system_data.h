// "system.dat": the settings block and the persistent cells (seen and read marks, game-wide values,
// script flags 0..19), scrambled with a per-file key, with ten rotating backups "system.da0".."9"
// (0 newest) and "system.da_", the last file that loaded cleanly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/masked_int.h"
#include "engine/data/settings_block.h"

inline constexpr int32_t kPersistentCellCount = 13270;
// Cell ranges and how wide each is stored.
inline constexpr int32_t kCellPictureSeen = 0;      // 8000 cells, one byte each
inline constexpr int32_t kCellEndingMarks = 8000;   // 200 cells, one byte each
inline constexpr int32_t kCellUnstored = 8200;      // 10 cells, not stored
inline constexpr int32_t kCellReadMarks = 8210;     // 5000 cells, 16 bits each
inline constexpr int32_t kCellGameValues = 13210;   // 40 cells, 32 bits each
inline constexpr int32_t kCellGlobalFlags = 13250;  // script flags 0..19, 32 bits each
inline constexpr int32_t kGlobalFlagCount = 20;

// The game-wide values, masked in memory, as the application object holds them.
using PersistentCellSpan = std::span<CMaskedInt, kPersistentCellCount>;
// A holder of its own, for tools and tests.
using PersistentCellArray = std::array<CMaskedInt, kPersistentCellCount>;

// Offsets inside the flag block, which follows the settings block.
namespace system_flag_block {
inline constexpr int32_t kSize = 18456;
inline constexpr int32_t kPictureSeen = 4;
inline constexpr int32_t kEndingMarks = 8004;
inline constexpr int32_t kReserved = 8204;
inline constexpr int32_t kReadMarks = 8214;
inline constexpr int32_t kReservedPad = 18214;
inline constexpr int32_t kGameValues = 18216;
inline constexpr int32_t kGlobalFlags = 18376;
static_assert(kPictureSeen + 8000 == kEndingMarks && kEndingMarks + 200 == kReserved);
static_assert(kReserved + 10 == kReadMarks && kReadMarks + 5000 * 2 == kReservedPad);
static_assert(kReservedPad + 2 == kGameValues && kGameValues + 40 * 4 == kGlobalFlags);
static_assert(kGlobalFlags + kGlobalFlagCount * 4 == kSize);
}  // namespace system_flag_block

inline constexpr int32_t kSystemDataScrambled = kSettingsBlockSize + system_flag_block::kSize;  // 18852
inline constexpr int32_t kSystemDataFileSize = kSystemDataScrambled + 4;                        // 18856
// Larger files are not read: no layout of this file comes near it.
inline constexpr size_t kSystemDataMaxFileSize = 1 << 20;

inline constexpr char kSystemDataName[] = "system.dat";
inline constexpr char kSystemDataLastGood[] = "system.da_";
inline constexpr int kSystemBackupCount = 10;
// "system.da0".."system.da9".
std::string SystemBackupName(int number);

enum class SystemDataStatus {
  kOk,
  kMissing,       // no file: nothing is shown
  kUnreadable,    // the file is there but cannot be opened (permissions): shown, and never replaced
  kTooShort,      // "SystemDataが異常です"
  kReadFailed,    // "SystemDataの読み込みが失敗しました"
  kDamaged,       // "SystemDataが破損しています": sizes do not add up, zero key, foreign file
  kWrongVersion,  // "SystemDataのバージョンが違います": a block smaller than this layout
};
// The box text of a status, or null when nothing is shown.
const char* SystemDataMessage(SystemDataStatus status);

// Every cell to 0.
void ClearPersistentCells(PersistentCellSpan cells);

// The file image: settings (size field 396, `extra_play_seconds` added to the play time) and the
// cells, each cut to the width of its field, scrambled with `key`, then the key.
std::vector<uint8_t> EncodeSystemData(const SettingsBlock& settings, PersistentCellSpan cells,
                                      int32_t extra_play_seconds, uint32_t key);

// Reads a file image. Only on kOk are `settings` (clamped) and `cells` replaced; otherwise they are
// untouched.
SystemDataStatus DecodeSystemData(const uint8_t* data, size_t size, SettingsBlock* settings, PersistentCellSpan cells);

// A file a save or load could not write or move, and why (in the boxes' language).
struct SystemDataNote {
  std::string file;  // engine path
  std::string reason;
};

struct SystemDataWrite {
  // Empty when the file was written; else the file and why it was not.
  std::string failed_file;
  std::string reason;
  // Backup names passed over (a folder, a FIFO in their place), and what kept the old file from
  // a backup when the save was refused for it.
  std::vector<SystemDataNote> notes;
};

// Writes the file `name` (null: "system.dat") in `folder` under a new key, in the folder's writer
// turn (save_files::FolderTurn; refused, naming the file, when another writer keeps it past the
// wait). The new file is written and pushed to the disk under a temporary name first; only then
// are the backups turned (RotateSystemBackups): what a killed save set aside taken back, the
// backups below the first free backup name moved one step up (with none free the oldest is set
// aside, and dropped only once the new file is in place), the old file copied to the free backup,
// and the new file renamed over the old one. A failed write leaves the old file and the backups
// as they were. When the old file cannot be kept in a backup (a rename of the rotation fails, no
// backup name is free, the copy cannot be written) or the new file cannot be put in place, the
// save is refused (false, `report` naming the file that failed and why) and the backups are moved
// back: the folder holds every state it held, under the same names, however often a save is
// refused. Should a rename of that way back fail too, the backups not yet back stay where they
// were moved (the oldest under the name it was set aside as, taken back by the next save or
// start), each state still in a file, and the failure is noted. A regular file there that cannot
// be read is the player's data that could not be checked: it is refused before anything is
// touched. A folder, FIFO or device in the file's place is renamed to the first free backup after
// the rotation, and the new file written after it. Backup names that hold no file (a folder, a
// FIFO) are passed over, never moved, and noted in `report` (optional), which tells what failed.
// When the newest backup holds the old file's bytes already (a save killed between its copy and
// its rename), nothing turns and the new file only replaces the old: no state fills two backups.
bool SaveSystemDataFile(const std::string& folder, const char* name, const SettingsBlock& settings,
                        PersistentCellSpan cells, int32_t extra_play_seconds, SystemDataWrite* report = nullptr);

// Writes `loaded`, the bytes of the file a load took, over "system.da_" of the folder, whole or not
// at all, in the folder's writer turn (which the caller holds); `reason` (optional) tells why it
// failed.
bool CopySystemDatBackup(const std::string& folder, const std::string& loaded, std::string* reason = nullptr);

struct SystemDataLoad {
  SystemDataStatus status = SystemDataStatus::kMissing;  // of the file asked for
  // Why the file asked for could not be read (kUnreadable, kReadFailed, or what stands in its place
  // for kDamaged), in the boxes' language.
  std::string read_failure;
  // The file the data came from: the one asked for, a backup, or empty for the defaults.
  std::string loaded_from;
  // "system.da_" when the copy of the file loaded could not be written there, and why.
  std::string last_good_file;
  std::string last_good_failure;
  // The backups tried before the one loaded (or all, when none was) that are there but could not
  // be used, and why.
  std::vector<SystemDataNote> passed_over;
  // What a killed save set aside and could not be taken back, and why.
  std::vector<SystemDataNote> notes;
};

// Reads `name` (null: "system.dat") from `folder` into `settings` and `cells`, which the caller has
// set to their defaults. When "system.dat" itself is damaged, or a folder, FIFO or device stands in
// its place (kDamaged, `read_failure` telling what stands there), the newest backup that reads
// cleanly ("system.da_", then "system.da0".."9") is taken instead; the defaults stay when none
// does, and when "system.dat" is missing (a player who deletes it starts afresh). In the folder's
// writer turn, what a killed save set aside is taken back first (as a save does), and the file
// loaded is copied over "system.da_" (CopySystemDatBackup).
SystemDataLoad LoadSystemDataFile(const std::string& folder, const char* name, SettingsBlock* settings,
                                  PersistentCellSpan cells);
