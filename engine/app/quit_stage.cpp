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

// Sub-states: ask, wait for the answer, let the spoken question finish, tear down, and stay idle
// while the run loop ends on the quit message.
constexpr int32_t kQuitAsk = 0;
constexpr int32_t kQuitAwaitAnswer = 100;
constexpr int32_t kQuitAwaitVoice = 500;
constexpr int32_t kQuitTearDown = 510;
constexpr int32_t kQuitEnded = 900;

}  // namespace

void CMorvane::StageQuit() {
  int32_t& sub_state = stages_.stage_record.sub_states[GAMESTAGE_QUIT];
  switch (sub_state) {
    case kQuitAsk:
      (this->*Screens().start_confirm)(PROMPT_QUIT);
      PlaySystemVoice((Random() & 1) != 0 ? kQuitVoiceOdd : kQuitVoiceEven, kAnyCharacter);
      sub_state = kQuitAwaitAnswer;
      break;
    case kQuitAwaitAnswer:
      if ((this->*Screens().get_confirm_result)() == 1) {
        StopVoice();
        sub_state = kQuitAwaitVoice;
      } else {
        sub_state = kQuitAsk;
        PopStage();
        stages_.quit_running = false;
      }
      break;
    case kQuitAwaitVoice:
      if (!sound_.voice_channel.IsPlaying()) sub_state = kQuitTearDown;
      break;
    case kQuitTearDown:
      WaitRenderIdle();
      DestroyObjects();
      // Set before the window goes: its destruction ends the run loop, and the frame that would
      // otherwise follow must find nothing left to do here.
      sub_state = kQuitEnded;
      main_wnd_.DestroyWindow();
      break;
    default:  // kQuitEnded
      break;
  }
}

// The system's request to end (a signal) goes straight to the teardown over whatever stage runs,
// a question on screen included, and waits for nothing the game plays: the voice is stopped, not
// waited for, and the teardown releases the rest. What the exit writes is written as after a
// confirmed quit.
void CMorvane::QuitWithoutAsking() {
  int32_t& sub_state = stages_.stage_record.sub_states[GAMESTAGE_QUIT];
  const bool quitting =
      stages_.quit_running && stages_.stage_record.stage == GAMESTAGE_QUIT && sub_state >= kQuitAwaitVoice;
  if (quitting && sub_state != kQuitAwaitVoice) return;  // the teardown runs or has run
  StopVoice();
  if (!quitting) {
    stages_.quit_running = true;
    PushStage(GAMESTAGE_QUIT);
  }
  sub_state = kQuitTearDown;
}
