// Script flags, the result register, operands and the scenario marks.
#include "engine/script/script_flags.h"

#include <cstdarg>
#include <cstdio>

ScriptFlags::ScriptFlags(PersistentCells* cells, ErrorSink error_sink)
    : cells_(cells), error_sink_(std::move(error_sink)) {}

// Formats the message into a 256-byte buffer, so a longer text is cut off by vsnprintf; when no
// sink was given, the text is dropped.
void ScriptFlags::Report(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (error_sink_) error_sink_(text);
}

// A number outside 0..kFlagCount-1 is reported and nothing is written. Flags below
// PersistentCells::kFlagCount go both to flags_ and to their persistent cell.
void ScriptFlags::SetFlagValue(int32_t flag, int32_t value) {
  if (flag < 0 || flag >= kFlagCount) {
    Report(flag_texts::kSetFlagRange, flag, value);
    return;
  }
  flags_[flag] = value;
  if (flag < PersistentCells::kFlagCount) cells_->Set(PersistentCells::kFlagBase + flag, value);
}

int32_t ScriptFlags::GetFlagValue(int32_t flag) {
  if (flag < 0 || flag >= kFlagCount) {
    Report(flag_texts::kGetFlagRange, flag);
    return -1;
  }
  // For the low flags the cell is read, not flags_, so the cell's value is the one scripts see.
  if (flag < PersistentCells::kFlagCount) return cells_->Get(PersistentCells::kFlagBase + flag);
  return flags_[flag];
}

uint64_t ScriptFlags::Digest() {
  // FNV-1a over the values' bytes.
  uint64_t digest = 14695981039346656037ull;
  auto add = [&digest](int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    // Bytes are taken from low to high, so the digest does not depend on the platform's byte
    // order.
    for (int shift = 0; shift < 32; shift += 8) {
      digest ^= (bits >> shift) & 0xFFu;
      digest *= 1099511628211ull;
    }
  };
  // Goes through GetFlagValue, so the low flags are hashed from the persistent cells.
  for (int32_t flag = 0; flag < kFlagCount; ++flag) add(GetFlagValue(flag));
  add(result_register_);
  return digest;
}

// The output is zeroed first, so every false return leaves 0 in it.
bool ScriptFlags::GetOperand(int32_t kind, int32_t value, int32_t* out) {
  *out = 0;
  if (kind == 0) {
    if (value == -1) {
      *out = result_register_;
      return true;
    }
    if (value >= kFlagCount) {
      Report(flag_texts::kOperandRange, value);
      return false;
    }
    *out = GetFlagValue(value);
    return true;
  }
  if (kind == 1) {
    *out = value;
    return true;
  }
  Report(flag_texts::kOperandKind, kind);
  return false;
}

// Converts milliseconds to frames at 60 per second. For example, 500 ms gives 500*60/1000 = 30
// frames, and 10 ms gives 0, which becomes 1. A stored 0 returns 30 without touching the flag. Any
// other value is cleared once it is used, so it applies to one transition only.
int32_t ScriptFlags::GetTransitionTime() {
  int32_t ms = GetFlagValue(FLAG_CHARACTER_TIME);
  if (ms == 0) return 30;
  // In 64 bits: a flag may hold any value.
  auto frames = static_cast<int32_t>(static_cast<int64_t>(ms) * 60 / 1000);
  SetFlagValue(FLAG_CHARACTER_TIME, 0);
  return frames == 0 ? 1 : frames;
}

void ScriptFlags::StartNewGame() {
  for (int i = 0; i < kFlagCount; ++i) {
    // The low flags are copied back from the cells and every play-through flag is set to 0.
    flags_[i] = i < PersistentCells::kFlagCount ? cells_->Get(PersistentCells::kFlagBase + i) : 0;
  }
}

// The values array is indexed by flag number and must hold kFlagCount entries. Entries below
// PersistentCells::kFlagCount are not read.
void ScriptFlags::RestorePlayThrough(const int32_t* values) {
  for (int i = PersistentCells::kFlagCount; i < kFlagCount; ++i) flags_[i] = values[i];
}

int32_t ScriptFlags::GetReadMark(int32_t scene) {
  if (scene < 0 || scene >= PersistentCells::kReadMarkCount) return 0;
  return cells_->Get(PersistentCells::kReadMarkBase + scene);
}

void ScriptFlags::SetReadMark(int32_t scene, int32_t position) {
  if (scene < 0 || scene >= PersistentCells::kReadMarkCount) return;
  cells_->Set(PersistentCells::kReadMarkBase + scene, position);
}

void ScriptFlags::SetEndingMark(int32_t ending, int32_t value) {
  if (ending < 0 || ending >= PersistentCells::kEndingCount) return;
  cells_->Set(PersistentCells::kEndingBase + ending, value);
}

int32_t ScriptFlags::GetEndingMark(int32_t ending) {
  if (ending < 0 || ending >= PersistentCells::kEndingCount) return 0;
  return cells_->Get(PersistentCells::kEndingBase + ending);
}

void ScriptFlags::CheckAllEndings() {
  int reached = 0;
  // Only a mark equal to exactly 1 counts as reached; any other nonzero value does not.
  for (int i = 0; i < 10; ++i) reached += GetEndingMark(i) == 1 ? 1 : 0;
  result_register_ = reached == 10 ? 1 : 0;
  // Written through SetFlagValue, so the result also reaches the persistent cells when flag 3 lies
  // below PersistentCells::kFlagCount.
  SetFlagValue(FLAG_ALL_ENDINGS, result_register_);
}

void ScriptFlags::ClearAutoChoices() {
  for (int32_t& c : auto_choices_) c = -1;
  auto_choice_index_ = 0;
}

void ScriptFlags::SetAutoChoice(int32_t index, int32_t choice) {
  if (index < 0 || index >= kAutoChoiceCount) return;
  auto_choices_[index] = choice;
}

// Hands out entries in index order. Once kAutoChoiceCount entries have been read it gives -1, as
// does any entry left at its cleared value.
int32_t ScriptFlags::NextAutoChoice() {
  if (auto_choice_index_ >= kAutoChoiceCount) return -1;
  return auto_choices_[auto_choice_index_++];
}
