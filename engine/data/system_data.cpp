#include "engine/data/system_data.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/data/safe_file.h"
#include "engine/data/save_scramble.h"
#include "engine/data/save_texts.h"
#include "platform/system/atomic_file.h"
#include "platform/system/file.h"
#include "platform/system/termination.h"

namespace {

namespace fb = system_flag_block;

int32_t LoadInt32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void StoreInt32(uint8_t* p, int32_t v) {
  std::memcpy(p, &v, 4);
}
uint16_t LoadUint16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
void StoreUint16(uint8_t* p, uint16_t v) {
  std::memcpy(p, &v, 2);
}

// One stored range of cells: first cell, count, offset in the flag block, width in bytes.
struct CellField {
  int32_t first_cell;
  int32_t count;
  int32_t offset;
  int32_t width;
};
constexpr CellField kCellFields[] = {
    {kCellPictureSeen, 8000, fb::kPictureSeen, 1},
    {kCellEndingMarks, 200, fb::kEndingMarks, 1},
    {kCellReadMarks, 5000, fb::kReadMarks, 2},
    {kCellGameValues, 40, fb::kGameValues, 4},
    {kCellGlobalFlags, kGlobalFlagCount, fb::kGlobalFlags, 4},
};

SystemDataStatus ReadOne(const std::string& path, std::string* bytes, SettingsBlock* settings, PersistentCellSpan cells,
                         int* error_number = nullptr) {
  switch (save_files::ReadSmallFile(path, kSystemDataMaxFileSize, bytes, error_number)) {
    case save_files::ReadResult::kOk:
      break;
    case save_files::ReadResult::kMissing:
      return SystemDataStatus::kMissing;
    case save_files::ReadResult::kCannotOpen:
      return SystemDataStatus::kUnreadable;
    case save_files::ReadResult::kReadFailed:
      return SystemDataStatus::kReadFailed;
    case save_files::ReadResult::kTooLarge:
      return SystemDataStatus::kDamaged;
  }
  return DecodeSystemData(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), settings, cells);
}

}  // namespace

std::string SystemBackupName(int number) {
  return "system.da" + std::to_string(number);
}

const char* SystemDataMessage(SystemDataStatus status) {
  switch (status) {
    case SystemDataStatus::kOk:
    case SystemDataStatus::kMissing:
      return nullptr;
    case SystemDataStatus::kUnreadable:
      return save_texts::kSysUnreadable;
    case SystemDataStatus::kTooShort:
      return save_texts::kSysAbnormal;
    case SystemDataStatus::kReadFailed:
      return save_texts::kSysReadFailed;
    case SystemDataStatus::kDamaged:
      return save_texts::kSysDamaged;
    case SystemDataStatus::kWrongVersion:
      return save_texts::kSysWrongVersion;
  }
  return nullptr;
}

void ClearPersistentCells(PersistentCellSpan cells) {
  for (CMaskedInt& cell : cells) cell = CMaskedInt(0);
}

std::vector<uint8_t> EncodeSystemData(const SettingsBlock& settings, PersistentCellSpan cells,
                                      int32_t extra_play_seconds, uint32_t key) {
  std::vector<uint8_t> out(kSystemDataFileSize, 0);
  SettingsBlock copy = settings;
  copy.size = kSettingsBlockSize;
  copy.play_time =
      static_cast<int32_t>(static_cast<uint32_t>(copy.play_time) + static_cast<uint32_t>(extra_play_seconds));
  std::memcpy(out.data(), &copy, sizeof copy);

  uint8_t* block = out.data() + kSettingsBlockSize;
  StoreInt32(block, fb::kSize);
  for (const CellField& field : kCellFields) {
    for (int32_t i = 0; i < field.count; ++i) {
      const int32_t value = cells[field.first_cell + i].Get();
      uint8_t* p = block + field.offset + i * field.width;
      if (field.width == 1)
        *p = static_cast<uint8_t>(value);
      else if (field.width == 2)
        StoreUint16(p, static_cast<uint16_t>(value));
      else
        StoreInt32(p, value);
    }
  }
  ScrambleSaveData(key, out.data(), kSystemDataScrambled);
  std::memcpy(out.data() + kSystemDataScrambled, &key, 4);
  return out;
}

SystemDataStatus DecodeSystemData(const uint8_t* data, size_t size, SettingsBlock* settings, PersistentCellSpan cells) {
  if (size < static_cast<size_t>(kSettingsBlockSize)) return SystemDataStatus::kTooShort;
  if (size > kSystemDataMaxFileSize) return SystemDataStatus::kDamaged;
  const int64_t length = static_cast<int64_t>(size) - 4;
  uint32_t key;
  std::memcpy(&key, data + length, 4);
  // Key 0 stands for "seed from the clock": no writer can have produced a readable file with it.
  if (key == 0) return SystemDataStatus::kDamaged;
  std::vector<uint8_t> plain(data, data + length);
  ScrambleSaveData(key, plain.data(), plain.size());

  const int64_t s = LoadInt32(plain.data());
  if (s < 4 || s + 4 > length) return SystemDataStatus::kDamaged;
  const int64_t f = LoadInt32(plain.data() + s);
  if (f < 4 || s + f != length) return SystemDataStatus::kDamaged;
  // A block smaller than this layout would be read past its end.
  if (s < kSettingsBlockSize || f < fb::kSize) return SystemDataStatus::kWrongVersion;

  std::memcpy(settings, plain.data(), sizeof *settings);
  ClampSettingsBlock(settings);
  const uint8_t* block = plain.data() + s;
  for (const CellField& field : kCellFields) {
    for (int32_t i = 0; i < field.count; ++i) {
      const uint8_t* p = block + field.offset + i * field.width;
      const int32_t value = field.width == 1 ? *p : field.width == 2 ? LoadUint16(p) : LoadInt32(p);
      cells[field.first_cell + i] = CMaskedInt(value);
    }
  }
  return SystemDataStatus::kOk;
}

namespace {

using save_files::JoinPath;

// Something other than a file under a backup's name (a folder, a FIFO, a device) is the player's:
// it is passed over, never moved or replaced.
bool HoldsNoFile(const std::string& path) {
  return plat::FolderExists(path.c_str()) || (plat::FileExists(path.c_str()) && !plat::IsRegularFile(path.c_str()));
}

bool Exists(const std::string& path) {
  return plat::FileExists(path.c_str()) || plat::FolderExists(path.c_str());
}

void Note(std::vector<SystemDataNote>* notes, std::string file, std::string reason) {
  if (notes != nullptr) notes->push_back({std::move(file), std::move(reason)});
}

// Renames `from` over `to`; a failure is noted with the system's reason.
bool Move(const std::string& folder, const std::string& from, const std::string& to,
          std::vector<SystemDataNote>* notes) {
  errno = 0;
  if (save_files::ReplaceFile(folder, from, to)) return true;
  Note(notes, from, save_files::FailureReason(from, errno));
  return false;
}

std::string BackupPath(const std::string& folder, int number) {
  return JoinPath(folder, SystemBackupName(number).c_str());
}

// The backup numbers whose names hold a file or nothing: the others (a folder, a FIFO) are
// passed over, never moved, and noted.
std::vector<int> UsableBackups(const std::string& folder, std::vector<SystemDataNote>* notes) {
  std::vector<int> usable;
  for (int n = 0; n < kSystemBackupCount; ++n) {
    const std::string path = BackupPath(folder, n);
    if (HoldsNoFile(path)) {
      Note(notes, path, save_files::FailureReason(path, 0));
    } else {
      usable.push_back(n);
    }
  }
  return usable;
}

// The backups moved one step up to make room for the old file, remembered rename by rename so
// that a save refused after them puts every backup back where it was.
class BackupMoves {
 public:
  BackupMoves(const std::string& folder, std::vector<SystemDataNote>* notes) : folder_(folder), notes_(notes) {}

  const std::string& folder() const { return folder_; }
  std::vector<SystemDataNote>* notes() const { return notes_; }

  // Puts every backup moved back under its old name, the last moved first; the oldest put aside
  // goes back last. A rename that fails ends it there (noted): what is left stays in files, and
  // the oldest, when it stays under the name it was put aside as, is taken back by the next save
  // or start.
  void Undo() {
    for (size_t i = moves_.size(); i-- > 0;) {
      const auto& [from, to] = moves_[i];
      std::vector<SystemDataNote> failed;
      if (Exists(from) || !Move(folder_, to, from, &failed)) {
        if (failed.empty()) failed.push_back({from, save_files::FailureReason(from, EEXIST)});
        for (SystemDataNote& note : failed) Note(notes_, std::move(note.file), std::move(note.reason));
        moves_.resize(i + 1);
        aside_.clear();
        return;
      }
    }
    moves_.clear();
    aside_.clear();
  }

  // The save is in place: the oldest put aside is dropped.
  void Keep() {
    moves_.clear();
    if (!aside_.empty() && !plat::DeleteFile(aside_.c_str()))
      Note(notes_, aside_, save_files::FailureReason(aside_, errno));
    aside_.clear();
  }

  bool Step(const std::string& from, const std::string& to, SystemDataNote* failure) {
    std::vector<SystemDataNote> failed;
    if (!Move(folder_, from, to, &failed)) {
      if (failure != nullptr) *failure = failed.front();
      for (SystemDataNote& note : failed) Note(notes_, std::move(note.file), std::move(note.reason));
      return false;
    }
    moves_.emplace_back(from, to);
    return true;
  }

  // The oldest backup under a name beside it that nothing else uses ("system.da9.<16 digits>"): a
  // plain name, not a writer's temporary, so that a run killed before Keep or Undo leaves that
  // state in a file the next start does not clear as a leftover but takes back.
  bool MoveAside(const std::string& oldest, SystemDataNote* failure) {
    uint64_t bits = plat::UnforeseeableBits();
    for (int attempt = 0; attempt < 16; ++attempt, bits = bits * 6364136223846793005ull + 1442695040888963407ull) {
      char digits[17];
      std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(bits));
      const std::string aside = oldest + "." + digits;
      if (Exists(aside)) continue;
      if (!Step(oldest, aside, failure)) return false;
      aside_ = aside;
      return true;
    }
    if (failure != nullptr) *failure = {oldest, save_texts::kReasonNoBackupFree};
    return false;
  }

 private:
  std::string folder_;
  std::vector<SystemDataNote>* notes_;
  std::vector<std::pair<std::string, std::string>> moves_;  // from, to, in the order made
  std::string aside_;
};

// Whether a name of the folder is one a save sets the oldest backup aside as: "system.da<n>."
// and 16 lower-case hexadecimal digits, in that exact case (MoveAside's own), so that no file of
// the player's under a name like it is ever moved or dropped; `number` gets n.
bool IsSetAsideName(const std::string& name, int* number) {
  constexpr char kStem[] = "system.da";
  constexpr size_t kStemLength = sizeof kStem - 1;
  if (name.size() != kStemLength + 2 + 16 || name[kStemLength + 1] != '.') return false;
  if (name.compare(0, kStemLength, kStem) != 0) return false;
  const char digit = name[kStemLength];
  if (digit < '0' || digit > '9') return false;
  for (size_t i = kStemLength + 2; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  *number = digit - '0';
  return true;
}

// One state a killed save left set aside, taken back into the chain of backups: to its own name
// when that holds nothing; else, when a backup name below it is free (the save had moved the
// backups from there up), those backups go back down one step and it takes the last name of them.
// It is dropped only when every backup name holds a file: the ten states kept are there and it is
// older than them, as a finished save would have dropped it.
void TakeBack(const std::string& folder, const std::string& aside, int number, std::vector<SystemDataNote>* notes) {
  const std::string own_path = BackupPath(folder, number);
  if (!Exists(own_path)) {
    Move(folder, aside, own_path, notes);
    return;
  }
  const std::vector<int> usable = UsableBackups(folder, nullptr);
  // No backup name can take a file (a folder at each): it stays where it is.
  if (usable.empty()) return;
  size_t hole = 0;
  while (hole < usable.size() && Exists(BackupPath(folder, usable[hole]))) ++hole;
  if (hole == usable.size()) {
    if (!plat::DeleteFile(aside.c_str())) Note(notes, aside, save_files::FailureReason(aside, errno));
    return;
  }
  // Up to its own name (the last usable one when its own holds no file), each backup that holds a
  // file goes down into the free name below it; every name from the hole on is then free.
  size_t own = std::find(usable.begin(), usable.end(), number) - usable.begin();
  if (own == usable.size()) own = usable.size() - 1;
  for (size_t i = hole + 1; i <= own; ++i) {
    const std::string from = BackupPath(folder, usable[i]);
    if (!Exists(from)) continue;
    if (!Move(folder, from, BackupPath(folder, usable[hole]), notes)) return;
    ++hole;
  }
  Move(folder, aside, BackupPath(folder, usable[hole]), notes);
}

// Takes back what saves killed while the backups turned over set aside, newest first: when there
// is room for only one, the newer state keeps it. Runs in the folder's turn, so no save of another
// process is at work on them; a thing of the player's under such a name (a folder, a FIFO) is left
// alone.
void TakeBackSetAside(const std::string& folder, std::vector<SystemDataNote>* notes) {
  std::vector<plat::FolderEntry> entries;
  if (!plat::ListFolder(folder.empty() ? "." : folder.c_str(), &entries)) return;
  std::sort(entries.begin(), entries.end(),
            [](const plat::FolderEntry& a, const plat::FolderEntry& b) { return a.modified_ns > b.modified_ns; });
  for (const plat::FolderEntry& entry : entries) {
    int number = 0;
    if (entry.regular && IsSetAsideName(entry.name, &number)) {
      TakeBack(folder, JoinPath(folder, entry.name.c_str()), number, notes);
    }
  }
}

// The backup steps of a save, in the folder's turn: what a killed save set aside is taken back,
// then every backup below the first free backup name moves one step up, the highest first, so
// that each rename goes to a name that holds nothing. With every name taken, the oldest goes aside
// first under a name of its own, dropped only by BackupMoves::Keep. Names that hold no file (a
// folder, a FIFO) are passed over and noted. Returns the backup number now free for the old file;
// -1 when none is or a rename failed (told in `failure`), every backup then back in its place.
// When the newest backup already holds `old_bytes` (a save killed after its copy, before the new
// file went in place), nothing turns: `already_kept` is set and that backup's number returned, so
// that one state never fills two backups.
int RotateSystemBackups(BackupMoves* moves, const std::string* old_bytes, bool* already_kept, SystemDataNote* failure) {
  const std::string& folder = moves->folder();
  *already_kept = false;
  TakeBackSetAside(folder, moves->notes());
  const std::vector<int> usable = UsableBackups(folder, moves->notes());
  if (usable.empty()) return -1;
  if (old_bytes != nullptr) {
    std::string newest;
    if (save_files::ReadSmallFile(BackupPath(folder, usable[0]), kSystemDataMaxFileSize, &newest) ==
            save_files::ReadResult::kOk &&
        newest == *old_bytes) {
      *already_kept = true;
      return usable[0];
    }
  }
  size_t free = 0;
  while (free < usable.size() && Exists(BackupPath(folder, usable[free]))) ++free;
  std::string room;
  if (free < usable.size()) {
    room = BackupPath(folder, usable[free]);
  } else {
    free = usable.size() - 1;
    room = BackupPath(folder, usable[free]);
    if (!moves->MoveAside(room, failure)) return -1;
  }
  for (size_t i = free; i-- > 0;) {
    const std::string from = BackupPath(folder, usable[i]);
    if (!moves->Step(from, room, failure)) {
      moves->Undo();
      return -1;
    }
    room = from;
  }
  return usable[0];
}

}  // namespace

bool CopySystemDatBackup(const std::string& folder, const std::string& loaded, std::string* reason) {
  return save_files::WriteFileSafely(folder, kSystemDataLastGood, loaded.data(), loaded.size(), reason);
}

bool SaveSystemDataFile(const std::string& folder, const char* name, const SettingsBlock& settings,
                        PersistentCellSpan cells, int32_t extra_play_seconds, SystemDataWrite* report) {
  SystemDataWrite ignored;
  SystemDataWrite& r = report != nullptr ? *report : ignored;
  r = {};
  if (name == nullptr) name = kSystemDataName;
  const std::string path = JoinPath(folder, name);
  auto fail = [&](std::string file, std::string reason) {
    r.failed_file = std::move(file);
    r.reason = std::move(reason);
    return false;
  };
  // The file read, the backups turned and the new file put in place, with no other writer between;
  // made to its end when a request to end comes meanwhile.
  const plat::DataWriteSpan write;
  save_files::FolderTurn turn;
  if (std::string busy; !turn.Take(folder, &busy)) return fail(path, std::move(busy));
  // A link to nothing is the player's file out of reach: a file put in its place would part the
  // game from it for good.
  if (std::string link; save_files::IsLinkToNothing(path, &link)) return fail(path, std::move(link));
  std::string old_bytes;
  int error_number = 0;
  const save_files::ReadResult old = save_files::ReadSmallFile(path, kSystemDataMaxFileSize, &old_bytes, &error_number);
  // The player's data that could not be checked is never replaced nor rotated away.
  if (old == save_files::ReadResult::kCannotOpen) return fail(path, save_files::FailureReason(path, error_number));
  const std::vector<uint8_t> bytes = EncodeSystemData(settings, cells, extra_play_seconds, DrawSaveKey());
  const bool main_file = std::strcmp(name, kSystemDataName) == 0;
  // A folder, FIFO or device in the file's place takes no writing: it is moved to the first backup
  // (a rename writes through nothing) and a new file written after it.
  const bool in_the_way = HoldsNoFile(path);
  plat::AtomicFileWriter writer;
  // Written whole and pushed to the disk before the backups turn over, so a failed write leaves
  // them as they were.
  if (!in_the_way && (!save_files::BeginSafeWrite(&writer, path, bytes.data(), bytes.size()) || !writer.Finish())) {
    return fail(path, save_files::WriterFailureReason(writer, path));
  }
  BackupMoves rotation(folder, &r.notes);
  // Where the old file's state went, to be taken back when the save is refused after all.
  std::string backup_path;
  bool moved_old = false;
  auto refuse = [&](std::string file, std::string reason) {
    // The copy goes (the old file is still in place), or the old file back to its name. When that
    // fails, the backups cannot move back under it and stay where they are: every state in a file.
    if (!backup_path.empty()) {
      std::vector<SystemDataNote> failed;
      if (moved_old) {
        Move(folder, backup_path, path, &failed);
      } else {
        plat::DeleteFile(backup_path.c_str());
      }
      for (SystemDataNote& note : failed) Note(&r.notes, std::move(note.file), std::move(note.reason));
    }
    rotation.Undo();
    return fail(std::move(file), std::move(reason));
  };
  // The old file's state goes to a backup before the new file replaces it, or the save is refused
  // with the old file and every backup in place: no state is dropped with only a trace to tell of it.
  // The backups turn at every save; without an old file to keep, a rotation that could not be made
  // (and was put back) keeps nothing from being written.
  SystemDataNote failure;
  bool already_kept = false;
  const int backup = main_file
                         ? RotateSystemBackups(&rotation, old == save_files::ReadResult::kOk ? &old_bytes : nullptr,
                                               &already_kept, &failure)
                         : -1;
  if (main_file && Exists(path)) {
    if (backup < 0) {
      if (failure.file.empty()) failure = {path, save_texts::kReasonNoBackupFree};
      return fail(std::move(failure.file), std::move(failure.reason));
    }
    // When the newest backup holds the old file's bytes already, there is nothing to keep, and a
    // refused save leaves that backup where it is.
    const std::string first = JoinPath(folder, SystemBackupName(backup).c_str());
    if (!already_kept && old == save_files::ReadResult::kOk) {
      // Copied, not renamed, so that "system.dat" never goes missing while the new one is not in place.
      std::string reason;
      if (!save_files::WriteFileSafely(folder, SystemBackupName(backup).c_str(), old_bytes.data(), old_bytes.size(),
                                       &reason)) {
        return refuse(first, std::move(reason));
      }
      backup_path = first;
    } else if (!already_kept) {
      // In the way, too large or unreadable part-way: kept as it stands, for the player to examine.
      std::vector<SystemDataNote> failed;
      if (!Move(folder, path, first, &failed)) return refuse(failed.front().file, failed.front().reason);
      moved_old = true;
      backup_path = first;
    }
  }
  if (in_the_way && (!save_files::BeginSafeWrite(&writer, path, bytes.data(), bytes.size()) || !writer.Finish())) {
    return refuse(path, save_files::WriterFailureReason(writer, path));
  }
  if (!writer.Commit()) return refuse(path, save_files::WriterFailureReason(writer, path));
  rotation.Keep();
  return true;
}

SystemDataLoad LoadSystemDataFile(const std::string& folder, const char* name, SettingsBlock* settings,
                                  PersistentCellSpan cells) {
  const bool main_file = name == nullptr || std::strcmp(name, kSystemDataName) == 0;
  if (name == nullptr) name = kSystemDataName;
  SystemDataLoad result;
  // What a killed save set aside taken back, the file read and the copy of it written, with no
  // other writer between. Another writer that keeps the folder past the wait holds up only the copy.
  save_files::FolderTurn turn;
  std::string busy;
  const bool turn_held = turn.Take(folder, &busy);
  if (turn_held && main_file) TakeBackSetAside(folder, &result.notes);
  const std::string path = JoinPath(folder, name);
  std::string bytes;
  int error_number = 0;
  result.status = ReadOne(path, &bytes, settings, cells, &error_number);
  if (result.status == SystemDataStatus::kUnreadable || result.status == SystemDataStatus::kReadFailed) {
    result.read_failure = save_files::FailureReason(path, error_number);
  }
  // A folder, FIFO or device in the file's place is no fresh start: the player's data is not
  // there to be read, as with a damaged file.
  if (main_file && result.status == SystemDataStatus::kMissing && HoldsNoFile(path)) {
    result.status = SystemDataStatus::kDamaged;
    result.read_failure = save_files::FailureReason(path, 0);
  }
  // Nor is a link to nothing (a synced or network folder not mounted yet): the player's data is
  // out of reach, to be read through the link again once it is back.
  if (main_file && result.status == SystemDataStatus::kMissing &&
      save_files::IsLinkToNothing(path, &result.read_failure)) {
    result.status = SystemDataStatus::kDamaged;
  }
  if (result.status == SystemDataStatus::kOk) {
    result.loaded_from = name;
  } else if (main_file && result.status != SystemDataStatus::kMissing) {
    // Only a damaged file is recovered: one that is gone was deleted to start afresh.
    std::vector<std::string> candidates = {kSystemDataLastGood};
    for (int n = 0; n < kSystemBackupCount; ++n) candidates.push_back(SystemBackupName(n));
    for (const std::string& candidate : candidates) {
      const std::string candidate_path = JoinPath(folder, candidate.c_str());
      int candidate_error = 0;
      const SystemDataStatus status = ReadOne(candidate_path, &bytes, settings, cells, &candidate_error);
      if (status == SystemDataStatus::kOk) {
        result.loaded_from = candidate;
        break;
      }
      // One that is there and could not be used is named, with why (a file not there is not).
      if (status == SystemDataStatus::kMissing && !Exists(candidate_path)) continue;
      const char* message = SystemDataMessage(status);
      result.passed_over.push_back(
          {candidate_path, candidate_error != 0 || status == SystemDataStatus::kMissing || message == nullptr
                               ? save_files::FailureReason(candidate_path, candidate_error)
                               : message});
    }
  }
  if (!result.loaded_from.empty() && result.loaded_from != kSystemDataLastGood) {
    if (!turn_held) {
      result.last_good_failure = std::move(busy);
      result.last_good_file = JoinPath(folder, kSystemDataLastGood);
    } else if (!CopySystemDatBackup(folder, bytes, &result.last_good_failure)) {
      result.last_good_file = JoinPath(folder, kSystemDataLastGood);
    }
  }
  return result;
}
