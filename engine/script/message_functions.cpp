// The message window's functions while a complete page waits for the reader: its buttons, the
// keys and the right-click function, and the sub-states they pass through (the hidden window,
// the calendar slide, the returns from the screens they open, quick save and quick load).
#include <algorithm>
#include <cstring>

#include "engine/app/morvane.h"
#include "engine/app/screen_table.h"
#include "engine/script/message_function_texts.h"

namespace {

constexpr int32_t kClickSound = 0;
constexpr uint32_t kCalendarSlideFrames = 30;
// The calendar's side buttons.
constexpr int32_t kCalendarRightId = 11, kCalendarLeftId = 12;

bool InQuickSaveRange(int32_t index) {
  return index >= 0 && index < kQuickSaveCount;
}

}  // namespace

// The action of the right-click setting (MessageAction); `save_load_action` is what function 5
// stands for on the calling screen. An unknown setting shows its box and gives none.
int32_t CMorvane::MapRightClick(int32_t save_load_action) {
  switch (scenario_.settings.right_click_function) {
    case 0:
    case 1:
      return MESSAGE_ACTION_HIDE;
    case 2:
      return MESSAGE_ACTION_MENU;
    case 3:
      return MESSAGE_ACTION_SKIP;
    case 4:
      return MESSAGE_ACTION_AUTO;
    case 5:
      return save_load_action;
    case 6:
      return MESSAGE_ACTION_CONFIG;
    case 7:
      return MESSAGE_ACTION_BOSS;
    default:
      ErrorBox(message_function_texts::kBadRightClick);
      return MESSAGE_ACTION_NONE;
  }
}

// The overlay of the flag copies started again after a screen.
void CMorvane::RestartOverlay() {
  RestartOverlay(scenario_.script_state.overlay_kind, scenario_.script_state.overlay_parameter);
}

// The next quick-save slot (90..99, in turn) written; false when nothing was written (the box was
// shown, or the stored index is not one of a quick-save slot). The turn goes on from the newest
// quick save in the file, which another process of the game may have made since this one's last.
bool CMorvane::QuickSave() {
  WaitRenderIdle();
  int32_t& index = scenario_.settings.quick_save_index;
  // Only -1 (none yet) and 0..9 name a quick-save slot; anything else would be written past them.
  if (index != -1 && !InQuickSaveRange(index)) return false;
  SaveSlotPayload p;
  if (!MakeSavePayload(message_function_texts::kQuickSaveTitle, &p)) return false;
  std::string reason;
  int32_t slot = -1;
  SlotFileSetAside set_aside;
  const SlotFileResult result =
      SaveQuickSlotToFile(scenario_.ini_config.save_folder, index, &p, &slot, &reason, &set_aside);
  if (!FinishSave(result, slot, p, reason, set_aside)) return false;
  // Moved on only once the slot holds the save, so a quick load never meets a slot that failed.
  index = slot - kQuickSaveFirstSlot;
  return true;
}

// The quick-save index names a slot: a quick save has been made.
bool CMorvane::HasQuickSave() const {
  return InQuickSaveRange(scenario_.settings.quick_save_index);
}

// The last quick save brought back as a running game (the script stage pushed over a clean stage
// machine); false when there is none, or after the box and with the title set.
bool CMorvane::QuickLoad() {
  const int32_t index = scenario_.settings.quick_save_index;
  if (!InQuickSaveRange(index)) return false;
  WaitRenderIdle();
  if (!LoadSlotAsNewGame(kQuickSaveFirstSlot + index)) return false;
  ClearStageStack();
  RestoreScene();
  return true;
}

// Slot 0..99 loaded into a new play-through over a clean stage machine; on failure the box says so
// and the title comes next (stage 3 from its set-up).
bool CMorvane::LoadSlotAsNewGame(int32_t slot) {
  ResetStageState();
  InitNewGame();
  if (LoadGame(slot)) return true;
  ErrorBox(message_function_texts::kSaveUnreadable);
  SetStage(GAMESTAGE_TITLE);
  return false;
}

// The layers of the scene a covering screen hides: the characters, the message window and the
// cut-in.
void CMorvane::SetSceneLayers(bool on) {
  SetDrawCharacters(on);
  SetDrawMessageWindow(on);
  SetDrawCutIn(on);
}

// Leaving the page for a screen that covers it (configuration, status, save/load).
void CMorvane::EnterCoveringScreen(int32_t stage) {
  StopEffect();
  StopOptionNotice();
  SetRenderSuspended(true);
  PlaySystemSE(kClickSound);
  ui_.button_manager.SetEnable(false);
  ShowMessageWindow(false);
  ShowCalendar(false);
  SetSceneLayers(false);
  PushStage(stage);
}

// The reader's input on a complete page (sub-state 200 of the script stage).
void CMorvane::RunMessageFunctions() {
  ScriptState& s = scenario_.script_state;
  MessageWindow& w = scenario_.message_window;
  int32_t& sub = stages_.stage_record.sub_states[GAMESTAGE_SCRIPT];

  int32_t action = UpdateButtons();
  w.hover_id = ui_.button_manager.GetHoverId();
  // A press made while the page typed and let go once it waits: the buttons never saw it go down,
  // so on a button it is that button's click; elsewhere it asked for the page typed out, which it
  // is, and turns nothing.
  if (IsPressed(INPUT_MOUSE0)) w.press_on_page = 1;
  const bool release_of_earlier_press = IsReleased(INPUT_MOUSE0) && w.press_on_page == 0;
  if (IsReleased(INPUT_MOUSE0)) w.press_on_page = 0;
  if (release_of_earlier_press && action == MESSAGE_ACTION_NONE && ui_.button_manager.IsEnabled()) {
    action = w.hover_id;
  }
  if (IsReleased(INPUT_MOUSE1) || IsPressed(INPUT_MESHIDE)) action = MapRightClick(MESSAGE_ACTION_SAVE_LOAD);
  if (IsReleased(INPUT_WHEEL_UP) || IsPressed(INPUT_BKLOG) || IsPressed(INPUT_UP)) action = MESSAGE_ACTION_BACKLOG;
  if (IsPressed(INPUT_MENU)) action = MESSAGE_ACTION_MENU;
  if (IsPressed(INPUT_AUTO)) action = MESSAGE_ACTION_AUTO;
  if (IsPressed(INPUT_QSAVE)) action = MESSAGE_ACTION_QUICK_SAVE;
  if (IsPressed(INPUT_QLOAD)) action = MESSAGE_ACTION_QUICK_LOAD;
  if (IsPressed(INPUT_CONFIG)) action = MESSAGE_ACTION_CONFIG;
  if (IsPressed(INPUT_RIGHT)) action = MESSAGE_ACTION_VOICE;
  s.overlay_kind = SPTGetFlagValue(FLAG_OVERLAY_KIND);
  s.overlay_parameter = SPTGetFlagValue(FLAG_OVERLAY_PARAMETER);

  if (IsPressed(INPUT_BOSS) || action == MESSAGE_ACTION_BOSS) {
    StopEffect();
    PushStage(GAMESTAGE_BOSS);
    sub = SCRIPT_BACK_FROM_MENU;
    return;
  }
  switch (action) {
    case MESSAGE_ACTION_BACKLOG:
      if (scenario_.backlog.GetCount() > 1) {
        StopEffect();
        StopOptionNotice();
        PlaySystemSE(kClickSound);
        scenario_.backlog.GetEntry(0);
        PushStage(GAMESTAGE_BACKLOG);
        sub = SCRIPT_BACK_FROM_BACKLOG;
      }
      break;
    case MESSAGE_ACTION_AUTO:
      PlaySystemSE(kClickSound);
      s.auto_mode = true;
      s.skip_mode = false;
      sub = SCRIPT_BATCH;
      break;
    case MESSAGE_ACTION_SKIP:
      if (w.page_read != 0 || s.settings.skip_unread) {
        PlaySystemSE(kClickSound);
        s.skip_mode = true;
        s.auto_mode = false;
        sub = SCRIPT_BATCH;
      }
      break;
    case MESSAGE_ACTION_HIDE:
      PlaySystemSE(kClickSound);
      sub = SCRIPT_HIDE;
      break;
    case MESSAGE_ACTION_QUICK_SAVE:
      PlaySystemSE(kClickSound);
      if (s.replay) break;
      StopEffect();
      StopOptionNotice();
      if (scenario_.settings.quick_save_unasked != 0) {
        sub = SCRIPT_QUICK_SAVE;
      } else {
        (this->*Screens().start_confirm)(PROMPT_SAVE);
        sub = SCRIPT_QUICK_SAVE_ASKED;
      }
      break;
    case MESSAGE_ACTION_QUICK_LOAD:
      PlaySystemSE(kClickSound);
      if (s.replay || !InQuickSaveRange(scenario_.settings.quick_save_index)) break;
      StopEffect();
      StopOptionNotice();
      (this->*Screens().start_confirm)(PROMPT_LOAD);
      sub = SCRIPT_QUICK_LOAD_ASKED;
      break;
    case MESSAGE_ACTION_MENU:
      StopEffect();
      StopOptionNotice();
      PushStage(GAMESTAGE_SYSTEMMENU);
      sub = SCRIPT_BACK_FROM_MENU;
      break;
    case MESSAGE_ACTION_CONFIG:
      EnterCoveringScreen(GAMESTAGE_CONFIG);
      sub = SCRIPT_BACK_FROM_SCREEN;
      break;
    case MESSAGE_ACTION_VOICE:
      (this->*Screens().replay_newest_voice)();
      break;
    case MESSAGE_ACTION_STATUS:
      EnterCoveringScreen(GAMESTAGE_STATUS);
      sub = SCRIPT_BACK_FROM_SCREEN;
      break;
    case MESSAGE_ACTION_CALENDAR_RIGHT:
      if (scenario_.settings.calendar_left != 0) sub = SCRIPT_CALENDAR_SLIDE;
      break;
    case MESSAGE_ACTION_CALENDAR_LEFT:
      if (scenario_.settings.calendar_left == 0) sub = SCRIPT_CALENDAR_SLIDE;
      break;
    case MESSAGE_ACTION_SAVE_LOAD:
      (this->*Screens().set_save_load_mode)(true, false);
      EnterCoveringScreen(GAMESTAGE_SAVELOAD);
      sub = SCRIPT_BACK_FROM_SCREEN;
      break;
    default:
      // No function: the reader's click, the page key or the wheel turns the page.
      if (action == MESSAGE_ACTION_NONE &&
          ((IsReleased(INPUT_MOUSE0) && !release_of_earlier_press) || IsPressed(INPUT_MESPG) ||
           IsReleased(INPUT_WHEEL_DOWN) || IsPressed(INPUT_DOWN))) {
        sub = SCRIPT_BATCH;
        return;
      }
      break;
  }
  AnimatePageCursor();
}

// The sub-states the message window's functions pass through (250 to 800).
void CMorvane::RunMessageFunctionState() {
  ScriptState& s = scenario_.script_state;
  const uint32_t now = GetFrameCount();
  int32_t& sub = stages_.stage_record.sub_states[GAMESTAGE_SCRIPT];
  switch (sub) {
    case SCRIPT_CALENDAR_SLIDE:
      ui_.button_manager.DeleteButton(kCalendarRightId);
      ui_.button_manager.DeleteButton(kCalendarLeftId);
      s.calendar_slide_start = now;
      sub = SCRIPT_CALENDAR_SLIDING;
      break;
    case SCRIPT_CALENDAR_SLIDING: {
      const uint32_t t = std::min<uint32_t>(now - s.calendar_slide_start, kCalendarSlideFrames);
      SlideCalendar(static_cast<int32_t>(t * 100 / kCalendarSlideFrames), scenario_.settings.calendar_left == 0);
      if (t >= kCalendarSlideFrames) {
        scenario_.settings.calendar_left = scenario_.settings.calendar_left != 0 ? 0 : 1;
        BuildCalendar();
        sub = SCRIPT_PAGE_WAIT;
      }
    } break;
    case SCRIPT_HIDE:
      ShowMessageWindow(false);
      ui_.button_manager.Push(kMessageHideContextName);
      ShowCalendar(false);
      sub = SCRIPT_HIDDEN;
      break;
    case SCRIPT_HIDDEN: {
      const bool show = IsReleased(INPUT_MOUSE0) || IsPressed(INPUT_MESHIDE) ||
                        (IsReleased(INPUT_MOUSE1) && scenario_.settings.right_click_function != 0);
      const bool menu = IsReleased(INPUT_MOUSE1) || IsPressed(INPUT_CANCEL) || IsPressed(INPUT_MENU);
      if (show) {
        sub = SCRIPT_SHOW;
      } else if (menu) {
        StopEffect();
        // Popped first: showing the window enables the buttons only while its own context is current.
        ui_.button_manager.Pop();
        ShowMessageWindow(true);
        ShowCalendar(true);
        PushStage(GAMESTAGE_SYSTEMMENU);
        sub = SCRIPT_BACK_FROM_MENU;
      }
      break;
    }
    case SCRIPT_SHOW:
      ui_.button_manager.Pop();
      ShowMessageWindow(true);
      ShowCalendar(true);
      sub = SCRIPT_PAGE_WAIT;
      break;
    case SCRIPT_BACK_FROM_SCREEN:
      ui_.button_manager.SetEnable(true);
      ShowMessageWindow(true);
      ShowCalendar(true);
      SetSceneLayers(true);
      SetRenderSuspended(false);
      RestartOverlay();
      ApplyViewportFromFlags();
      sub = SCRIPT_PAGE_WAIT;
      break;
    case SCRIPT_BACK_FROM_BACKLOG:
      RestartOverlay();
      ApplyViewportFromFlags();
      SetRenderSuspended(false);
      sub = SCRIPT_PAGE_WAIT;
      break;
    case SCRIPT_BACK_FROM_MENU:
      SetDrawCharacters(true);
      SetDrawMessageWindow(true);
      SetRenderSuspended(false);
      RestartOverlay();
      ApplyViewportFromFlags();
      SetMessageOptionButton(SPTGetFlagValue(FLAG_STATUS_BUTTON) != 0);
      sub = SCRIPT_PAGE_WAIT;
      break;
    case SCRIPT_QUICK_SAVE_ASKED:
    case SCRIPT_QUICK_LOAD_ASKED:
      if ((this->*Screens().get_confirm_result)() == 1) {
        sub = sub == SCRIPT_QUICK_SAVE_ASKED ? SCRIPT_QUICK_SAVE : SCRIPT_QUICK_LOAD;
      } else {
        RestartOverlay();
        sub = SCRIPT_PAGE_WAIT;
      }
      break;
    case SCRIPT_QUICK_SAVE:
      QuickSave();
      RestartOverlay();
      sub = SCRIPT_PAGE_WAIT;
      break;
    case SCRIPT_QUICK_LOAD:
      sub = SCRIPT_PAGE_WAIT;
      if (!InQuickSaveRange(scenario_.settings.quick_save_index)) break;
      if (QuickLoad()) {
        ShowCalendar(true);
        ApplyViewportFromFlags();
        SetMessageOptionButton(SPTGetFlagValue(FLAG_STATUS_BUTTON) != 0);
        stages_.stage_record.sub_states[GAMESTAGE_SCRIPT] = SCRIPT_SCENE_START;
      }
      break;
    default:
      break;
  }
}
