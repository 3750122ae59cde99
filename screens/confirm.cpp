// The confirmation (stage 12): every yes/no question of the engine. Until its picture
// ("selchip.kg") and sprites can be shown, it asks through the message box, which is also its
// answer when the picture is missing.
#include "engine/app/morvane.h"
#include "engine/app/texts.h"
#include "platform/system/message_box.h"

namespace {

struct ConfirmState {
  int32_t answer = -1;
  int32_t prompt = 0;
  int32_t saved_cursor_kind = 0;
};
ConfirmState g_confirm;

}  // namespace

void CMorvane::StartConfirm(int32_t prompt) {
  PushStage(GAMESTAGE_CONFIRM);
  SetSubState(GAMESTAGE_CONFIRM, 0);
  g_confirm.answer = -1;
  g_confirm.prompt = prompt;
}

int32_t CMorvane::GetConfirmResult() const {
  return g_confirm.answer;
}

void CMorvane::StageConfirm() {
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_CONFIRM];
  switch (sub_state) {
    case 0:
      g_confirm.answer = -1;
      WaitRenderIdle();
      SetRenderSuspended(true);
      g_confirm.saved_cursor_kind = cursor_kind_;
      cursor_kind_ = 0;
      // The question panel's picture ("selchip.kg" into texture 9) and its sprites and buttons
      // (sub-states 10 to 500) join here with the loaders, sprites and buttons; until then the
      // picture counts as missing and the question goes through the box.
      sub_state = 800;
      break;
    case 800: {
      const int answer =
          main_wnd_.MessageBox(texts::kConfirmQuestion, texts::kConfirmCaption, plat::MessageBoxType::kOkCancel);
      if (answer == plat::kAnswerOk) g_confirm.answer = 1;
      sub_state = 900;
      break;
    }
    case 900:
      WaitRenderIdle();
      // Drawing was suspended at the set-up; whatever way the answer came, the screen below
      // must go on being drawn.
      SetRenderSuspended(false);
      PopStage();
      sub_state = 0;
      cursor_kind_ = g_confirm.saved_cursor_kind;
      break;
    default:
      break;
  }
}
