// The frame step: everything that happens in the game happens inside one UpdateFrame, in this
// order.
#include <cstdio>

#include "base/random.h"
#include "engine/app/morvane.h"
#include "engine/app/screen_table.h"
#include "engine/app/texts.h"

void CMorvane::RunStageHandler() {
  const int32_t stage = stages_.stage_record.stage;
  if (stage == GAMESTAGE_BOOT) {
    StageBoot();
    return;
  }
  if (stage >= 1 && stage < kStageWords) {
    if (const ScreenTable::StageHandler handler = Screens().stages[stage]) (this->*handler)();
    return;
  }
  // Told once per stage value: a stage that stays undefined would otherwise raise a modal box in
  // every frame and leave the game impossible to close.
  if (!stages_.undefined_stages_reported.insert(stage).second) return;
  char text[96];
  if (stage >= 0 && stage < kStageWords) {
    std::snprintf(text, sizeof text, texts::kUndefinedStageWithSubState, stage, stages_.stage_record.sub_states[stage]);
  } else {
    std::snprintf(text, sizeof text, texts::kUndefinedStage, stage);
  }
  ErrorBox(text);
}

void CMorvane::UpdateFrame() {
  // 1.
  PollInput();

  // 2. Cursor: pressed while the left button is held, unless a screen chose the cross.
  if (input_.cursor_kind == 0 || input_.cursor_kind == 1) input_.cursor_kind = IsHeld(kInputMouse0) ? 1 : 0;
  plat::SetCursor(GetCursorHandle());

  // 3. Mode key: window <-> full screen (not in stages 8, 12 and 24).
  if (IsPressed(INPUT_MODE)) ToggleScreenMode();

  // 4.
  UpdateBGMFade();

  // 5.
  UpdateCaption();

  // 6. The current stage's handler.
  RunStageHandler();

  // 7.
  UpdateCharacterSlots();

  // 8.
  UpdateHudExtra();

  // 9. Stars and petals.
  UpdateOverlays();

  // 10. The option-button notice of the message window.
  UpdateOptionNotice();

  // 11.
  if (IsEffectActive()) UpdateEffect();

  // 12.
  DrawFrame();

  // 13.
  frame_counter_.fetch_add(1);

  // 14. The generator advances once per frame, so game randomness depends on when things happen.
  Random();
}
