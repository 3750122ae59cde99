// The confirmation (stage 12): every yes/no question of the engine, a panel from "selchip.kg" over
// a frozen copy of the screen. Without the picture or free sprites it asks through a message box.
#include "base/run_record.h"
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

class ConfirmScreen {
 public:
  static ConfirmScreen& Get() { return RunRecord<ConfirmScreen>(); }
  void Start(CMorvane& app, int32_t prompt);
  int32_t Answer() const { return answer_; }
  void Step(CMorvane& app);

 private:
  void SetUp(CMorvane& app, int32_t& sub_state);
  void Build(CMorvane& app, int32_t& sub_state);
  void Speak(CMorvane& app, int32_t& sub_state);
  void Ask(CMorvane& app, int32_t& sub_state);
  void Box(CMorvane& app, int32_t& sub_state);
  void Leave(CMorvane& app, int32_t& sub_state);

  int32_t answer_ = -1;
  int32_t prompt_ = 0;
  int32_t saved_cursor_kind_ = 0;
  bool context_pushed_ = false;
  SpriteHandleTable sprites_{&GetMorvane()->Scene().sprite_banks, 3};
};

void ConfirmScreen::Start(CMorvane& app, int32_t prompt) {
  app.PushStage(GAMESTAGE_CONFIRM);
  app.SetSubState(GAMESTAGE_CONFIRM, CONFIRM_SETUP);
  answer_ = -1;
  prompt_ = prompt;
}

void ConfirmScreen::Step(CMorvane& app) {
  int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_CONFIRM];
  switch (sub_state) {
    case CONFIRM_SETUP:
      SetUp(app, sub_state);
      break;
    case CONFIRM_BUILD:
      Build(app, sub_state);
      break;
    case CONFIRM_SPEAK:
      Speak(app, sub_state);
      break;
    case CONFIRM_ASK:
      Ask(app, sub_state);
      break;
    case CONFIRM_BOX:
      Box(app, sub_state);
      break;
    case CONFIRM_LEAVE:
      Leave(app, sub_state);
      break;
    default:
      break;
  }
}

void ConfirmScreen::SetUp(CMorvane& app, int32_t& sub_state) {
  answer_ = -1;
  sprites_.Reset();
  context_pushed_ = false;
  // The question stands over a still copy of the last picture shown. A button still fading out
  // from where the pointer passed on its way to the click would stay lit in that copy for as long
  // as the question is open, so the fades end and the screen is shown once more as it stands.
  app.Ui().button_manager.EndFades();
  app.WaitRenderIdle();
  app.DrawFrame();
  app.WaitRenderIdle();
  app.SetRenderSuspended(true);
  saved_cursor_kind_ = app.Input().cursor_kind;
  app.SetCursorKind(0);
  const bool loaded = app.LoadTexture(kSheet, kSheetTexture, nullptr);
  app.StopEffect();
  sub_state = loaded ? CONFIRM_BUILD : CONFIRM_BOX;
}

void ConfirmScreen::Build(CMorvane& app, int32_t& sub_state) {
  app.WaitRenderIdle();
  app.CaptureScreen(kCaptureTexture);
  if (sprites_.Alloc(kCaptureSprite, 1) != -1) {
    app.SetSpriteImage(1, sprites_.Index(kCaptureSprite), kCaptureTexture, 0, 0, nullptr);
  }
  app.PushQueryContext();
  context_pushed_ = true;
  app.Ui().button_manager.SetEnable(true);
  // A prompt number no caller uses asks the first question.
  const SpriteRect* line =
      prompt_ >= 0 && prompt_ < CMorvane::PROMPT_COUNT ? &kPromptSources[prompt_] : &kPromptSources[0];
  if (sprites_.Alloc(kPanelSprite, 1) == -1 || sprites_.Alloc(kPromptSprite, 1) == -1) {
    app.ErrorBox(message_function_texts::kNoFreeSprite);
    sub_state = CONFIRM_BOX;
    return;
  }
  app.SetSpriteImage(1, sprites_.Index(kPanelSprite), kSheetTexture, kPanelAt.x, kPanelAt.y, &kPanelSource);
  app.SetSpriteImage(1, sprites_.Index(kPromptSprite), kSheetTexture, kPromptAt.x, kPromptAt.y, line);
  sub_state = CONFIRM_SPEAK;
}

void ConfirmScreen::Speak(CMorvane& app, int32_t& sub_state) {
  app.SetRenderSuspended(false);
  if (prompt_ == CMorvane::PROMPT_SAVE || prompt_ == CMorvane::PROMPT_OVERWRITE) {
    app.PlaySystemVoice(kSaveVoice, kAnyCharacter);
  }
  if (prompt_ == CMorvane::PROMPT_LOAD) app.PlaySystemVoice(kLoadVoice, kAnyCharacter);
  sub_state = CONFIRM_ASK;
}

void ConfirmScreen::Ask(CMorvane& app, int32_t& sub_state) {
  const int32_t clicked = app.UpdateButtons();
  if (clicked == kYesId || clicked == kNoId) {
    answer_ = clicked == kYesId ? 1 : 0;
    sub_state = CONFIRM_LEAVE;
  } else if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_CANCEL)) {
    answer_ = 0;
    sub_state = CONFIRM_LEAVE;
  } else if (app.IsPressed(INPUT_LEFT)) {
    screen_kit::WarpPointer(app, kYesAt.x, kYesAt.y);
  } else if (app.IsPressed(INPUT_RIGHT)) {
    screen_kit::WarpPointer(app, kNoAt.x, kNoAt.y);
  }
}

void ConfirmScreen::Box(CMorvane& app, int32_t& sub_state) {
  const int answer =
      app.GetMainWnd().MessageBox(texts::kConfirmQuestion, texts::kConfirmCaption, plat::MessageBoxType::kOkCancel);
  if (answer == plat::kAnswerOk) answer_ = 1;
  sub_state = CONFIRM_LEAVE;
}

void ConfirmScreen::Leave(CMorvane& app, int32_t& sub_state) {
  app.WaitRenderIdle();
  if (context_pushed_) app.Ui().button_manager.Pop();
  context_pushed_ = false;
  app.PopStage();
  sub_state = CONFIRM_SETUP;
  sprites_.FreeAll();
  app.GetTexture(kSheetTexture)->Release();
  // Drawing was suspended at the set-up; whatever way the answer came, the screen below
  // must go on being drawn.
  app.SetRenderSuspended(false);
  app.SetCursorKind(saved_cursor_kind_);
}

}  // namespace

// One of the ConfirmPrompt questions; GetConfirmResult answers 1 yes, 0 no, -1 none yet.
void CMorvane::StartConfirm(int32_t prompt) {
  ConfirmScreen::Get().Start(*this, prompt);
}

int32_t CMorvane::GetConfirmResult() const {
  return ConfirmScreen::Get().Answer();
}

void CMorvane::StageConfirm() {
  ConfirmScreen::Get().Step(*this);
}
