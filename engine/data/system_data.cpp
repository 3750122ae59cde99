#include "engine/data/system_data.h"

#include <cstring>

#include "engine/data/safe_file.h"
#include "engine/data/save_scramble.h"
#include "engine/data/save_texts.h"
#include "platform/system/file.h"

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

SystemDataStatus ReadOne(const std::string& path, std::string* bytes, SettingsBlock* settings,
                         PersistentCellSpan cells) {
  switch (save_files::ReadSmallFile(path, kSystemDataMaxFileSize, bytes)) {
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

bool RotateSystemBackups(const std::string& folder) {
  using save_files::JoinPath;
  for (int n = kSystemBackupCount - 2; n >= 0; --n) {
    const std::string from = JoinPath(folder, SystemBackupName(n).c_str());
    if (plat::FileExists(from.c_str()) &&
        !plat::MoveFile(from.c_str(), JoinPath(folder, SystemBackupName(n + 1).c_str()).c_str())) {
      return false;
    }
  }
  const std::string current = JoinPath(folder, kSystemDataName);
  if (!plat::FileExists(current.c_str())) return true;
  // Copied, not renamed, so that "system.dat" never goes missing while the new one is not in place.
  std::string bytes;
  if (save_files::ReadSmallFile(current, kSystemDataMaxFileSize, &bytes) == save_files::ReadResult::kOk) {
    return save_files::WriteFileSafely(folder, SystemBackupName(0).c_str(), bytes.data(), bytes.size());
  }
  // An unreadable or oversized old file is kept as it is, for the player to examine.
  return save_files::ReplaceFile(folder, current, JoinPath(folder, SystemBackupName(0).c_str()));
}

bool CopySystemDatBackup(const std::string& folder, const char* source) {
  std::string bytes;
  if (save_files::ReadSmallFile(save_files::JoinPath(folder, source), kSystemDataMaxFileSize, &bytes) !=
      save_files::ReadResult::kOk) {
    return false;
  }
  return save_files::WriteFileSafely(folder, kSystemDataLastGood, bytes.data(), bytes.size());
}

bool SaveSystemDataFile(const std::string& folder, const char* name, const SettingsBlock& settings,
                        PersistentCellSpan cells, int32_t extra_play_seconds) {
  using save_files::JoinPath;
  if (name == nullptr) name = kSystemDataName;
  std::string old_bytes;
  if (save_files::ReadSmallFile(JoinPath(folder, name), kSystemDataMaxFileSize, &old_bytes) ==
      save_files::ReadResult::kCannotOpen) {
    return false;
  }
  const std::vector<uint8_t> bytes = EncodeSystemData(settings, cells, extra_play_seconds, DrawSaveKey());
  // Written whole before the backups turn over, so a failed write leaves them as they were.
  plat::AtomicFileWriter writer;
  if (!save_files::BeginSafeWrite(&writer, JoinPath(folder, name), bytes.data(), bytes.size())) return false;
  if (std::strcmp(name, kSystemDataName) == 0 && !RotateSystemBackups(folder)) return false;
  return writer.Commit();
}

SystemDataLoad LoadSystemDataFile(const std::string& folder, const char* name, SettingsBlock* settings,
                                  PersistentCellSpan cells) {
  using save_files::JoinPath;
  const bool main_file = name == nullptr || std::strcmp(name, kSystemDataName) == 0;
  if (name == nullptr) name = kSystemDataName;
  SystemDataLoad result;
  std::string bytes;
  result.status = ReadOne(JoinPath(folder, name), &bytes, settings, cells);
  if (result.status == SystemDataStatus::kOk) {
    result.loaded_from = name;
  } else if (main_file && result.status != SystemDataStatus::kMissing) {
    // Only a damaged file is recovered: one that is gone was deleted to start afresh.
    std::vector<std::string> candidates = {kSystemDataLastGood};
    for (int n = 0; n < kSystemBackupCount; ++n) candidates.push_back(SystemBackupName(n));
    for (const std::string& candidate : candidates) {
      if (ReadOne(JoinPath(folder, candidate.c_str()), &bytes, settings, cells) == SystemDataStatus::kOk) {
        result.loaded_from = candidate;
        break;
      }
    }
  }
  if (!result.loaded_from.empty() && result.loaded_from != kSystemDataLastGood) {
    save_files::WriteFileSafely(folder, kSystemDataLastGood, bytes.data(), bytes.size());
  }
  return result;
}
