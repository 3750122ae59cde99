// Shared pieces of the save-file tests: a save folder, filled settings and cells, file helpers and
// a fault hook that fails chosen file operations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/save_slots.h"
#include "engine/data/system_data.h"
#include "platform/system/file.h"
#include "tests/support/temp_dir.h"

namespace save_test {

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
int32_t Int32At(const std::string& bytes, size_t offset);
uint16_t Uint16At(const std::string& bytes, size_t offset);
void PutInt32(std::string* bytes, size_t offset, int32_t value);

// Settings and cells that differ from the defaults in every stored range; `mark` varies them.
struct SystemState {
  SettingsBlock settings;
  std::unique_ptr<PersistentCellArray> cells = std::make_unique<PersistentCellArray>();
};
SystemState DefaultState();
SystemState MarkedState(int32_t mark);
// The value by which MarkedState made a state, read back from loaded data (-1 for the defaults).
int32_t MarkOf(SystemState& state);

// The unscrambled bytes of a system.dat image (without the key).
std::string Unscramble(const std::string& file);
// Scrambles plain bytes with `key` and appends the key.
std::string Scramble(const std::string& plain, uint32_t key);

// A payload with every field set from `mark`.
SaveSlotPayload MarkedPayload(int32_t mark);

// Fails file operations through plat::SetFileFaultHook while it lives. The predicate sees the
// operation and its running number among all operations (from 0).
class FaultHook {
 public:
  using Predicate = std::function<bool(plat::FileOp op, int64_t number, const std::string& path)>;
  explicit FaultHook(Predicate predicate);
  ~FaultHook();
  int64_t operations() const { return count_; }

 private:
  static bool Hook(plat::FileOp op, const char* path, void* self);
  Predicate predicate_;
  int64_t count_ = 0;
};

}  // namespace save_test
