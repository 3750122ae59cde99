// The standing-character layer, drawn by the render thread between the lower sprites and the
// message window, from the render copies of the character slots in the stage record's order.
#include "engine/render/character_layer.h"

#include "engine/app/morvane.h"
#include "engine/render/draw_command.h"

namespace {

// The screen size places position codes beyond the right edge (units digit 4) and at the bottom
// edge (tens digits 2 and 3 and the default).
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kAuraTexture = 22;
constexpr int kAuraMaskTexture = 12;

// Collapse: the frame each phase ends (sway left, right, left, then the fall).
constexpr uint32_t kCollapsePhaseEnd[4] = {3, 9, 12, 60};

// With d = 20, dy goes 0, 50 at e = 5, 100 at e = 10, then back down to 50 at e = 15. When d <= 1
// or e > d the pose is left alone.
void SwayOffset(uint32_t e, uint32_t d, int32_t position, CharacterPose* pose) {
  if (d <= 1 || e > d) return;
  const int64_t se = e;
  const int64_t sd = d;
  const int64_t dy = e < d / 2 ? se * 200 / sd : (sd - se) * 200 / sd;
  // A character standing below the screen rises into view instead of dipping.
  pose->dy = static_cast<int32_t>(IsCharacterBelowScreen(position) ? -dy : dy);
}

// Each case measures e from its phase's start (0, 3, 9, 12). Phase 0 would reach dx -58 and dy 14
// at e = 3. The fall starts at dy 56 and adds 800/48 px and 22/48 of rotation per frame, reaching
// rotation 21 by e = 59.
void CollapseOffset(int phase, uint32_t e, CharacterPose* pose) {
  switch (phase) {
    case 0:
      pose->dx = -static_cast<int32_t>(e * 58 / 3);
      pose->dy = static_cast<int32_t>(e * 14 / 3);
      break;
    case 1:
      pose->dx = static_cast<int32_t>((e - 3) * 116 / 6) - 58;
      pose->dy = static_cast<int32_t>((e - 3) * 28 / 6 + 14);
      break;
    case 2:
      pose->dx = -static_cast<int32_t>((e - 9) * 116 / 3 + 58);
      pose->dy = static_cast<int32_t>((e - 9) * 14 / 3 + 42);
      break;
    default:
      pose->dy = static_cast<int32_t>((e - 12) * 800 / 48 + 56);
      pose->rotation = static_cast<int32_t>((e - 12) * 22 / 48);
      break;
  }
}

}  // namespace

// The units digit picks the column. Codes 3 and 4 put the centre one full width beyond the left or
// right edge, and 7..9 fall back to the centre, 400. For example, code 12 gives x 600.
int GetCharacterX(int code, int width, int32_t flag_x) {
  if (code >= kFlagPositionBase) return flag_x;
  switch (code % 10) {
    case 0:
      return 200;
    case 1:
      return 400;
    case 2:
      return 600;
    case 3:
      return -width;
    case 4:
      return kScreenWidth + width;
    case 5:
      return 300;
    case 6:
      return 500;
    default:
      return 400;
  }
}

// The tens digit picks the row: 1 lies wholly above the top, 2 just below the bottom, and 3 half
// off the bottom. Tens 0 and 4..9 stand on the bottom edge.
int GetCharacterY(int code, int height, int32_t flag_y) {
  if (code >= kFlagPositionBase) return flag_y;
  switch (code / 10) {
    case 1:
      return -height;
    case 2:
      return kScreenHeight;
    case 3:
      return kScreenHeight - height / 2;
    default:
      return kScreenHeight - height;
  }
}

bool IsCharacterBelowScreen(int code) {
  return code < kFlagPositionBase && code / 10 == 2;
}

// Both e and d are unsigned differences from start_frame. For a move, the x flags come from index
// 0 and the y flags from index 1 of each flag pair.
CharacterPose GetCharacterPose(const CharacterSlot& k, uint32_t t, int32_t w, int32_t h) {
  CharacterPose pose;
  const uint32_t e = t - k.start_frame;
  const uint32_t d = k.end_frame - k.start_frame;
  int phase = 0;
  if (k.motion_kind == kMotionCollapse) {
    while (phase < 4 && e >= kCollapsePhaseEnd[phase]) ++phase;
    if (phase == 4) return pose;
  }
  pose.drawn = true;
  // A zero span leaves the character at `position` even when a target is set.
  if (k.target_position != -1 && d != 0) {
    const int32_t duration = static_cast<int32_t>(d);
    const int32_t elapsed = static_cast<int32_t>(e);
    pose.x =
        Interpolate(GetCharacterX(k.position, w, k.position_flags[0]),
                    GetCharacterX(k.target_position, w, k.target_flags[0]), duration, elapsed, k.interpolation_mode);
    pose.y =
        Interpolate(GetCharacterY(k.position, h, k.position_flags[1]),
                    GetCharacterY(k.target_position, h, k.target_flags[1]), duration, elapsed, k.interpolation_mode);
  } else {
    pose.x = GetCharacterX(k.position, w, k.position_flags[0]);
    pose.y = GetCharacterY(k.position, h, k.position_flags[1]);
  }
  if (k.motion_kind == kMotionSway) SwayOffset(e, d, k.position, &pose);
  if (k.motion_kind == kMotionCollapse) CollapseOffset(phase, e, &pose);
  return pose;
}

// True when the pose can differ between frames with no script change: a move with a nonzero span,
// any motion kind, a shake or an aura.
bool CharacterChangesByItself(const CharacterSlot& slot) {
  const bool moving = slot.target_position != -1 && slot.end_frame != slot.start_frame;
  return moving || slot.motion_kind != 0 || slot.shake != 0 || slot.aura != 0;
}

void AddCharacterShake(CharacterPose* pose, RandomStream* random) {
  // The value is cast to unsigned before % so that a negative draw cannot give a negative
  // remainder.
  pose->dx += static_cast<int32_t>(static_cast<uint32_t>(random->Next()) % 8) - 4;
  pose->dy += static_cast<int32_t>(static_cast<uint32_t>(random->Next()) % 8);
}

int32_t GetAuraLevel(const CharacterSlot& k, uint32_t t) {
  // The script always sets a period; a record without one glows not at all rather than dividing
  // by zero.
  if (k.aura_period <= 0) return 0;
  const uint32_t period = static_cast<uint32_t>(k.aura_period);
  // For example, a period of 60 and t 90 frames after aura_start give 30 * 255 / 60 = 127. The
  // unsigned subtraction keeps this valid across counter wrap.
  return static_cast<int32_t>((t - k.aura_start) % period * 255 / period);
}

// Draws the standing characters from the render copies at snapshot frame t (render thread).
void CMorvane::RenderCharacters(uint32_t t) {
  const StageRecord& order = Handoff().render_stage_record;
  for (int p = 0; p < 3; ++p) {
    // Each of the three draw places names a slot. Values outside 0..2 leave that place empty.
    const int32_t s = order.order[p];
    if (s < 0 || s > 2) continue;
    const CharacterSlot& k = Handoff().render_character_slots[s];
    if (k.used == 0) continue;
    // Copies the name into a buffer one byte longer, so the lookup gets a terminated string even
    // when the name fills its whole array.
    char name[sizeof k.name + 1] = {};
    for (size_t i = 0; i < sizeof k.name && k.name[i] != 0; ++i) name[i] = k.name[i];
    CDD9Texture* picture = graphics_.kg_manager.Get(CQVString(name));
    const int32_t w = picture->GetWidth();
    const int32_t h = picture->GetHeight();
    CharacterPose pose = GetCharacterPose(k, t, w, h);
    if (!pose.drawn) continue;
    // Shake is drawn from the render copy's generator, after the pose has been computed.
    if (k.shake != 0) AddCharacterShake(&pose, &handoff_.render_random);
    // pose.x is the centre, so half the width is taken off; the sway, collapse and shake offsets
    // are added last.
    const int32_t left = pose.x - w / 2 + pose.dx;
    const int32_t top = pose.y + pose.dy;
    const plat::GfxRect dest{left, top, left + w, top + h};
    picture->SetAlpha(255);
    picture->SetTintAmount(0);
    // Rotation turns about the middle of the bottom edge. A zero rotation is set explicitly so
    // nothing is kept from an earlier frame.
    if (pose.rotation > 0) {
      picture->SetRotation(pose.rotation, w / 2, h);
    } else {
      picture->SetRotation(0, 0, 0);
    }
    picture->Draw(&dest, nullptr, true);
    if (k.aura != 0) {
      CDD9Texture* aura = GetTexture(kAuraTexture);
      const int32_t aw = aura->GetWidth();
      // The aura runs from the top of the screen for its own height, centred on the character's x
      // without any offsets.
      const plat::GfxRect aura_dest{pose.x - aw / 2, 0, pose.x + aw / 2, aura->GetHeight()};
      aura->DrawMultiTexture(&aura_dest, nullptr, GetTexture(kAuraMaskTexture), GetAuraLevel(k, t));
    }
  }
}
