// A new play-through, and the scene of a saved one brought back after its slot was loaded.
#include "engine/app/morvane.h"

void CMorvane::InitNewGame() {
  script_flags_.StartNewGame();
  // Every play-through starts on the first of September with the calendar off.
  SetMonthFlag(9);
  SetDayFlag(1);
  SPTSetFlagValue(FLAG_CALENDAR_ENABLED, 0);
  ShowCalendar(false);
  backlog_.Clear();
  for (int32_t i = 0; i < 3; ++i) ClearKG(i);
  stage_record_.background = kBackgroundBlack;
  // Shown as recorded: the first frames of the game must not show the picture of the screen that
  // started it (the title, a gallery) under the new scene's calendar and window.
  LoadCG(kBackgroundBlack, 0);
  stage_record_.music = -1;
  stage_record_.shown_cg = -1;
  stage_record_.movie = -1;
  stage_record_.movie_skippable = true;
  cg_shown_ = 0;
  script_flags_.ClearAutoChoices();
  script_state_.skip_mode = false;
  script_state_.auto_mode = false;
  StopEffect();
  ResetHudExtra(0, 0);
  StopBGM();
  StopVoice();
  StopSE();
}

bool CMorvane::RestoreScene() {
  // Read before anything stops the running overlay, which clears flag 48.
  const int32_t overlay_kind = SPTGetFlagValue(FLAG_OVERLAY_KIND);
  const int32_t overlay_parameter = SPTGetFlagValue(FLAG_OVERLAY_PARAMETER);
  WaitRenderIdle();
  StopEffect();
  PlayBGM(stage_record_.music);
  if (stage_record_.background == -1) {
    surfaces_[0].Release();
  } else {
    LoadCG(stage_record_.background, 0);
  }
  if (stage_record_.shown_cg != -1) {
    LoadKG(stage_record_.shown_cg, 13);
    PrepareCutInStage(stage_record_.shown_cg, 0, 0);
    cg_shown_ = 1;
  }
  ClearMessageWindow();
  StopSE();
  StopVoice();
  SetDrawBackground(true);
  SetDrawCharacters(true);
  SetDrawCutIn(true);
  SetDrawMessageWindow(true);
  // The loaded scene's stars or petals go on; otherwise they would wait for the next screen to
  // close.
  RestartOverlay(overlay_kind, overlay_parameter);
  PushStage(GAMESTAGE_SCRIPT);
  return true;
}
