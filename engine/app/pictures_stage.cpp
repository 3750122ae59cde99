// The picture sequence (stage 11): three full-screen pictures, each shown until a click, the page
// key or 300 frames, then the title.
#include "engine/app/morvane.h"

namespace {

constexpr uint32_t kPictureFrames = 300;
// In the order shown; each replaces the last on surface 0.
constexpr const char* kPictures[3] = {"BG500005.BMP", "BG500002.BMP", "BG500001.BMP"};

}  // namespace

void CMorvane::StagePictures() {
  static uint32_t deadline = 0;
  int32_t& sub_state = stages_.stage_record.sub_states[GAMESTAGE_PICTURES];
  const uint32_t now = frame_counter_.load();
  const bool move_on = now >= deadline || IsReleased(kInputMouse0) || IsPressed(kInputMesPg);
  switch (sub_state) {
    case 0:
      ui_.button_manager.Push(nullptr);
      StopEffect();
      WaitRenderIdle();
      LoadSurface(kPictures[0], 0, nullptr);
      SetDrawMessageWindow(false);
      SetDrawCharacters(false);
      SetDrawCutIn(false);
      ShowCalendar(false);
      deadline = now + kPictureFrames;
      sub_state = 100;
      break;
    case 100:
    case 200:
      if (!move_on) break;
      WaitRenderIdle();
      LoadSurface(kPictures[sub_state / 100], 0, nullptr);
      deadline = now + kPictureFrames;
      sub_state += 100;
      break;
    case 300:
      if (move_on) sub_state = 900;
      break;
    case 900:
      ui_.button_manager.Pop();
      SetRenderSuspended(true);
      SetStage(GAMESTAGE_TITLE);
      SetSubState(GAMESTAGE_TITLE, 0);
      sub_state = 0;
      break;
    default:
      break;
  }
}
