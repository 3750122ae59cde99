// The confirmation (stage 12): every yes/no question of the engine, a panel from "selchip.kg" over
// a frozen copy of the screen. Without the picture or free sprites it asks through a message box.
#include "engine/app/morvane.h"
#include "engine/app/texts.h"
#include "engine/script/message_function_texts.h"
#include "platform/system/message_box.h"
#include "screens/screen_kit.h"

namespace {

enum ConfirmSubState : int32_t {
  CONFIRM_SETUP = 0,
  CONFIRM_BUILD = 10,
  CONFIRM_SPEAK = 400,
  CONFIRM_ASK = 500,
  CONFIRM_BOX = 800,
  CONFIRM_LEAVE = 900,
};

constexpr int32_t kSheetTexture = 9;
constexpr int32_t kCaptureTexture = 24;
constexpr char kSheet[] = "selchip.kg";
constexpr int kCaptureSprite = 0, kPanelSprite = 1, kPromptSprite = 2;

constexpr SpriteRect kPanelSource = {0, 168, 292, 284};
constexpr screen_kit::ScreenPoint kPanelAt = {255, 117};
constexpr screen_kit::ScreenPoint kPromptAt = {283, 142};
// The question of each prompt is a line of the sheet.
constexpr SpriteRect kPromptSources[] = {
    {0, 359, 239, 384},  // 0 back to the title
    {0, 384, 239, 409},  // 1 quit
    {0, 309, 239, 334},  // 2 quick save, save into an empty slot
    {0, 334, 239, 359},  // 3 quick load, load
    {0, 284, 239, 309},  // 4 save over a used slot
    {0, 409, 239, 434},  // 5 delete the save data, reset the settings
};
static_assert(std::size(kPromptSources) == CMorvane::PROMPT_COUNT);
// The spoken question of the saving and loading prompts.
constexpr int32_t kSaveVoice = 15, kLoadVoice = 16;
constexpr int32_t kAnyCharacter = -1;
constexpr int32_t kYesId = 1, kNoId = 2;
constexpr screen_kit::ScreenPoint kYesAt = {273, 183};
constexpr screen_kit::ScreenPoint kNoAt = {401, 183};

struct ConfirmState {
  int32_t answer = -1;
  int32_t prompt = 0;
  int32_t saved_cursor_kind = 0;
  bool context_pushed = false;
  SpriteHandleTable sprites{&GetMorvane()->GetSpriteBanks(), 3};
};
ConfirmState& Confirm() {
  static ConfirmState state;
  return state;
}

}  // namespace

void CMorvane::StartConfirm(int32_t prompt) {
  PushStage(GAMESTAGE_CONFIRM);
  SetSubState(GAMESTAGE_CONFIRM, CONFIRM_SETUP);
  Confirm().answer = -1;
  Confirm().prompt = prompt;
}

int32_t CMorvane::GetConfirmResult() const {
  return Confirm().answer;
}

void CMorvane::StageConfirm() {
  ConfirmState& c = Confirm();
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_CONFIRM];
  switch (sub_state) {
    case CONFIRM_SETUP:
      c.answer = -1;
      c.sprites.Reset();
      c.context_pushed = false;
      WaitRenderIdle();
      SetRenderSuspended(true);
      c.saved_cursor_kind = cursor_kind_;
      cursor_kind_ = 0;
      {
        const bool loaded = LoadTexture(kSheet, kSheetTexture, nullptr);
        StopEffect();
        sub_state = loaded ? CONFIRM_BUILD : CONFIRM_BOX;
      }
      break;
    case CONFIRM_BUILD: {
      WaitRenderIdle();
      CaptureScreen(kCaptureTexture);
      if (c.sprites.Alloc(kCaptureSprite, 1) != -1) {
        SetSpriteImage(1, c.sprites.Index(kCaptureSprite), kCaptureTexture, 0, 0, nullptr);
      }
      PushQueryContext();
      c.context_pushed = true;
      button_manager_.SetEnable(true);
      // A prompt number no caller uses asks the first question.
      const SpriteRect* line =
          c.prompt >= 0 && c.prompt < PROMPT_COUNT ? &kPromptSources[c.prompt] : &kPromptSources[0];
      if (c.sprites.Alloc(kPanelSprite, 1) == -1 || c.sprites.Alloc(kPromptSprite, 1) == -1) {
        ErrorBox(message_function_texts::kNoFreeSprite);
        sub_state = CONFIRM_BOX;
        break;
      }
      SetSpriteImage(1, c.sprites.Index(kPanelSprite), kSheetTexture, kPanelAt.x, kPanelAt.y, &kPanelSource);
      SetSpriteImage(1, c.sprites.Index(kPromptSprite), kSheetTexture, kPromptAt.x, kPromptAt.y, line);
      sub_state = CONFIRM_SPEAK;
      break;
    }
    case CONFIRM_SPEAK:
      SetRenderSuspended(false);
      if (c.prompt == PROMPT_SAVE || c.prompt == PROMPT_OVERWRITE) PlaySystemVoice(kSaveVoice, kAnyCharacter);
      if (c.prompt == PROMPT_LOAD) PlaySystemVoice(kLoadVoice, kAnyCharacter);
      sub_state = CONFIRM_ASK;
      break;
    case CONFIRM_ASK: {
      const int32_t clicked = UpdateButtons();
      if (clicked == kYesId || clicked == kNoId) {
        c.answer = clicked == kYesId ? 1 : 0;
        sub_state = CONFIRM_LEAVE;
      } else if (IsReleased(INPUT_MOUSE1) || IsPressed(INPUT_CANCEL)) {
        c.answer = 0;
        sub_state = CONFIRM_LEAVE;
      } else if (IsPressed(INPUT_LEFT)) {
        screen_kit::WarpPointer(*this, kYesAt.x, kYesAt.y);
      } else if (IsPressed(INPUT_RIGHT)) {
        screen_kit::WarpPointer(*this, kNoAt.x, kNoAt.y);
      }
      break;
    }
    case CONFIRM_BOX: {
      const int answer =
          main_wnd_.MessageBox(texts::kConfirmQuestion, texts::kConfirmCaption, plat::MessageBoxType::kOkCancel);
      if (answer == plat::kAnswerOk) c.answer = 1;
      sub_state = CONFIRM_LEAVE;
      break;
    }
    case CONFIRM_LEAVE:
      WaitRenderIdle();
      if (c.context_pushed) button_manager_.Pop();
      c.context_pushed = false;
      PopStage();
      sub_state = CONFIRM_SETUP;
      c.sprites.FreeAll();
      textures_[kSheetTexture].Release();
      // Drawing was suspended at the set-up; whatever way the answer came, the screen below
      // must go on being drawn.
      SetRenderSuspended(false);
      cursor_kind_ = c.saved_cursor_kind;
      break;
    default:
      break;
  }
}
