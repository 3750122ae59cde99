// A new play-through, and the scene of a saved one brought back after its slot was loaded.
#include "engine/app/morvane.h"

void CMorvane::InitNewGame() {
  script_flags_.StartNewGame();
  // Every play-through starts on the first of September with the calendar off.
  SPTSetFlagValue(FLAG_MONTH, 9);
  SPTSetFlagValue(FLAG_DAY, 1);
  SPTSetFlagValue(FLAG_CALENDAR_ENABLED, 0);
  // The calendar is hidden here (ShowCalendar off) once it joins.
  backlog_.Clear();
  for (int32_t i = 0; i < 3; ++i) ClearKG(i);
  stage_record_.background = kBackgroundBlack;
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
    // The cut-in stage is prepared with the picture here (PrepareCutInStage) once the cut-ins join.
    cg_shown_ = 1;
  }
  ClearMessageWindow();
  StopSE();
  StopVoice();
  SetDrawBackground(true);
  SetDrawCharacters(true);
  SetDrawCutIn(true);
  SetDrawMessageWindow(true);
  PushStage(GAMESTAGE_SCRIPT);
  return true;
}
