// The picture commands of the scenario. A background named by a command is only noted as pending;
// the interpreter loads it once the batch is over. Characters are placed in the three character
// slots at once; their moves and motions end in the character-slot upkeep of the frame step.
#include "engine/script/picture_opcodes.h"

#include "engine/app/morvane.h"
#include "engine/data/picture_texts.h"

namespace picture_opcodes {
namespace {

constexpr int32_t kPictureIdCount = 8000;
constexpr uint32_t kSwayFrames = 20;
constexpr uint32_t kCollapseFrames = 60;
constexpr int32_t kAuraPeriod = 60;
constexpr int32_t kAuraTexture = 22;
constexpr int32_t kAuraMaskTexture = 12;

// The picture-table entry of a command's id, or null (after the box) outside the table.
const ResourceEntry* PictureEntry(CMorvane& app, int32_t id) {
  if (id < 0 || id >= kPictureIdCount) {
    app.ScriptError("%s", picture_texts::kScriptCgRange);
    return nullptr;
  }
  return &app.Scenario().resource_tables.pictures[id];
}

// The slot of the character at `position`, or -1 after the box with `missing`.
int32_t CharacterAt(CMorvane& app, int32_t position, const char* missing) {
  const int32_t slot = app.FindCharacterAt(position);
  if (slot < 0) app.ScriptError("%s", missing);
  return slot;
}

}  // namespace

bool Picture(CMorvane& app, const ScriptCommand& c) {
  const ResourceEntry* entry = PictureEntry(app, c.a7);
  if (entry == nullptr) return true;
  if (entry->kind == RESOURCE_CG) {
    app.Scenario().script_state.pending_background = c.a7;
  } else if (entry->kind == RESOURCE_KG) {
    app.SetKG(c.a7, c.a3);
  }
  return true;
}

bool PictureOff(CMorvane& app, const ScriptCommand& c) {
  const ResourceEntry* entry = PictureEntry(app, c.a7);
  if (entry == nullptr) return true;
  StageRecord& r = app.Stages().stage_record;
  if (entry->kind == RESOURCE_CG) {
    // Only forgotten: the picture stays on surface 0 until another one is loaded.
    r.background = -1;
  } else if (entry->kind == RESOURCE_KG) {
    int32_t slot = -1;
    for (int32_t i = 0; i < 3 && slot < 0; ++i) {
      if (r.character_ids[i] == c.a7) slot = i;
    }
    if (slot < 0) slot = app.FindCharacterAt(c.a3);
    if (slot >= 0) app.ClearKG(slot);
  }
  return true;
}

bool Character(CMorvane& app, const ScriptCommand& c) {
  const int32_t slot = CharacterAt(app, c.a3, picture_texts::kNoCharacterAt);
  if (slot < 0) return true;
  StageRecord& r = app.Stages().stage_record;
  CharacterSlot& s = app.Scene().character_slots[slot];
  // A move still under way is cut short: the new one starts from where the old one was going.
  if (s.target_position != -1) s.position = s.target_position;
  s.target_position = c.a4;
  s.pending_picture = c.a7 == r.character_ids[slot] ? -1 : c.a7;
  const uint32_t now = app.GetFrameCount();
  s.start_frame = now;
  s.end_frame = now + static_cast<uint32_t>(app.GetTransitionTime());
  s.interpolation_mode = app.SPTGetFlagValue(FLAG_CHARACTER_MODE);
  if (c.a7 != -1) r.character_ids[slot] = c.a7;
  r.positions[slot] = c.a4;
  return true;
}

bool ClearCharacters(CMorvane& app, const ScriptCommand&) {
  for (int32_t i = 0; i < 3; ++i) app.ClearKG(i);
  return false;
}

bool Shake(CMorvane& app, const ScriptCommand& c) {
  const bool on = c.a7 == 40;
  const int32_t slot = CharacterAt(app, c.a5, on ? picture_texts::kShakeOnNone : picture_texts::kShakeOffNone);
  if (slot >= 0) app.Scene().character_slots[slot].shake = on ? 1 : 0;
  return false;
}

bool Motion(CMorvane& app, const ScriptCommand& c) {
  const bool sway = c.a7 == 42;
  const int32_t slot = CharacterAt(app, c.a5, sway ? picture_texts::kSwayNone : picture_texts::kCollapseNone);
  if (slot < 0) return false;
  CharacterSlot& s = app.Scene().character_slots[slot];
  const uint32_t now = app.GetFrameCount();
  s.motion_kind = sway ? kMotionSway : kMotionCollapse;
  s.start_frame = now;
  s.end_frame = now + (sway ? kSwayFrames : kCollapseFrames);
  return false;
}

bool Aura(CMorvane& app, const ScriptCommand& c) {
  const int32_t slot = CharacterAt(app, c.a5, picture_texts::kNoCharacterAt);
  if (slot < 0) return false;
  CharacterSlot& s = app.Scene().character_slots[slot];
  s.aura = 1;
  s.aura_start = app.GetFrameCount();
  s.aura_period = kAuraPeriod;
  app.LoadTexture(picture_texts::kAuraPicture, kAuraTexture, nullptr);
  app.LoadTexture(picture_texts::kAuraMask, kAuraMaskTexture, nullptr);
  return false;
}

bool AuraOff(CMorvane& app, const ScriptCommand& c) {
  const int32_t slot = CharacterAt(app, c.a5, picture_texts::kNoCharacterAt);
  if (slot < 0) return false;
  CharacterSlot& s = app.Scene().character_slots[slot];
  if (s.aura == 0) {
    app.ScriptError("%s", picture_texts::kNoAura);
    return false;
  }
  s.aura = 0;
  app.WaitRenderIdle();
  app.GetTexture(kAuraTexture)->Release();
  app.GetTexture(kAuraMaskTexture)->Release();
  return false;
}

}  // namespace picture_opcodes
