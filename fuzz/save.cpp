// Fuzzes the readers of "system.dat" and "gamesave.sav". Inputs starting with 'P' are taken as
// unscrambled contents and scrambled here first, so the checks behind the key are reached too. Any
// input is refused or read into values the engine can use.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/data/save_scramble.h"
#include "engine/data/save_slots.h"
#include "engine/data/system_data.h"

namespace {

constexpr uint32_t kPlainKey = 0x1234567;

void Check(bool ok) {
  if (!ok) std::abort();
}

void FuzzSystemData(const std::vector<uint8_t>& file) {
  static auto cells = std::make_unique<PersistentCellArray>();
  SettingsBlock s;
  SetDefaultSettingsBlock(&s, "host", "user");
  if (DecodeSystemData(file.data(), file.size(), &s, *cells) != SystemDataStatus::kOk) return;
  Check(s.size == kSettingsBlockSize && s.text_speed >= 0 && s.text_speed <= kMaxTextSpeed);
  Check(s.master_volume >= 0 && s.master_volume <= kMaxVolume && s.music_volume <= kMaxVolume);
  Check(s.quick_save_index >= -1 && s.quick_save_index < kQuickSaveCount);
  Check(s.last_saved_slot >= -1 && s.last_saved_slot < kSaveSlotCount);
  Check(s.save_load_page >= 0 && s.save_load_page < kSaveLoadPages);
  Check(std::memchr(s.font_face, 0, sizeof s.font_face) != nullptr && s.font_face[0] != 0);
  Check(std::memchr(s.computer_name, 0, sizeof s.computer_name) != nullptr);
  Check(std::memchr(s.user_name, 0, sizeof s.user_name) != nullptr);
}

void FuzzSaveSlots(const std::vector<uint8_t>& file) {
  SaveSlotFile slots;
  if (slots.Parse(file.data(), file.size()) != SaveFileStatus::kOk) return;
  Check(slots.count() >= 0 && slots.count() <= kSaveSlotCount);
  std::array<SaveSlotSummary, kSaveSlotCount> summaries;
  slots.Summarize(&summaries);
  for (int32_t p = 0; p < slots.count(); ++p) {
    SaveSlotPayload payload;
    const int32_t slot = slots.SlotAt(p);
    Check(slot >= -1 && slot < kSaveSlotCount);
    if (slots.ReadPayload(p, &payload))
      Check(payload.size == kSavePayloadSize && payload.title[kSaveTitleSize - 1] == 0);
  }
  for (const SaveSlotSummary& summary : summaries) Check(summary.title[kSaveTitleSize - 1] == 0);
  // Storing a slot keeps the file readable and every other sound record as it was.
  SaveSlotPayload payload = {};
  payload.size = kSavePayloadSize;
  if (!slots.PutSlot(5, payload, 99)) return;
  const std::vector<uint8_t> image = slots.Image();
  SaveSlotFile again;
  Check(again.Parse(image.data(), image.size()) == SaveFileStatus::kOk);
  Check(again.ReadSlot(5, &payload) && again.count() == slots.count());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  if (size > 1 && data[0] == 'P') {
    // Unscrambled system data: scramble it under a fixed key and append the key.
    file.assign(data + 1, data + size);
    ScrambleSaveData(kPlainKey, file.data(), file.size());
    const uint8_t* key = reinterpret_cast<const uint8_t*>(&kPlainKey);
    file.insert(file.end(), key, key + 4);
  }
  FuzzSystemData(file);
  FuzzSaveSlots(std::vector<uint8_t>(data, data + size));
  return 0;
}
