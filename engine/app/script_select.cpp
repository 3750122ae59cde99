// Starting the run from a scene picked in the developers' scene picker.
#include "engine/app/morvane.h"
#include "engine/app/script_select_dialog.h"
#include "engine/script/script_state.h"

// Shows the picker over the main window; on OK jumps to the chosen scene and enters the scenario.
// False when cancelled or when the jump fails.
bool CMorvane::StartFromChosenScene() {
  CSptSelDlg dialog;
  if (dialog.DoModal(0, ScriptSelectTemplate(), GetMainWnd().GetSafeHwnd()) != plat::kIdOk) return false;
  InitNewGame();
  if (!scenario_.script.Jump(dialog.GetChosenAct(), dialog.GetChosenScene(), dialog.GetChosenJump())) return false;
  stages_.stage_record.sub_states[GAMESTAGE_SCRIPT] = SCRIPT_SETUP;
  PushStage(GAMESTAGE_SCRIPT);
  return true;
}
