// Saving the running game into a slot of "gamesave.sav" and restoring one.
#include <cstring>

#include "engine/app/morvane.h"
#include "platform/system/clock.h"

namespace {

SaveTime Now() {
  const plat::LocalTime t = plat::GetLocalTime();
  return {static_cast<uint16_t>(t.year),   static_cast<uint16_t>(t.month),      static_cast<uint16_t>(t.day_of_week),
          static_cast<uint16_t>(t.day),    static_cast<uint16_t>(t.hour),       static_cast<uint16_t>(t.minute),
          static_cast<uint16_t>(t.second), static_cast<uint16_t>(t.millisecond)};
}

}  // namespace

// Saves the running game into slot 0..99; title null takes the current scene's. Other slots of the
// file survive any failure.
bool CMorvane::SaveGame(int32_t slot, const char* title) {
  WaitRenderIdle();
  if (slot < 0 || slot >= kSaveSlotCount) return false;
  SaveSlotPayload p;
  if (!MakeSavePayload(title, &p)) return false;
  std::string reason;
  SlotFileSetAside set_aside;
  const SlotFileResult result = SaveSlotToFile(scenario_.ini_config.save_folder, slot, p, &reason, &set_aside);
  return FinishSave(result, slot, p, reason, set_aside);
}

// The running game as a slot's payload; false without a scene, when there is nothing to come back
// to (no caller saves then).
bool CMorvane::MakeSavePayload(const char* title, SaveSlotPayload* out) {
  const SceneRecord* scene = scenario_.script.GetCurrentScene();
  if (scene == nullptr) return false;
  SaveSlotPayload& p = *out;
  std::memset(&p, 0, sizeof p);
  p.size = kSavePayloadSize;
  p.saved_at = Now();
  p.game_date = GameDate(SPTGetFlagValue(FLAG_MONTH), SPTGetFlagValue(FLAG_DAY));
  p.play_time =
      scenario_.settings.play_time + static_cast<int32_t>((plat::GetTickCount() - scenario_.run_start_time) / 1000);
  SetSaveTitle(&p, title != nullptr ? title : scene->title);
  p.background = stages_.stage_record.background;
  for (int i = 0; i < 3; ++i) {
    p.character_kg[i] = stages_.stage_record.character_ids[i];
    p.character_position[i] = stages_.stage_record.positions[i];
    p.fill_order[i] = stages_.stage_record.order[i];
  }
  p.quick_save_number = -1;
  p.reserved[0] = p.reserved[1] = -1;
  p.music = stages_.stage_record.music;
  p.cut_in = stages_.stage_record.shown_cg;
  p.act = scene->act;
  p.scene = scene->scene;
  p.jump = scene->jump;
  p.position = scenario_.script.GetPosition();
  std::memcpy(p.flags, scenario_.script_flags.Values(), sizeof p.flags);
  // Every screen that saves (and the quick save's question) stops the scene's stars or petals
  // first, which clears flag 48; the overlay a load must start again is the one the interpreter
  // kept to start after that screen.
  if (p.flags[FLAG_OVERLAY_KIND] == OVERLAY_NONE) {
    p.flags[FLAG_OVERLAY_KIND] = scenario_.script_state.overlay_kind;
    p.flags[FLAG_OVERLAY_PARAMETER] = scenario_.script_state.overlay_parameter;
  }
  return true;
}

// After the file's write of `slot`: the box of a failure, else the slot's summary and the last slot
// saved, after the box of a file that held nothing and was set aside for the save.
bool CMorvane::FinishSave(SlotFileResult result, int32_t slot, const SaveSlotPayload& payload,
                          const std::string& reason, const SlotFileSetAside& set_aside) {
  if (result != SlotFileResult::kOk) {
    ErrorBox(SlotFileBox(result, scenario_.ini_config.save_folder, reason).c_str());
    return false;
  }
  if (!set_aside.file.empty()) ErrorBox(SlotFileSetAsideBox(scenario_.ini_config.save_folder, set_aside).c_str());
  scenario_.save_slot_summaries[slot] = SummarizeSlot(payload);
  scenario_.settings.last_saved_slot = slot;
  return true;
}

// Restores slot 0..99 into the running game. The slot is read and checked completely, and its scene
// found, before anything of the running game changes.
bool CMorvane::LoadGame(int32_t slot) {
  WaitRenderIdle();
  SaveSlotPayload p;
  std::string reason;
  const SlotFileResult result = LoadSlotFromFile(scenario_.ini_config.save_folder, slot, &p, &reason);
  if (result != SlotFileResult::kOk) {
    ErrorBox(SlotFileBox(result, scenario_.ini_config.save_folder, reason).c_str());
    return false;
  }
  // The scene and the command to come back to are looked up on a reader of their own first: a
  // slot that names a scene or a position that is not there is refused with the running game
  // untouched.
  {
    CScript probe([this](const char* text) { ErrorBox(text); });
    probe.SetArchive(scenario_.script.GetArchive().GetString());
    if (!probe.Jump(p.act, p.scene, p.jump) || (p.position > 0 && !probe.SetPosition(p.position - 1))) {
      ErrorBox(SlotFileMessage(SlotFileResult::kAbnormal));
      return false;
    }
  }
  // The loaded game is the reader's own, also when a gallery's replay was running: it may be saved,
  // and its end is not a replay's end (the gallery it would return to is gone with the stage stack).
  scenario_.script_state.replay = false;
  stages_.stage_record.background = p.background;
  // Back in the order they were placed, so the drawing order is the saved one.
  for (int32_t s : p.fill_order) {
    if (s < 0 || s > 2 || p.character_kg[s] == -1) continue;
    SetKG(p.character_kg[s], p.character_position[s]);
  }
  stages_.stage_record.music = p.music;
  stages_.stage_record.shown_cg = p.cut_in;
  scenario_.script_flags.RestorePlayThrough(p.flags);
  if (!scenario_.script.Jump(p.act, p.scene, p.jump)) {
    ErrorBox(SlotFileMessage(SlotFileResult::kAbnormal));
    return false;
  }
  // One command back: the page that was showing when the game was saved is shown again.
  if (p.position > 0) scenario_.script.SetPosition(p.position - 1);
  return true;
}
