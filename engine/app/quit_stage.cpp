// The quit sequence (stage 13): the confirmation, then the teardown and the end of the window.
#include "engine/app/morvane.h"

namespace {

constexpr int32_t kQuitPrompt = 1;

}  // namespace

void CMorvane::StageQuit() {
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_QUIT];
  switch (sub_state) {
    case 0:
      StartConfirm(kQuitPrompt);
      // The spoken question (system voice situation 6 or 7 by the parity of one Random value,
      // for a character chosen at random) joins here with sound control.
      sub_state = 100;
      break;
    case 100:
      if (GetConfirmResult() == 1) {
        // StopVoice joins here with sound control.
        sub_state = 500;
      } else {
        sub_state = 0;
        PopStage();
        quit_running_ = false;
      }
      break;
    case 500:
      // Stays here while the voice channel is playing, once sound control has joined.
      sub_state = 510;
      break;
    case 510:
      WaitRenderIdle();
      DestroyObjects();
      // Set before the window goes: its destruction ends the run loop, and the frame that would
      // otherwise follow must find nothing left to do here.
      sub_state = 900;
      main_wnd_.DestroyWindow();
      break;
    default:  // 900: the run loop ends on the quit message
      break;
  }
}
