#include "engine/data/save_slots.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/data/safe_file.h"
#include "engine/data/save_scramble.h"
#include "engine/data/save_texts.h"
#include "platform/system/file.h"
#include "platform/system/termination.h"

namespace {

constexpr int64_t kSaveFileMaxSize = kSaveRecordsOffset + int64_t{kSaveSlotCount} * kSaveRecordSize;
// How many "gamesave.sav.<n>" names a file that holds nothing may be set aside as.
constexpr int kSetAsideNames = 99;

int32_t LoadInt32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

int32_t GameDate(int32_t month, int32_t day) {
  return static_cast<int32_t>(static_cast<uint32_t>(month) * 100u + static_cast<uint32_t>(day));
}

SaveSlotSummary SummarizeSlot(const SaveSlotPayload& payload) {
  SaveSlotSummary summary;
  summary.used = true;
  summary.saved_at = payload.saved_at;
  summary.play_time = payload.play_time;
  std::memcpy(summary.title, payload.title, sizeof summary.title);
  summary.title[kSaveTitleSize - 1] = 0;
  summary.game_date = GameDate(payload.flags[21], payload.flags[22]);
  summary.flag50 = payload.flags[50];
  return summary;
}

void SetSaveTitle(SaveSlotPayload* payload, const char* title) {
  std::memset(payload->title, 0, sizeof payload->title);
  if (title != nullptr) std::strncpy(payload->title, title, sizeof payload->title - 1);
}

SaveFileStatus SaveSlotFile::Read(const std::string& folder, int* error_number) {
  if (error_number != nullptr) *error_number = 0;
  const std::string path = save_files::JoinPath(folder, kSaveFileName);
  plat::File file;
  if (!file.Open(path.c_str(), plat::OpenMode::kOpenExisting, false)) {
    if (error_number != nullptr) *error_number = file.error();
    // A link to nothing (a synced folder not mounted yet) is the player's file out of reach.
    return plat::FileExists(path.c_str()) || save_files::IsLinkToNothing(path) ? SaveFileStatus::kCannotOpen
                                                                               : SaveFileStatus::kMissing;
  }
  const int64_t size = file.Size();
  if (size < 0) return SaveFileStatus::kCannotOpen;
  // Bytes past the last possible record are never used.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min(size, kSaveFileMaxSize)));
  // The header and index, then one record at a time: an error part-way keeps every record read
  // before it for the listing.
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t piece = std::min<size_t>(done == 0 ? kSaveRecordsOffset : kSaveRecordSize, bytes.size() - done);
    if (file.Read(bytes.data() + done, static_cast<int64_t>(piece)) != static_cast<int64_t>(piece)) break;
    done += piece;
  }
  if (done == bytes.size()) return Parse(bytes.data(), bytes.size());
  if (error_number != nullptr) *error_number = file.error();
  // A read that ends short of the size is no image of the file: its missing records would read as
  // empty and the next save would write them back so.
  if (done < static_cast<size_t>(kSaveRecordsOffset)) return SaveFileStatus::kCannotOpen;
  const SaveFileStatus parsed = Parse(bytes.data(), done);
  return parsed == SaveFileStatus::kOk ? SaveFileStatus::kReadFailed : parsed;
}

SaveFileStatus SaveSlotFile::Parse(const uint8_t* data, size_t size) {
  if (size < static_cast<size_t>(kSaveRecordsOffset) || std::memcmp(data, kSaveFileMagic, 4) != 0) {
    return SaveFileStatus::kDamaged;
  }
  const int32_t count = LoadInt32(data + 4);
  if (count < 0 || count > kSaveSlotCount || LoadInt32(data + 8) != kSaveRecordSize) {
    return SaveFileStatus::kDamaged;
  }
  std::array<uint16_t, kSaveSlotCount> index;
  std::memcpy(index.data(), data + kSaveHeaderSize, kSaveIndexSize);
  std::fill(index.begin() + count, index.end(), uint16_t{0});
  std::vector<Record> records(static_cast<size_t>(count));
  for (int32_t p = 0; p < count; ++p) {
    records[p].fill(0);
    const size_t start = kSaveRecordsOffset + static_cast<size_t>(p) * kSaveRecordSize;
    if (start < size) std::memcpy(records[p].data(), data + start, std::min<size_t>(kSaveRecordSize, size - start));
  }
  index_ = index;
  records_ = std::move(records);
  return SaveFileStatus::kOk;
}

int32_t SaveSlotFile::SlotAt(int32_t position) const {
  if (position < 0 || position >= count()) return -1;
  const int32_t slot = index_[position];
  if (slot >= kSaveSlotCount) return -1;
  for (int32_t p = 0; p < position; ++p) {
    if (index_[p] == slot) return -1;
  }
  return slot;
}

int32_t SaveSlotFile::FindSlot(int32_t slot) const {
  if (slot < 0 || slot >= kSaveSlotCount) return -1;
  for (int32_t p = 0; p < count(); ++p) {
    if (index_[p] == slot) return p;
  }
  return -1;
}

bool SaveSlotFile::ReadPayload(int32_t position, SaveSlotPayload* out) const {
  if (position < 0 || position >= count()) return false;
  const Record& record = records_[position];
  uint32_t key;
  std::memcpy(&key, record.data() + kSavePayloadSize, 4);
  if (key == 0) return false;  // cut short, or never written whole
  SaveSlotPayload payload;
  std::memcpy(&payload, record.data(), kSavePayloadSize);
  ScrambleSaveData(key, &payload, kSavePayloadSize);
  if (payload.size != kSavePayloadSize) return false;
  payload.title[kSaveTitleSize - 1] = 0;
  *out = payload;
  return true;
}

bool SaveSlotFile::ReadSlot(int32_t slot, SaveSlotPayload* out) const {
  return ReadPayload(FindSlot(slot), out);
}

int32_t SaveSlotFile::NextQuickSlot(int32_t last_index, int32_t* number) const {
  const int32_t last = last_index >= 0 && last_index < kQuickSaveCount ? last_index : -1;
  // Looked at from the one after the last, so that among equal numbers the last one looked at,
  // the caller's own, is the newest.
  int32_t newest = -1, newest_number = 0;
  for (int32_t step = 1; step <= kQuickSaveCount; ++step) {
    const int32_t index = (last + kQuickSaveCount + step) % kQuickSaveCount;
    SaveSlotPayload payload;
    if (!ReadSlot(kQuickSaveFirstSlot + index, &payload) || payload.quick_save_number <= 0) continue;
    if (payload.quick_save_number >= newest_number) {
      newest = index;
      newest_number = payload.quick_save_number;
    }
  }
  // A number at the top of the range stays there: the ties then follow the caller.
  *number = newest_number == std::numeric_limits<int32_t>::max() ? newest_number : newest_number + 1;
  return kQuickSaveFirstSlot + ((newest >= 0 ? newest : last) + 1) % kQuickSaveCount;
}

bool SaveSlotFile::PutSlot(int32_t slot, const SaveSlotPayload& payload, uint32_t key) {
  if (slot < 0 || slot >= kSaveSlotCount || key == 0) return false;
  int32_t position = FindSlot(slot);
  if (position < 0 && count() < kSaveSlotCount) {
    position = count();
    records_.emplace_back();
  }
  if (position < 0) {
    // A full file whose index wastes entries on bad or repeated slot numbers: those records cannot
    // be reached, so one of them takes the new slot.
    for (int32_t p = 0; p < count() && position < 0; ++p) {
      if (SlotAt(p) < 0) position = p;
    }
    if (position < 0) return false;
  }
  index_[position] = static_cast<uint16_t>(slot);
  SaveSlotPayload scrambled = payload;
  scrambled.size = kSavePayloadSize;
  ScrambleSaveData(key, &scrambled, kSavePayloadSize);
  Record& record = records_[position];
  std::memcpy(record.data(), &scrambled, kSavePayloadSize);
  std::memcpy(record.data() + kSavePayloadSize, &key, 4);
  return true;
}

std::vector<uint8_t> SaveSlotFile::Image() const {
  std::vector<uint8_t> out(kSaveRecordsOffset + records_.size() * kSaveRecordSize);
  const int32_t count_field = count();
  const int32_t record_size = kSaveRecordSize;
  std::memcpy(out.data(), kSaveFileMagic, 4);
  std::memcpy(out.data() + 4, &count_field, 4);
  std::memcpy(out.data() + 8, &record_size, 4);
  std::memcpy(out.data() + kSaveHeaderSize, index_.data(), kSaveIndexSize);
  for (size_t p = 0; p < records_.size(); ++p) {
    std::memcpy(out.data() + kSaveRecordsOffset + p * kSaveRecordSize, records_[p].data(), kSaveRecordSize);
  }
  return out;
}

bool SaveSlotFile::Write(const std::string& folder, std::string* reason) const {
  const std::vector<uint8_t> image = Image();
  return save_files::WriteFileSafely(folder, kSaveFileName, image.data(), image.size(), reason);
}

int32_t SaveSlotFile::Summarize(std::array<SaveSlotSummary, kSaveSlotCount>* summaries) const {
  summaries->fill(SaveSlotSummary{});
  int32_t damaged = 0;
  for (int32_t p = 0; p < count(); ++p) {
    SaveSlotPayload payload;
    const int32_t slot = SlotAt(p);
    if (slot < 0 || !ReadPayload(p, &payload)) {
      if (slot >= 0) (*summaries)[slot].damaged = true;
      ++damaged;
      continue;
    }
    (*summaries)[slot] = SummarizeSlot(payload);
  }
  return damaged;
}

bool DeleteSaveSlotFile(const std::string& folder, std::string* reason) {
  const std::string path = save_files::JoinPath(folder, kSaveFileName);
  // Made to its end when a request to end comes meanwhile.
  const plat::DataWriteSpan write;
  save_files::FolderTurn turn;
  if (!turn.Take(folder, reason)) return false;
  int error_number = 0;
  if (plat::DeleteFile(path.c_str(), &error_number) || error_number == ENOENT) return true;
  // A folder in the file's place is told as such rather than by the system's words for it.
  if (reason != nullptr) *reason = save_files::FailureReason(path, error_number == EISDIR ? 0 : error_number);
  return false;
}

const char* SlotFileMessage(SlotFileResult result) {
  switch (result) {
    case SlotFileResult::kCannotOpen:
      return save_texts::kSaveCannotOpen;
    case SlotFileResult::kAbnormal:
      return save_texts::kSaveAbnormal;
    case SlotFileResult::kWriteFailed:
      return save_texts::kSaveWriteFailed;
    case SlotFileResult::kOk:
    case SlotFileResult::kNoFile:
      return nullptr;
  }
  return nullptr;
}

std::string SlotFileBox(SlotFileResult result, const std::string& folder, const std::string& reason) {
  const char* message = SlotFileMessage(result);
  if (message == nullptr) return {};
  if (reason.empty()) return message;
  return save_files::FailureBoxText(message, save_files::JoinPath(folder, kSaveFileName), reason);
}

namespace {

// Reads the slot file: kOk, or the operation's answer when the file is missing (`no_file`), there
// but not read whole (`unreadable`; `file` holds what was read before the error), or damaged
// (kAbnormal).
SlotFileResult ReadForSlots(SaveSlotFile* file, const std::string& folder, SlotFileResult no_file,
                            SlotFileResult unreadable, std::string* reason) {
  int error_number = 0;
  const SaveFileStatus status = file->Read(folder, &error_number);
  switch (status) {
    case SaveFileStatus::kOk:
      return SlotFileResult::kOk;
    case SaveFileStatus::kMissing:
      return no_file;
    case SaveFileStatus::kCannotOpen:
    case SaveFileStatus::kReadFailed:
      if (reason != nullptr)
        *reason = save_files::FailureReason(save_files::JoinPath(folder, kSaveFileName), error_number);
      return unreadable;
    case SaveFileStatus::kDamaged:
      break;
  }
  return SlotFileResult::kAbnormal;
}

}  // namespace

namespace {

// Whether the file at `path` holds nothing a save could be read from: no byte, or zeros alone (the
// blocks of a file never written, as a crash of the system may leave them); `why` gets which.
bool HoldsNothing(const std::string& path, std::string* why) {
  const int64_t size = plat::FileSize(path.c_str());
  if (size < 0 || size > kSaveFileMaxSize) return false;
  std::string bytes;
  if (save_files::ReadSmallFile(path, static_cast<size_t>(kSaveFileMaxSize), &bytes) != save_files::ReadResult::kOk) {
    return false;
  }
  if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return c != 0; })) return false;
  *why = bytes.empty() ? save_texts::kReasonEmptyFile : save_texts::kReasonAllZero;
  return true;
}

// Whether anything (a link to nothing too) stands at `path`.
bool Taken(const std::string& path) {
  struct stat st;
  return ::lstat(plat::MapPath(path.c_str()).c_str(), &st) == 0;
}

// Renames the file at `path` to the first free "gamesave.sav.<n>" of `folder`; `name` gets that
// name, `reason` why it could not be done (the file then where it was).
bool SetAside(const std::string& folder, const std::string& path, std::string* name, std::string* reason) {
  for (int n = 1; n <= kSetAsideNames; ++n) {
    std::string candidate = std::string(kSaveFileName) + "." + std::to_string(n);
    const std::string aside = save_files::JoinPath(folder, candidate.c_str());
    if (Taken(aside)) continue;
    errno = 0;
    // The new file's write flushes the folder's entries, this rename with them.
    if (!plat::MoveFile(path.c_str(), aside.c_str())) {
      if (reason != nullptr) *reason = save_files::FailureReason(path, errno);
      return false;
    }
    *name = std::move(candidate);
    return true;
  }
  if (reason != nullptr) *reason = save_texts::kReasonNoBackupFree;
  return false;
}

// Reads the slot file, has `put` store a slot in it and writes it back, with no other writer
// between (which would lose the slot it saved). A file that holds nothing to read is set aside
// first and the slot stored in a new file.
template <typename Put>
SlotFileResult UpdateSlotFile(const std::string& folder, std::string* reason, SlotFileSetAside* set_aside, Put put) {
  // Made to its end when a request to end comes meanwhile.
  const plat::DataWriteSpan write;
  save_files::FolderTurn turn;
  if (!turn.Take(folder, reason)) return SlotFileResult::kWriteFailed;
  SaveSlotFile file;
  const SlotFileResult read = ReadForSlots(&file, folder, SlotFileResult::kOk, SlotFileResult::kCannotOpen, reason);
  const std::string path = save_files::JoinPath(folder, kSaveFileName);
  SlotFileSetAside aside;
  if (read == SlotFileResult::kAbnormal) {
    // Its header cannot be used: nothing of it is written over. One that holds nothing at all
    // would block every save until the player deleted it: it is kept under a name of its own.
    if (!HoldsNothing(path, &aside.reason)) {
      if (reason != nullptr) *reason = save_texts::kReasonNoSaveHeader;
      return SlotFileResult::kCannotOpen;
    }
    if (!SetAside(folder, path, &aside.file, reason)) return SlotFileResult::kWriteFailed;
  } else if (read != SlotFileResult::kOk) {
    return SlotFileResult::kCannotOpen;
  }
  // A save that fails after all leaves the folder as it found it.
  auto put_back = [&] {
    if (!aside.file.empty() && !Taken(path)) {
      save_files::ReplaceFile(folder, save_files::JoinPath(folder, aside.file.c_str()), path);
    }
  };
  if (!put(&file)) {
    put_back();
    return SlotFileResult::kAbnormal;
  }
  if (!file.Write(folder, reason)) {
    put_back();
    return SlotFileResult::kWriteFailed;
  }
  if (set_aside != nullptr && !aside.file.empty()) *set_aside = std::move(aside);
  return SlotFileResult::kOk;
}

}  // namespace

std::string SlotFileSetAsideBox(const std::string& folder, const SlotFileSetAside& set_aside) {
  std::string text = save_files::FailureBoxText(save_texts::kSaveAbnormal, save_files::JoinPath(folder, kSaveFileName),
                                                set_aside.reason);
  std::string kept(std::strlen(save_texts::kSaveSetAside) + set_aside.file.size(), '\0');
  const int n = std::snprintf(kept.data(), kept.size(), save_texts::kSaveSetAside, set_aside.file.c_str());
  kept.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text + "\n" + kept;
}

SlotFileResult SaveSlotToFile(const std::string& folder, int32_t slot, const SaveSlotPayload& payload,
                              std::string* reason, SlotFileSetAside* set_aside) {
  return UpdateSlotFile(folder, reason, set_aside,
                        [&](SaveSlotFile* file) { return file->PutSlot(slot, payload, DrawSaveKey()); });
}

SlotFileResult SaveQuickSlotToFile(const std::string& folder, int32_t last_index, SaveSlotPayload* payload,
                                   int32_t* slot, std::string* reason, SlotFileSetAside* set_aside) {
  *slot = -1;
  return UpdateSlotFile(folder, reason, set_aside, [&](SaveSlotFile* file) {
    *slot = file->NextQuickSlot(last_index, &payload->quick_save_number);
    return file->PutSlot(*slot, *payload, DrawSaveKey());
  });
}

SlotFileResult LoadSlotFromFile(const std::string& folder, int32_t slot, SaveSlotPayload* payload,
                                std::string* reason) {
  SaveSlotFile file;
  const SlotFileResult read =
      ReadForSlots(&file, folder, SlotFileResult::kCannotOpen, SlotFileResult::kCannotOpen, reason);
  if (read != SlotFileResult::kOk) return read;
  return file.ReadSlot(slot, payload) ? SlotFileResult::kOk : SlotFileResult::kAbnormal;
}

SlotFileResult ReadSlotSummaries(const std::string& folder, std::array<SaveSlotSummary, kSaveSlotCount>* summaries,
                                 std::string* reason) {
  summaries->fill(SaveSlotSummary{});
  SaveSlotFile file;
  // A file that is there but cannot be read is not "no saves": listing it as empty would make the
  // player believe them gone, while saving and loading refuse it. What was read before an error
  // is listed, every slot the index names beyond it as damaged.
  const SlotFileResult read = ReadForSlots(&file, folder, SlotFileResult::kNoFile, SlotFileResult::kAbnormal, reason);
  if (read == SlotFileResult::kNoFile) return read;
  return file.Summarize(summaries) == 0 && read == SlotFileResult::kOk ? SlotFileResult::kOk
                                                                       : SlotFileResult::kAbnormal;
}
