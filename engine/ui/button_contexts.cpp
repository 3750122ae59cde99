// The builders of the screens' button contexts: each pushes its context and adds the entries of
// its table that the game's state allows.
#include "engine/ui/button_contexts.h"

#include <algorithm>
#include <cstring>

#include "engine/app/morvane.h"

namespace bt = button_tables;

namespace {

// The endings the list shows: 0..10, then the extra ones 50..55.
constexpr int32_t kEndingCount = 11;
constexpr int32_t kExtraEndingFirst = 50;
constexpr int32_t kExtraEndingCount = 6;
// Flag 17 at 1 unlocks the extras' id 4.
constexpr int32_t kExtrasUnlockedFlag = 17;
constexpr int32_t kExtrasLockedId = 4;
// The title's continue button needs a last saved slot.
constexpr int32_t kContinueId = 3;
// Quick save and quick load of the message window, save and load of the system menu.
constexpr int32_t kQuickSaveId = 5, kQuickLoadId = 6;
constexpr int32_t kPopupSaveId = 2, kPopupLoadId = 3;
constexpr int32_t kSideButtonIds[2] = {11, 12};

}  // namespace

const ButtonContextTables* FindButtonContextTables(const char* name) {
  if (name == nullptr) return nullptr;
  for (const ButtonContextTables& c : kButtonContexts) {
    if (std::strcmp(c.name, name) == 0) return &c;
  }
  return nullptr;
}

// Pushes `name`, then loads `map_file` when not null. Each Push...Context below pushes the named
// context, adds its buttons and loads its hit map from "data.fpk" where it has one.
void CMorvane::PushButtonContext(const char* name, const char* map_file) {
  ui_.button_manager.Push(name);
  if (map_file != nullptr) ui_.button_manager.Load(map_file, kButtonMapArchive);
}

// Nothing when "Message" is already current. Quick save and load are left out during a replay, the
// option button unless flag 27 shows it.
void CMorvane::PushMessageContext() {
  if (std::strcmp(ui_.button_manager.GetContextName(), kMessageContextName) == 0) return;
  PushButtonContext(kMessageContextName, "meswindow.hmp");
  for (int32_t i = 0; i <= bt::kMessageOptionEntry; ++i) {
    const ButtonDef& def = bt::kMessageButtons[i];
    if (scenario_.script_state.replay && (def.id == kQuickSaveId || def.id == kQuickLoadId)) continue;
    if (def.id == bt::kMessageOptionId && SPTGetFlagValue(FLAG_STATUS_BUTTON) == 0) continue;
    AddButtonDef(def);
  }
}

// Adds the message window's option button once, or takes it away.
void CMorvane::SetMessageOptionButton(bool on) {
  if (!on) {
    ui_.button_manager.DeleteButton(bt::kMessageOptionId);
    return;
  }
  if (ui_.button_manager.FindButton(bt::kMessageOptionId).id == -1) {
    AddButtonDef(bt::kMessageButtons[bt::kMessageOptionEntry]);
  }
}

void CMorvane::SetMessageSideButton() {
  for (int32_t id : kSideButtonIds) ui_.button_manager.DeleteButton(id);
  AddButtonDef(bt::kMessageButtons[scenario_.settings.calendar_left != 0 ? 10 : 11]);
}

void CMorvane::PushPopupContext() {
  PushButtonContext(kPopupContextName, "popup.hmp");
  for (const ButtonDef& def : bt::kPopupButtons) {
    if (scenario_.script_state.replay && (def.id == kPopupSaveId || def.id == kPopupLoadId)) continue;
    AddButtonDef(def);
  }
}

// Menu 0 "Title" (continue only with a last saved slot), 1 "Omake" (id 4 only with flag 17 at 1), 2
// "Init"; any other menu pushes nothing.
void CMorvane::PushTitleContext(int32_t menu) {
  switch (menu) {
    case 0:
      PushButtonContext(kTitleContextName, nullptr);
      for (const ButtonDef& def : bt::kTitleButtons) {
        if (def.id == kContinueId && scenario_.settings.last_saved_slot == -1) continue;
        AddButtonDef(def);
      }
      break;
    case 1:
      PushButtonContext(kOmakeContextName, nullptr);
      for (const ButtonDef& def : bt::kOmakeButtons) {
        if (def.id == kExtrasLockedId && SPTGetFlagValue(kExtrasUnlockedFlag) != 1) continue;
        AddButtonDef(def);
      }
      break;
    case 2:
      PushButtonContext(kInitContextName, nullptr);
      for (const ButtonDef& def : bt::kInitButtons) AddButtonDef(def);
      break;
    default:
      break;
  }
}

void CMorvane::PushQueryContext() {
  PushButtonContext(kQueryContextName, nullptr);
  for (const ButtonDef& def : bt::kQueryButtons) AddButtonDef(def);
}

// The bars of the current choice; unless `bars_only`, the message window's buttons too.
void CMorvane::PushSelectContext(bool bars_only) {
  PushButtonContext(kSelectContextName, nullptr);
  // At most five bars exist, whatever the count says.
  const int32_t n = std::clamp(scenario_.choice_set.count, 0, bt::kSelectBarCount);
  const int32_t first = n == 3 ? bt::kSelectThreeBarsEntry : 0;
  for (int32_t i = 0; i < n; ++i) AddButtonDef(bt::kSelectButtons[first + i]);
  if (bars_only) return;
  for (size_t i = bt::kSelectWindowEntry; i < bt::kSelectButtons.size(); ++i) {
    const ButtonDef& def = bt::kSelectButtons[i];
    if (def.id == bt::kMessageOptionId && SPTGetFlagValue(FLAG_STATUS_BUTTON) == 0) continue;
    AddButtonDef(def);
  }
}

void CMorvane::PushBacklogContext() {
  PushButtonContext(kBacklogContextName, nullptr);
  for (const ButtonDef& def : bt::kBacklogButtons) AddButtonDef(def);
}

// The voice button of backlog line 0..3, moved by (dx, dy).
void CMorvane::AddBacklogVoiceButton(int32_t line, int32_t dx, int32_t dy) {
  if (line < 0 || line > 3) return;
  ButtonDef def = bt::kBacklogVoiceButton;
  def.id += line;
  def.hit = bt::Moved(def.hit, dx, dy);
  AddButtonDef(def);
}

// `save` chooses the save title over the load title; the tab of `page` (0..9) is left out.
void CMorvane::PushSaveLoadContext(bool save, int32_t page) {
  PushButtonContext(kSaveLoadContextName, "slmask.hmp");
  for (const ButtonDef& def : bt::kSaveLoadPageButtons) {
    if (def.id != page + 2) AddButtonDef(def);
  }
  AddButtonDef(save ? bt::kSaveLoadModeSave : bt::kSaveLoadModeLoad);
}

void CMorvane::SetSaveSlotButton(int32_t slot) {
  if (slot < 0 || slot >= static_cast<int32_t>(bt::kSaveSlotButtons.size())) return;
  ui_.button_manager.DeleteButton(bt::kSaveSlotFirstId + slot);
  AddButtonDef(bt::kSaveSlotButtons[slot]);
}

void CMorvane::RemoveSaveSlotButton(int32_t slot) {
  if (slot < 0 || slot >= static_cast<int32_t>(bt::kSaveSlotButtons.size())) return;
  ui_.button_manager.DeleteButton(bt::kSaveSlotFirstId + slot);
}

void CMorvane::PushSongContext() {
  PushButtonContext(kSongContextName, "song.hmp");
  for (const ButtonDef& def : bt::kSongButtons) AddButtonDef(def);
}

// The gallery's buttons but the tab of `category`.
void CMorvane::AddCGModeButtons(int32_t category) {
  for (int32_t i = 0; i < bt::kCGModeFixedCount; ++i) {
    const ButtonDef& def = bt::kCGModeButtons[i];
    if (i >= bt::kFirstTabEntry && def.id == category + 1) continue;
    AddButtonDef(def);
  }
}

// A thumbnail of place 0..7.
void CMorvane::AddCGThumbnailButton(int32_t place) {
  if (place < 0 || place > 7) return;
  AddButtonDef(bt::kCGModeButtons[bt::kCGModeThumbnailEntry + place]);
}

void CMorvane::AddReminiscenceButtons(int32_t category) {
  for (int32_t i = 0; i < bt::kReminiscenceFixedCount; ++i) {
    const ButtonDef& def = bt::kReminiscenceButtons[i];
    if (i >= bt::kFirstTabEntry && def.id == category + 1) continue;
    AddButtonDef(def);
  }
}

void CMorvane::AddReminiscenceSceneButton(int32_t place) {
  if (place < 0 || place > 3) return;
  AddButtonDef(bt::kReminiscenceButtons[bt::kReminiscenceSceneEntry + place]);
}

// Back, then destinations 1..5 each when its flag is set.
void CMorvane::PushMapContext(bool first, bool second, bool third, bool fourth, bool fifth) {
  PushButtonContext(kMapContextName, "map.hmp");
  AddButtonDef(bt::kMapButtons[0]);
  const bool shown[5] = {first, second, third, fourth, fifth};
  for (int32_t i = 0; i < 5; ++i) {
    if (shown[i]) AddButtonDef(bt::kMapButtons[1 + i]);
  }
}

// Back, then the button of each of the first seven active destinations whose jump / 10 is 1..7.
void CMorvane::PushMap2Context(const MapDestinations* destinations) {
  if (destinations == nullptr) return;
  PushButtonContext(kMap2ContextName, "mapmask.hmp");
  AddButtonDef(bt::kMapButtons[0]);
  for (int32_t i = 0; i < bt::kMapDestinationCount; ++i) {
    const MapDestination& d = destinations->entries[i];
    if (!d.active) continue;
    // Only a jump whose tens name a destination gets a button: the map screen can choose no other.
    const int32_t t = d.jump / 10;
    if (t >= 1 && t <= bt::kMapDestinationCount) AddButtonDef(bt::kMapButtons[t]);
  }
}

// Back and the button of each ending seen.
void CMorvane::PushEndListContext() {
  PushButtonContext(kEndListContextName, "ed.hmp");
  AddButtonDef(bt::kEndListButtons[0]);
  for (int32_t i = 0; i < kEndingCount; ++i) {
    if (scenario_.script_flags.GetEndingMark(i) == 1) AddButtonDef(bt::kEndListButtons[1 + i]);
  }
  for (int32_t i = 0; i < kExtraEndingCount; ++i) {
    if (scenario_.script_flags.GetEndingMark(kExtraEndingFirst + i) == 1) AddButtonDef(bt::kEndListButtons[12 + i]);
  }
}

// Back and the page tabs but that of `page`.
void CMorvane::PushStatusContext(int32_t page) {
  PushButtonContext(kStatusContextName, "status.hmp");
  for (size_t i = 0; i < bt::kStatusButtons.size(); ++i) {
    if (static_cast<int64_t>(i) != static_cast<int64_t>(page) + 1) AddButtonDef(bt::kStatusButtons[i]);
  }
}

void CMorvane::PushVoiceMessageContext() {
  PushButtonContext(kVoiceMessageContextName, nullptr);
  for (const ButtonDef& def : bt::kVoiceMessageButtons) AddButtonDef(def);
}
