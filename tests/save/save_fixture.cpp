/*
 * Helpers for the save-file tests: whole files read and written as raw bytes, integers read or
 * patched at byte offsets, settings, cells and slot payloads filled from a number `mark`, and a
 * scoped hook that fails chosen file operations. Scramble and Unscramble both go through
 * ScrambleSaveData with the key kept in the last four bytes, so the one call works both ways.
 */
#include "tests/save/save_fixture.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/data/save_scramble.h"

namespace save_test {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Out-of-range offsets give 0 instead of reading past the end; the bytes are copied in host order.
int32_t Int32At(const std::string& bytes, size_t offset) {
  int32_t v = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

uint16_t Uint16At(const std::string& bytes, size_t offset) {
  uint16_t v = 0;
  if (offset + 2 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 2);
  return v;
}

// The caller must keep offset + 4 within the string; nothing is checked here.
void PutInt32(std::string* bytes, size_t offset, int32_t value) {
  std::memcpy(bytes->data() + offset, &value, 4);
}

SystemState DefaultState() {
  SystemState state;
  SetDefaultSettingsBlock(&state.settings, "HOST", "player");
  ClearPersistentCells(*state.cells);
  return state;
}

SystemState MarkedState(int32_t mark) {
  SystemState state = DefaultState();
  // The remainders keep each setting in a small range for a non-negative mark, e.g. mark 205 gives
  // volume 3 and text speed 19.
  state.settings.music_volume = mark % 101;
  state.settings.text_speed = mark % 31;
  // MarkOf reads the mark back from this: mark 7 stores 1007 and gives 7 again.
  state.settings.play_time = 1000 + mark;
  state.settings.last_saved_slot = mark % 100;
  PersistentCellArray& c = *state.cells;
  c[kCellPictureSeen + 7] = CMaskedInt(1);
  c[kCellPictureSeen + 7999] = CMaskedInt(mark % 256);
  c[kCellEndingMarks + 3] = CMaskedInt(1);
  c[kCellReadMarks + 4999] = CMaskedInt(mark);
  c[kCellGameValues + 39] = CMaskedInt(-mark);
  c[kCellGlobalFlags + 19] = CMaskedInt(mark * 3);
  return state;
}

int32_t MarkOf(SystemState& state) {
  const int32_t play = state.settings.play_time;
  return play >= 1000 ? play - 1000 : -1;
}

std::string Unscramble(const std::string& file) {
  // The file must hold at least the four key bytes.
  std::string plain = file.substr(0, file.size() - 4);
  uint32_t key;
  std::memcpy(&key, file.data() + file.size() - 4, 4);
  ScrambleSaveData(key, plain.data(), plain.size());
  return plain;
}

std::string Scramble(const std::string& plain, uint32_t key) {
  std::string out = plain;
  ScrambleSaveData(key, out.data(), out.size());
  out.append(reinterpret_cast<const char*>(&key), 4);
  return out;
}

SaveSlotPayload MarkedPayload(int32_t mark) {
  SaveSlotPayload p;
  // Zeroing first also clears the padding and any field not set below, so two payloads made from
  // the same mark are equal byte for byte.
  std::memset(&p, 0, sizeof p);
  p.size = kSavePayloadSize;
  p.saved_at = {2026, 12, 1, 14, 15, 30, static_cast<uint16_t>(mark % 60), 250};
  p.game_date = 512;
  p.play_time = 3600 + mark;
  SetSaveTitle(&p, ("slot title " + std::to_string(mark)).c_str());
  p.background = 100 + mark;
  for (int i = 0; i < 3; ++i) {
    p.character_kg[i] = mark * 10 + i;
    p.character_position[i] = i;
    // Fill order 2, 1, 0 runs against the slot order.
    p.fill_order[i] = 2 - i;
  }
  p.quick_save_number = -1;
  p.reserved[0] = p.reserved[1] = -1;
  p.music = 5;
  p.cut_in = -1;
  p.act = 'A';
  p.scene = mark;
  p.jump = 1;
  p.position = 18;
  for (int i = 0; i < kScriptFlagCount; ++i) p.flags[i] = i * 7 + mark;
  return p;
}

FaultHook::FaultHook(Predicate predicate) : predicate_(std::move(predicate)) {
  // The hook is process-wide, so only one FaultHook may live at a time; the destructor clears it.
  plat::SetFileFaultHook(&Hook, this);
}

FaultHook::~FaultHook() {
  plat::SetFileFaultHook(nullptr, nullptr);
}

bool FaultHook::Hook(plat::FileOp op, const char* path, void* self) {
  auto* hook = static_cast<FaultHook*>(self);
  // The count rises on every operation, failed or not; a null path reaches the predicate as "".
  return hook->predicate_(op, hook->count_++, path != nullptr ? path : "");
}

}  // namespace save_test
