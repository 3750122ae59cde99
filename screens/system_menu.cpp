// The system menu (stage 9): a panel of six items that unrolls over the scene: back, save, load,
// configuration, back to the title and quit.
#include <array>

#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/script/message_function_texts.h"
#include "screens/screen_kit.h"

namespace {

using screen_kit::ScreenPoint;

enum SystemMenuSubState : int32_t {
  MENU_SETUP = 0,
  MENU_UNROLL = 100,
  MENU_RUN = 200,
  MENU_TITLE_ASK = 800,
  MENU_TITLE_ASKED = 810,
  MENU_BACK_FROM_CONFIG = 850,
  MENU_LEAVE = 900,
  MENU_LEAVE_TO = 910,
};

constexpr int32_t kPanelTexture = 5;
// Released on every way out of the menu.
constexpr int32_t kMenuTexture = 7;
constexpr SpriteRect kPanelSource = {800, 47, 967, 271};
constexpr int32_t kPanelX = 320, kPanelY = 119, kPanelHeight = 224;
// The panel unrolls upward from its bottom edge.
constexpr int32_t kPanelStartY = 343;
constexpr uint32_t kUnrollFrames = 30;
constexpr std::array<ScreenPoint, 6> kMenuPoints = {
    {{400, 160}, {400, 196}, {400, 232}, {400, 258}, {400, 294}, {466, 135}}};

constexpr int32_t kAnyCharacter = -1;
constexpr int32_t kOpenSound = 2, kCloseSound = 3, kClickSound = 0;
constexpr int32_t kVoiceConfig = 3, kVoiceSave = 8, kVoiceLoad = 9, kVoiceTitle = 10;

class SystemMenuScreen {
 public:
  // Belongs to one run of the game.
  static SystemMenuScreen& Get() { return RunRecord<SystemMenuScreen>(); }
  void Step(CMorvane& app);

 private:
  void SetUp(CMorvane& app, int32_t& sub_state);
  void Unroll(CMorvane& app, int32_t& sub_state);
  void Run(CMorvane& app, int32_t& sub_state);
  void OpenConfig(CMorvane& app, int32_t& sub_state);
  void TitleAsked(CMorvane& app, int32_t& sub_state);
  void BackFromConfig(CMorvane& app, int32_t& sub_state);
  void Leave(CMorvane& app, int32_t& sub_state);
  // The menu's buttons, panel and picture given back.
  void Close(CMorvane& app);
  // A question asked from the menu (back to the title, quit) stands alone over the scene: the
  // panel and its items beneath would show round it by halves.
  void ShowPanel(CMorvane& app, bool shown);

  SpriteHandleTable panel_{&GetMorvane()->Scene().sprite_banks, 1};
  uint32_t end_ = 0;
  screen_kit::KeyboardCursor cursor_;
  int32_t next_stage_ = GAMESTAGE_SAVELOAD;
  // The "Popup" context is pushed only once the panel has unrolled; every way out pops it only
  // when it is there, so the screen below keeps its own buttons.
  bool context_pushed_ = false;
};

void SystemMenuScreen::Step(CMorvane& app) {
  int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_SYSTEMMENU];
  switch (sub_state) {
    case MENU_SETUP:
      SetUp(app, sub_state);
      break;
    case MENU_UNROLL:
      Unroll(app, sub_state);
      break;
    case MENU_RUN:
      Run(app, sub_state);
      break;
    case MENU_TITLE_ASK:
      screen_kit::Ask(app, CMorvane::PROMPT_BACK_TO_TITLE);
      sub_state = MENU_TITLE_ASKED;
      break;
    case MENU_TITLE_ASKED:
      TitleAsked(app, sub_state);
      break;
    case MENU_BACK_FROM_CONFIG:
      BackFromConfig(app, sub_state);
      break;
    case MENU_LEAVE:
    case MENU_LEAVE_TO:
      Leave(app, sub_state);
      break;
    default:
      break;
  }
}

void SystemMenuScreen::Close(CMorvane& app) {
  if (context_pushed_) app.Ui().button_manager.Pop();
  context_pushed_ = false;
  panel_.Free(0);
  app.GetTexture(kMenuTexture)->Release();
}

void SystemMenuScreen::ShowPanel(CMorvane& app, bool shown) {
  if (SpriteSlot* panel = panel_.Get(0)) panel->alpha = panel->alpha_end = shown ? 255 : 0;
  // Disabled buttons are not drawn.
  app.Ui().button_manager.SetEnable(shown);
}

void SystemMenuScreen::SetUp(CMorvane& app, int32_t& sub_state) {
  const uint32_t now = app.GetFrameCount();
  context_pushed_ = false;
  SpriteSlot* panel = panel_.Alloc(0, 1) != -1 ? panel_.Get(0) : nullptr;
  if (panel == nullptr) {
    app.ErrorBox(message_function_texts::kNoFreeSprite);
    sub_state = MENU_LEAVE;
    return;
  }
  app.WaitRenderIdle();
  app.SetSpriteImage(1, panel_.Index(0), kPanelTexture, kPanelX, kPanelY, &kPanelSource);
  if (app.Scenario().settings.effects_off != 0) {
    end_ = now;
  } else {
    end_ = now + kUnrollFrames;
    panel->y = kPanelStartY;
    panel->y_end = kPanelY;
    panel->height = 0;
    panel->height_end = kPanelHeight;
    SetSpriteFade(panel, now, now + kUnrollFrames, 0, 255);
    panel->motion_flags |= kMotionY | kMotionHeight;
  }
  app.PlaySystemSE(kOpenSound);
  cursor_.Reset();
  sub_state = MENU_UNROLL;
}

void SystemMenuScreen::Unroll(CMorvane& app, int32_t& sub_state) {
  if (static_cast<int32_t>(app.GetFrameCount() - end_) < 0) return;
  if (SpriteSlot* panel = panel_.Get(0)) {
    panel->motion_flags = 0;
    panel->y = panel->y_end = kPanelY;
    panel->height = panel->height_end = kPanelHeight;
    panel->alpha = panel->alpha_end = 255;
  }
  app.PushPopupContext();
  // The choice screen disables the buttons before it opens the menu; the menu's own items
  // must still answer the pointer.
  app.Ui().button_manager.SetEnable(true);
  context_pushed_ = true;
  sub_state = MENU_RUN;
}

void SystemMenuScreen::Run(CMorvane& app, int32_t& sub_state) {
  // Back from a question answered no.
  ShowPanel(app, true);
  int32_t clicked = app.UpdateButtons();
  if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_CANCEL) || app.IsPressed(INPUT_MENU)) clicked = 1;
  if (app.IsPressed(INPUT_CONFIG)) clicked = 4;
  cursor_.Update(app, kMenuPoints);
  if (app.IsPressed(INPUT_BOSS)) {
    app.PushStage(GAMESTAGE_BOSS);
    return;
  }
  switch (clicked) {
    case 1:  // back
      app.PlaySystemSE(kCloseSound);
      sub_state = MENU_LEAVE;
      break;
    case 2:  // save
    case 3:  // load
      if (app.Scenario().ini_config.quenlis && app.IsHudExtraBusy(true)) break;
      app.PlaySystemVoice(clicked == 2 ? kVoiceSave : kVoiceLoad, kAnyCharacter);
      app.SetSaveLoadMode(clicked == 2, false);
      app.ShowHudExtra(false);
      next_stage_ = GAMESTAGE_SAVELOAD;
      sub_state = MENU_LEAVE_TO;
      break;
    case 4:
      OpenConfig(app, sub_state);
      break;
    case 5:  // back to the title
      app.PlaySystemVoice(kVoiceTitle, kAnyCharacter);
      ShowPanel(app, false);
      sub_state = MENU_TITLE_ASK;
      break;
    case 6:  // quit
      app.PlaySystemSE(kClickSound);
      ShowPanel(app, false);
      app.RequestQuit();
      break;
    default:
      break;
  }
}

// The configuration: the menu closes for good.
void SystemMenuScreen::OpenConfig(CMorvane& app, int32_t& sub_state) {
  app.WaitRenderIdle();
  app.ShowCalendar(false);
  app.SetSceneLayers(false);
  app.ShowHudExtra(false);
  app.PlaySystemVoice(kVoiceConfig, kAnyCharacter);
  app.Ui().button_manager.SetEnable(false);
  Close(app);
  sub_state = MENU_BACK_FROM_CONFIG;
  app.PushStage(GAMESTAGE_CONFIG);
}

void SystemMenuScreen::TitleAsked(CMorvane& app, int32_t& sub_state) {
  if (!screen_kit::AnsweredYes(app)) {
    sub_state = MENU_RUN;
    return;
  }
  app.WaitRenderIdle();
  Close(app);
  app.Ui().button_manager.SetEnable(false);
  app.ShowHudExtra(false);
  app.ResetStageState();
  app.SetStage(GAMESTAGE_TITLE);
  app.Stages().stage_record.sub_states[GAMESTAGE_TITLE] = 0;
  sub_state = MENU_SETUP;
}

void SystemMenuScreen::BackFromConfig(CMorvane& app, int32_t& sub_state) {
  app.ShowCalendar(true);
  app.SetSceneLayers(true);
  app.ShowHudExtra(true);
  app.Ui().button_manager.SetEnable(true);
  sub_state = MENU_SETUP;
  app.PopStage();
}

void SystemMenuScreen::Leave(CMorvane& app, int32_t& sub_state) {
  app.WaitRenderIdle();
  Close(app);
  if (sub_state == MENU_LEAVE_TO) {
    app.SetStage(next_stage_);
  } else {
    app.PopStage();
  }
  sub_state = MENU_SETUP;
}

}  // namespace

void CMorvane::StageSystemMenu() {
  SystemMenuScreen::Get().Step(*this);
}
