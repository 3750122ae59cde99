// A new play-through, and the scene of a saved one brought back after its slot was loaded.
#include "engine/app/morvane.h"

// A new play-through.
void CMorvane::InitNewGame() {
  scenario_.script_flags.StartNewGame();
  // Every play-through starts on the first of September with the calendar off.
  SetMonthFlag(9);
  SetDayFlag(1);
  SPTSetFlagValue(FLAG_CALENDAR_ENABLED, 0);
  ShowCalendar(false);
  scenario_.backlog.Clear();
  for (int32_t i = 0; i < 3; ++i) ClearKG(i);
  stages_.stage_record.background = kBackgroundBlack;
  // Shown as recorded: the first frames of the game must not show the picture of the screen that
  // started it (the title, a gallery) under the new scene's calendar and window.
  LoadCG(kBackgroundBlack, 0);
  stages_.stage_record.music = -1;
  stages_.stage_record.shown_cg = -1;
  stages_.stage_record.movie = -1;
  stages_.stage_record.movie_skippable = true;
  scene_.cg_shown = 0;
  scenario_.script_flags.ClearAutoChoices();
  scenario_.script_state.skip_mode = false;
  scenario_.script_state.auto_mode = false;
  StopEffect();
  ResetHudExtra(0, 0);
  StopBGM();
  StopVoice();
  StopSE();
}

// The scene of a loaded play-through.
bool CMorvane::RestoreScene() {
  // Read before anything stops the running overlay, which clears flag 48.
  const int32_t overlay_kind = SPTGetFlagValue(FLAG_OVERLAY_KIND);
  const int32_t overlay_parameter = SPTGetFlagValue(FLAG_OVERLAY_PARAMETER);
  WaitRenderIdle();
  StopEffect();
  PlayBGM(stages_.stage_record.music);
  if (stages_.stage_record.background == -1) {
    graphics_.surfaces[0].Release();
  } else {
    LoadCG(stages_.stage_record.background, 0);
  }
  if (stages_.stage_record.shown_cg != -1) {
    LoadKG(stages_.stage_record.shown_cg, 13);
    PrepareCutInStage(stages_.stage_record.shown_cg, 0, 0);
    scene_.cg_shown = 1;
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
  StartLoadedOverlay(overlay_kind, overlay_parameter);
  PushStage(GAMESTAGE_SCRIPT);
  return true;
}
