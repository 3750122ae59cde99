// The quit sequence (stage 13): the spoken confirmation, then the teardown and the end of the
// window.
#include "base/random.h"
#include "engine/app/morvane.h"
#include "engine/app/screen_table.h"

namespace {

// The two spoken questions; one Random value chooses by its parity.
constexpr int32_t kQuitVoiceOdd = 6;
constexpr int32_t kQuitVoiceEven = 7;
constexpr int32_t kAnyCharacter = -1;

}  // namespace

void CMorvane::StageQuit() {
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_QUIT];
  switch (sub_state) {
    case 0:
      (this->*Screens().start_confirm)(PROMPT_QUIT);
      PlaySystemVoice((Random() & 1) != 0 ? kQuitVoiceOdd : kQuitVoiceEven, kAnyCharacter);
      sub_state = 100;
      break;
    case 100:
      if ((this->*Screens().get_confirm_result)() == 1) {
        StopVoice();
        sub_state = 500;
      } else {
        sub_state = 0;
        PopStage();
        quit_running_ = false;
      }
      break;
    case 500:
      if (!voice_channel_.IsPlaying()) sub_state = 510;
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
