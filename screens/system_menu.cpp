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

struct SystemMenuState {
  screen_kit::SpriteHandles<1> panel;
  uint32_t end = 0;
  screen_kit::KeyboardCursor cursor;
  int32_t next_stage = GAMESTAGE_SAVELOAD;
  // The "Popup" context is pushed only once the panel has unrolled; every way out pops it only
  // when it is there, so the screen below keeps its own buttons.
  bool context_pushed = false;
};
SystemMenuState& g_menu = RunRecord<SystemMenuState>();

}  // namespace

// The menu's buttons, panel and picture given back.
void CMorvane::CloseSystemMenu() {
  if (g_menu.context_pushed) button_manager_.Pop();
  g_menu.context_pushed = false;
  g_menu.panel.Free(*this, 0);
  textures_[kMenuTexture].Release();
}

void CMorvane::StageSystemMenu() {
  SystemMenuState& m = g_menu;
  const uint32_t now = GetFrameCount();
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_SYSTEMMENU];
  switch (sub_state) {
    case MENU_SETUP: {
      m.context_pushed = false;
      SpriteSlot* panel = m.panel.Alloc(*this, 0, 1);
      if (panel == nullptr) {
        ErrorBox(message_function_texts::kNoFreeSprite);
        sub_state = MENU_LEAVE;
        break;
      }
      WaitRenderIdle();
      SetSpriteImage(1, m.panel.Index(0), kPanelTexture, kPanelX, kPanelY, &kPanelSource);
      if (settings_.effects_off != 0) {
        m.end = now;
      } else {
        m.end = now + kUnrollFrames;
        panel->y = kPanelStartY;
        panel->y_end = kPanelY;
        panel->height = 0;
        panel->height_end = kPanelHeight;
        screen_kit::StartAlphaFade(panel, 0, 255, now, kUnrollFrames);
        panel->motion_flags |= kMotionY | kMotionHeight;
      }
      PlaySystemSE(kOpenSound);
      m.cursor.Reset();
      sub_state = MENU_UNROLL;
      break;
    }
    case MENU_UNROLL:
      if (static_cast<int32_t>(now - m.end) < 0) break;
      if (SpriteSlot* panel = m.panel.Get(*this, 0)) {
        panel->motion_flags = 0;
        panel->y = panel->y_end = kPanelY;
        panel->height = panel->height_end = kPanelHeight;
        panel->alpha = panel->alpha_end = 255;
      }
      PushPopupContext();
      // The choice screen disables the buttons before it opens the menu; the menu's own items
      // must still answer the pointer.
      button_manager_.SetEnable(true);
      m.context_pushed = true;
      sub_state = MENU_RUN;
      break;
    case MENU_RUN: {
      int32_t clicked = UpdateButtons();
      if (IsReleased(INPUT_MOUSE1) || IsPressed(INPUT_CANCEL) || IsPressed(INPUT_MENU)) clicked = 1;
      if (IsPressed(INPUT_CONFIG)) clicked = 4;
      m.cursor.Update(*this, kMenuPoints);
      if (IsPressed(INPUT_BOSS)) {
        PushStage(GAMESTAGE_BOSS);
        break;
      }
      switch (clicked) {
        case 1:  // back
          PlaySystemSE(kCloseSound);
          sub_state = MENU_LEAVE;
          break;
        case 2:  // save
        case 3:  // load
          if (ini_config_.quenlis && IsHudExtraBusy(true)) break;
          PlaySystemVoice(clicked == 2 ? kVoiceSave : kVoiceLoad, kAnyCharacter);
          SetSaveLoadMode(clicked == 2, false);
          ShowHudExtra(false);
          m.next_stage = GAMESTAGE_SAVELOAD;
          sub_state = MENU_LEAVE_TO;
          break;
        case 4:  // configuration: the menu closes for good
          WaitRenderIdle();
          ShowCalendar(false);
          SetSceneLayers(false);
          ShowHudExtra(false);
          PlaySystemVoice(kVoiceConfig, kAnyCharacter);
          button_manager_.SetEnable(false);
          CloseSystemMenu();
          sub_state = MENU_BACK_FROM_CONFIG;
          PushStage(GAMESTAGE_CONFIG);
          break;
        case 5:  // back to the title
          PlaySystemVoice(kVoiceTitle, kAnyCharacter);
          sub_state = MENU_TITLE_ASK;
          break;
        case 6:  // quit
          PlaySystemSE(kClickSound);
          RequestQuit();
          break;
        default:
          break;
      }
      break;
    }
    case MENU_TITLE_ASK:
      screen_kit::Ask(*this, PROMPT_BACK_TO_TITLE);
      sub_state = MENU_TITLE_ASKED;
      break;
    case MENU_TITLE_ASKED:
      if (!screen_kit::AnsweredYes(*this)) {
        sub_state = MENU_RUN;
        break;
      }
      WaitRenderIdle();
      CloseSystemMenu();
      button_manager_.SetEnable(false);
      ShowHudExtra(false);
      ResetStageState();
      SetStage(GAMESTAGE_TITLE);
      stage_record_.sub_states[GAMESTAGE_TITLE] = 0;
      sub_state = MENU_SETUP;
      break;
    case MENU_BACK_FROM_CONFIG:
      ShowCalendar(true);
      SetSceneLayers(true);
      ShowHudExtra(true);
      button_manager_.SetEnable(true);
      sub_state = MENU_SETUP;
      PopStage();
      break;
    case MENU_LEAVE:
    case MENU_LEAVE_TO:
      WaitRenderIdle();
      CloseSystemMenu();
      if (sub_state == MENU_LEAVE_TO) {
        SetStage(m.next_stage);
      } else {
        PopStage();
      }
      sub_state = MENU_SETUP;
      break;
    default:
      break;
  }
}
