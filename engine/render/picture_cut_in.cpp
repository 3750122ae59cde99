// The picture cut-in: stage 14 brings one picture into the middle of the screen in 30 frames
// (flying in, along a curve, in strips, spinning or in a white flash), and the picture stays there,
// drawn by the render snapshot, until the script removes it.
#include "engine/app/morvane.h"

namespace {

constexpr int32_t kCutInTexture = 13;
constexpr int32_t kTargetX = 400;
constexpr int32_t kTargetY = 200;
constexpr int32_t kEntryFrames = 30;
constexpr int32_t kStripHeight = 32;
constexpr int32_t kScreenWidth = 800;

enum CutInStageState : int32_t { kCutInSetUp = 0, kCutInRunning = 100, kCutInLeave = 900 };

enum EntryMode : int32_t {
  kEntryNone = -1,
  kEntryFade = 0,
  kEntrySlide = 1,
  kEntryCurve = 2,
  kEntryStrips = 3,
  kEntrySpin = 4,
  kEntryFlash = 5,
};

enum EntryEdge : int32_t { kFromAbove = 1, kFromBelow = 2, kFromLeft = 3, kFromRight = 4 };

struct PictureCutInState {
  int32_t picture = -1;
  int32_t entry_mode = kEntryNone;
  int32_t entry_edge = 0;
  uint32_t start_frame = 0;
  uint32_t end_frame = 0;
  int32_t target_x = kTargetX, target_y = kTargetY;
  int32_t start_x = 0, start_y = 0;
  // Mode 2: the curve's control point; mode 3 keeps the strip count in control_y.
  int32_t control_x = 0, control_y = 0;
  int32_t width = 0, height = 0;
};

PictureCutInState g_picture_cut_in;

void SetStartPoint(PictureCutInState& c) {
  const int32_t w = c.width, h = c.height;
  switch (c.entry_mode) {
    case kEntryNone:
    case kEntryFade:
    case kEntryFlash:
      c.start_x = kTargetX - w / 2;
      c.start_y = kTargetY - h / 2;
      break;
    case kEntrySlide:
      c.start_x = c.target_x;
      c.start_y = c.target_y;
      if (c.entry_edge == kFromAbove) c.start_y = -h / 2;
      if (c.entry_edge == kFromBelow) c.start_y = 400 + h / 2;
      if (c.entry_edge == kFromLeft) c.start_x = -w / 2;
      if (c.entry_edge == kFromRight) c.start_x = kScreenWidth + w / 2;
      break;
    case kEntryCurve:
      c.start_x = 400;
      c.start_y = 400 + h / 2;
      c.control_x = 400;
      c.control_y = 0;
      if (c.entry_edge == kFromAbove || c.entry_edge == kFromLeft) {
        c.start_x = 0;
        c.control_x = 200;
      } else if (c.entry_edge == kFromBelow || c.entry_edge == kFromRight) {
        c.start_x = kScreenWidth;
        c.control_x = 600;
      }
      break;
    case kEntryStrips:
      c.start_x = kTargetX + w / 2;
      c.start_y = kTargetY - h / 2;
      c.control_y = h / kStripHeight;
      break;
    default:
      break;
  }
}

}  // namespace

// The picture cut-in is stage 14; its picture (texture slot 13) stays drawn while the scene's
// cut-in flag (cg_shown) is set.
void CMorvane::PrepareCutInStage(int32_t picture, int32_t entry_mode, int32_t entry_edge) {
  PictureCutInState& c = g_picture_cut_in;
  c.picture = picture;
  c.entry_mode = entry_mode;
  c.entry_edge = entry_edge;
  c.start_frame = c.end_frame = GetFrameCount();
  c.target_x = kTargetX;
  c.target_y = kTargetY;
  const CDD9Texture& texture = graphics_.textures[kCutInTexture];
  c.width = texture.GetWidth();
  c.height = texture.GetHeight();
  scene_.cg_shown = 0;
}

void CMorvane::StageCutIn() {
  PictureCutInState& c = g_picture_cut_in;
  int32_t& sub_state = stages_.stage_record.sub_states[GAMESTAGE_CUTIN];
  const uint32_t now = GetFrameCount();
  switch (sub_state) {
    case kCutInSetUp:
      c.target_x = kTargetX;
      c.target_y = kTargetY;
      WaitRenderIdle();
      c.width = c.height = 0;
      if (LoadKG(c.picture, kCutInTexture)) {
        c.width = graphics_.textures[kCutInTexture].GetWidth();
        c.height = graphics_.textures[kCutInTexture].GetHeight();
      }
      SetStartPoint(c);
      c.start_frame = now;
      c.end_frame = now + kEntryFrames;
      scene_.cg_shown = 1;
      sub_state = kCutInRunning;
      break;
    case kCutInRunning:
      // A click or a skip ends only the stage: the picture's own entry still runs to its end frame.
      if (IsReleased(INPUT_MOUSE0 | INPUT_MESPG) || IsSkipRequested() || static_cast<int32_t>(now - c.end_frame) >= 0) {
        sub_state = kCutInLeave;
      }
      break;
    case kCutInLeave:
      sub_state = kCutInSetUp;
      PopStage();
      break;
    default:
      break;
  }
}

// The picture's draw commands at the snapshot frame, into the upper list (render snapshot).
void CMorvane::AnimateCutIn() {
  const PictureCutInState& c = g_picture_cut_in;
  const int32_t w = c.width, h = c.height;
  const SpriteRect whole{0, 0, w, h};
  const uint32_t t = GetFrameCount();
  DrawCommand command;
  auto add = [&](int32_t x, int32_t y, const SpriteRect& source, int32_t alpha) -> DrawCommand& {
    command = DrawCommand{};
    MakeImageDrawCommand(&command, kCutInTexture, x, y, &source, alpha);
    return command;
  };

  // Before the start frame the picture stands as at its start; after the end it rests.
  const int32_t e = static_cast<int32_t>(t - c.start_frame) < 0 ? 0 : static_cast<int32_t>(t - c.start_frame);
  if (static_cast<int32_t>(t - c.end_frame) > 0) {
    add(kTargetX - w / 2, kTargetY - h / 2, whole, 255);
    AddDrawCommand(&command, kUpperDrawList);
    return;
  }
  switch (c.entry_mode) {
    case kEntryFade:
      add(c.start_x, c.start_y, whole, e * 256 / kEntryFrames);
      AddDrawCommand(&command, kUpperDrawList);
      break;
    case kEntrySlide: {
      const int32_t x = c.start_x + e * (kTargetX - c.start_x) / kEntryFrames;
      const int32_t y = c.start_y + e * (kTargetY - c.start_y) / kEntryFrames;
      add(x - w / 2, y - h / 2, whole, 255);
      AddDrawCommand(&command, kUpperDrawList);
      break;
    }
    case kEntryCurve: {
      // A cubic curve from the start through (control x, 0) and (400, 0) to (400, 200).
      const double r = static_cast<double>(e) / kEntryFrames;
      const double q = 1.0 - r;
      const double x =
          q * q * q * c.start_x + 3.0 * r * q * q * c.control_x + (3.0 * r * r - 2.0 * r * r * r) * kTargetX;
      const double y = q * q * q * c.start_y + r * r * r * kTargetY;
      add(static_cast<int32_t>(x) - w / 2, static_cast<int32_t>(y) - h / 2, whole, 255);
      AddDrawCommand(&command, kUpperDrawList);
      break;
    }
    case kEntryStrips: {
      // Upper half-strips come in from the left, lower ones from the right, meeting at the end.
      const int32_t x =
          static_cast<int32_t>(static_cast<uint32_t>(e) * static_cast<uint32_t>(kTargetX + w / 2) / kEntryFrames);
      const int32_t top = kTargetY - h / 2;
      for (int32_t i = 0; i < c.control_y; ++i) {
        const int32_t y = kStripHeight * i;
        add(x - w, top + y, SpriteRect{0, y, w, y + kStripHeight / 2}, 255);
        AddDrawCommand(&command, kUpperDrawList);
        add(kScreenWidth - x, top + y + kStripHeight / 2, SpriteRect{0, y + kStripHeight / 2, w, y + kStripHeight},
            255);
        AddDrawCommand(&command, kUpperDrawList);
      }
      break;
    }
    case kEntrySpin:
      add(kTargetX, kTargetY, whole, 255);
      command.angle = e * 256 / kEntryFrames;
      command.pivot_x = w / 2;
      command.pivot_y = h / 2;
      AddDrawCommand(&command, kUpperDrawList);
      break;
    case kEntryFlash: {
      add(c.start_x, c.start_y, whole, 255);
      AddDrawCommand(&command, kUpperDrawList);
      const int32_t white = 256 - e * 256 / kEntryFrames;
      add(c.start_x, c.start_y, whole, white);
      command.blend_mode = 1;
      command.tint_amount = white;
      command.tint_red = command.tint_green = command.tint_blue = 255;
      AddDrawCommand(&command, kUpperDrawList);
      break;
    }
    default:
      // No entry: nothing until the end frame.
      break;
  }
}
