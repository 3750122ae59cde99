// The choice screen (stage 5): one bar per choice over the message window that holds the question,
// picked by mouse or keyboard, with the message window's functions meanwhile; a timed choice counts
// down with a gauge and takes its last destination when time runs out. The answer jumps the script
// to the chosen destination and hands back to the script stage.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/app/choice_stage.h"
#include "engine/app/morvane.h"
#include "engine/render/sprite_handles.h"
#include "screens/screen_kit.h"

namespace {

enum SelectSubState : int32_t {
  kSetUp = 0,
  kUntimedPause = 50,
  kTimedPause = 60,
  kUntimed = kChoiceUntimed,
  kSlideStart = 140,
  kSliding = 145,
  kTimed = kChoiceTimed,
  kBuild = 200,
  kAnswer = 500,
  kQuickSaveAsked = 700,
  kQuickSave = 710,
  kQuickLoadAsked = 750,
  kQuickLoad = 760,
  kOpenBacklog = 800,
  kOpenMenu = 810,
  kOpenConfig = 820,
  kHide = 830,
  kHidden = 835,
  kOpenStatus = 840,
  kOpenSaveLoad = 845,
  kBack = 850,
  kLeave = 900,
};

// Window functions by id (the message window's buttons, as on the page), and what the keys and the
// right-click function ask for.
enum SelectAction : int32_t {
  kNone = MESSAGE_ACTION_NONE,
  kBacklog = MESSAGE_ACTION_BACKLOG,
  kAuto = MESSAGE_ACTION_AUTO,
  kSkip = MESSAGE_ACTION_SKIP,
  kHideWindow = MESSAGE_ACTION_HIDE,
  kQuickSaveAction = MESSAGE_ACTION_QUICK_SAVE,
  kQuickLoadAction = MESSAGE_ACTION_QUICK_LOAD,
  kMenu = MESSAGE_ACTION_MENU,
  kConfig = MESSAGE_ACTION_CONFIG,
  kVoiceReplay = MESSAGE_ACTION_VOICE,
  kStatus = MESSAGE_ACTION_STATUS,
  kCalendarRight = MESSAGE_ACTION_CALENDAR_RIGHT,
  kCalendarLeft = MESSAGE_ACTION_CALENDAR_LEFT,
  kFirstChoice = 13,
  kLastChoice = 17,
  kSaveLoad = 18,
};

constexpr int32_t kChoiceTexture = 6;
constexpr int32_t kMessageChipTexture = 5;
constexpr char kChoicePicture[] = "selchip.kg";
constexpr int32_t kMaxChoices = 5;
constexpr uint32_t kChoiceColour = 0xFFFFFF;
constexpr uint32_t kReadChoiceColour = 0xF5E2D0;
constexpr int32_t kTextX = 61;
constexpr int32_t kTextY = 14;
constexpr uint32_t kSlideFrames = 30;
constexpr int32_t kSystemSoundClick = 0;

using screen_kit::ScreenPoint;

// Marker positions and keyboard points: the three-choice layout is centred on its own.
constexpr ScreenPoint kMarkers[4] = {{25, 151}, {25, 209}, {25, 267}, {25, 325}};
constexpr ScreenPoint kMarkersOfThree[3] = {{25, 179}, {25, 237}, {25, 295}};
constexpr ScreenPoint kCursorPoints[5] = {{40, 172}, {40, 230}, {40, 288}, {40, 346}, {40, 404}};
constexpr ScreenPoint kCursorPointsOfThree[3] = {{40, 190}, {40, 248}, {40, 306}};

enum MarkerChip : int32_t { kMarkerNormal = 0, kMarkerHover = 1, kMarkerPressed = 2 };
SpriteRect MarkerSource(int32_t choice, int32_t chip) {
  return {292 + 26 * choice, 168 + 26 * chip, 318 + 26 * choice, 194 + 26 * chip};
}

// The gauge of a timed choice, from the message chip's rows below 1024: the rows above are the
// window's, the calendar's and the buttons' (its place labels and the second window's backdrop
// lie where the gauge would otherwise be).
constexpr SpriteRect kGaugeFrameSource = {0, 1070, 752, 1108};
constexpr ScreenPoint kGaugeFrameAt = {26, 113};
constexpr SpriteRect kGaugeBarSource = {0, 1108, 620, 1134};
constexpr ScreenPoint kGaugeBarAt = {32, 119};
constexpr int32_t kGaugeBarWidth = 620;
constexpr ScreenPoint kDigitsAt[4] = {{672, 105}, {697, 105}, {735, 124}, {750, 124}};
constexpr SpriteRect kBlankChip = {1023, 1023, 1024, 1024};
SpriteRect LargeDigit(int32_t d) {
  return {754 + 27 * d, 1024, 781 + 27 * d, 1066};
}
SpriteRect SmallDigit(int32_t d) {
  return {754 + 16 * d, 1066, 770 + 16 * d, 1088};
}

// Handles: 0..4 markers, then the gauge.
enum SelectHandle : int32_t {
  kMarkerHandle = 0,
  kGaugeFrame = 10,
  kGaugeBar = 11,
  kGaugeDigit = 12,  // 12..15
  kSelectHandleCount = 25,
};

struct SelectState {
  SpriteHandleTable handles{&GetMorvane()->GetSpriteBanks(), kSelectHandleCount};
  int32_t hovered = 0;  // 1..5, 0 none
  bool was_held = false;
  screen_kit::KeyboardCursor cursor;
  uint32_t slide_start = 0;
  bool auto_mode = false;
  bool skip_mode = false;
  uint32_t timer_start = 0;
  uint32_t timer_end = 0;
};

SelectState& Select() {
  static SelectState state;
  return state;
}

int32_t MarkerCount(int32_t count) {
  return count == 3 ? 3 : std::min(count, 4);
}
const ScreenPoint* MarkerPositions(int32_t count) {
  return count == 3 ? kMarkersOfThree : kMarkers;
}
int32_t CursorPointCount(int32_t count) {
  return count == 3 ? 3 : std::min(count, kMaxChoices);
}
const ScreenPoint* CursorPoints(int32_t count) {
  return count == 3 ? kCursorPointsOfThree : kCursorPoints;
}

void SetMarkerChip(SelectState& s, int32_t choice, int32_t chip) {
  if (SpriteSlot* marker = s.handles.Get(kMarkerHandle + choice)) {
    marker->source = marker->source_end = MarkerSource(choice, chip);
  }
}

void UpdateSelectTimeGauge(CMorvane& app) {
  SelectState& s = Select();
  const uint32_t now = app.GetFrameCount();
  const int32_t remaining = static_cast<int32_t>(s.timer_end - std::min(now, s.timer_end));
  int32_t total = static_cast<int32_t>(s.timer_end - s.timer_start);
  if (total == 0) total = 1;
  const int32_t hundredths = remaining * 5 / 3;
  const int32_t shown = hundredths > 9999 ? 9999 : hundredths;
  const int32_t digits[4] = {shown / 1000 % 10, shown / 100 % 10, shown / 10 % 10, shown % 10};
  for (int32_t i = 0; i < 4; ++i) {
    SpriteSlot* sprite = s.handles.Get(kGaugeDigit + i);
    if (sprite == nullptr) continue;
    SpriteRect source = i < 2 ? LargeDigit(digits[i]) : SmallDigit(digits[i]);
    if (i == 0 && digits[0] == 0) source = kBlankChip;
    app.SetSpriteImage(1, s.handles.Index(kGaugeDigit + i), kMessageChipTexture, kDigitsAt[i].x, kDigitsAt[i].y,
                       &source);
  }
  if (s.handles.Get(kGaugeBar) != nullptr) {
    const int32_t width = remaining * kGaugeBarWidth / total;
    // Cut from the left, so the bar's right end stays in place.
    const SpriteRect source = {kGaugeBarSource.right - width, kGaugeBarSource.top, kGaugeBarSource.right,
                               kGaugeBarSource.bottom};
    app.SetSpriteImage(1, s.handles.Index(kGaugeBar), kMessageChipTexture, kGaugeBarAt.x + kGaugeBarWidth - width,
                       kGaugeBarAt.y, &source);
  }
}

void FreeSelectSprites() {
  Select().handles.FreeAll();
}

bool IsCurrentContext(CButtonManager& buttons, std::string_view name) {
  const char* current = buttons.GetContextName();
  return current != nullptr && name == current;
}

}  // namespace

void CMorvane::StageEmpty28() {}

void CMorvane::SelectBuild() {
  SelectState& s = Select();
  ChoiceSet& c = choice_set_;
  const bool timed = c.timed != 0;
  ShowMessageWindow(true);
  PushSelectContext(timed);
  button_manager_.SetEnable(true);
  const uint32_t now = GetFrameCount();
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_SELECT];
  if (!timed) {
    sub_state = kUntimed;
  } else {
    // Built again after a window function, a timed choice keeps its deadline.
    if (s.timer_end == 0) {
      s.timer_start = now;
      s.timer_end = now + static_cast<uint32_t>(c.timed) * 60;
    }
    sub_state = kTimed;
    if (s.handles.Alloc(kGaugeFrame, 1) != -1) {
      SetSpriteImage(1, s.handles.Index(kGaugeFrame), kMessageChipTexture, kGaugeFrameAt.x, kGaugeFrameAt.y,
                     &kGaugeFrameSource);
    }
    for (int32_t h = kGaugeBar; h < kGaugeDigit + 4; ++h) s.handles.Alloc(h, 1);
    UpdateSelectTimeGauge(*this);
  }
  const int32_t count = std::clamp(c.count, 0, kMaxChoices);
  const ScreenPoint* markers = MarkerPositions(count);
  // An answer is read when its destination scene is; the loaded table holds only the choice's act.
  const SceneRecord* asking = script_.GetCurrentScene();
  const bool same_act = asking != nullptr && asking->act == c.act;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t scene = same_act ? script_.FindSceneNumber(c.scene, c.jumps[i]) : -1;
    const bool read = scene >= 0 && scene < PersistentCells::kReadMarkCount && script_flags_.GetReadMark(scene) > 0;
    button_manager_.SetButtonText(kFirstChoice + i, c.texts[i].GetString(), kTextX, kTextY);
    button_manager_.SetButtonColor(kFirstChoice + i, read ? kReadChoiceColour : kChoiceColour);
    if (i < MarkerCount(count) && s.handles.Alloc(kMarkerHandle + i, 1) != -1) {
      const SpriteRect source = MarkerSource(i, kMarkerNormal);
      SetSpriteImage(1, s.handles.Index(kMarkerHandle + i), kChoiceTexture, markers[i].x, markers[i].y, &source);
    }
  }
  s.hovered = 0;
  s.was_held = false;
  message_window_.cursor_frame = now;
  message_window_.page_complete = 1;
  SetRenderSuspended(false);
}

// The keyboard cursor over the bars; the pointer goes onto the bar so it lights as if pointed at.
// With no choice there is no point to go to.
void CMorvane::SelectKeyboardCursor() {
  const int32_t count = std::clamp(choice_set_.count, 0, kMaxChoices);
  Select().cursor.Update(*this, std::span<const ScreenPoint>(CursorPoints(count), CursorPointCount(count)));
}

void CMorvane::SelectMarkers() {
  SelectState& s = Select();
  const int32_t hover_id = button_manager_.GetHoverId();
  const int32_t hovered = hover_id >= kFirstChoice && hover_id <= kLastChoice ? hover_id - 12 : 0;
  const bool held = IsHeld(kInputMouse0 | INPUT_OK);
  if (hovered == s.hovered && held == s.was_held) return;
  if (s.hovered != 0) SetMarkerChip(s, s.hovered - 1, kMarkerNormal);
  if (hovered != 0) SetMarkerChip(s, hovered - 1, held ? kMarkerPressed : kMarkerHover);
  s.hovered = hovered;
  s.was_held = held;
}

void CMorvane::SelectUntimed() {
  SelectState& s = Select();
  ScriptState& st = script_state_;
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_SELECT];
  int32_t id = UpdateButtons();
  bool boss = IsPressed(INPUT_BOSS);
  if (IsReleased(INPUT_MOUSE1) || IsPressed(INPUT_MESHIDE)) {
    const int32_t action = MapRightClick(kSaveLoad);
    if (action == MESSAGE_ACTION_BOSS) {
      boss = true;
    } else if (action != kNone) {
      id = action;
    }
  }
  if (IsReleased(INPUT_WHEEL_UP) || IsPressed(INPUT_BKLOG)) id = kBacklog;
  if (IsPressed(INPUT_MENU)) id = kMenu;
  if (IsPressed(INPUT_AUTO)) id = kAuto;
  if (IsPressed(INPUT_QSAVE)) id = kQuickSaveAction;
  if (IsPressed(INPUT_QLOAD)) id = kQuickLoadAction;
  if (IsPressed(INPUT_CONFIG)) id = kConfig;
  SelectKeyboardCursor();
  if (boss) PushStage(GAMESTAGE_BOSS);
  SelectMarkers();
  switch (id) {
    case kBacklog:
      if (backlog_.GetCount() > 1) sub_state = kOpenBacklog;
      break;
    case kAuto:
      st.auto_mode = !st.auto_mode;
      st.skip_mode = false;
      s.auto_mode = st.auto_mode;
      s.skip_mode = st.skip_mode;
      break;
    case kSkip:
      st.skip_mode = !st.skip_mode;
      st.auto_mode = false;
      s.auto_mode = st.auto_mode;
      s.skip_mode = st.skip_mode;
      break;
    case kHideWindow:
      sub_state = kHide;
      break;
    case kQuickSaveAction:
      if (st.replay) break;
      PlaySystemSE(kSystemSoundClick);
      if (settings_.quick_save_unasked != 0) {
        sub_state = kQuickSave;
      } else {
        StartConfirm(PROMPT_SAVE);
        sub_state = kQuickSaveAsked;
      }
      break;
    case kQuickLoadAction:
      if (st.replay || !HasQuickSave()) break;
      PlaySystemSE(kSystemSoundClick);
      StartConfirm(PROMPT_LOAD);
      sub_state = kQuickLoadAsked;
      break;
    case kMenu:
      sub_state = kOpenMenu;
      break;
    case kConfig:
      PlaySystemSE(kSystemSoundClick);
      sub_state = kOpenConfig;
      break;
    case kVoiceReplay:
      ReplayNewestVoice();
      break;
    case kStatus:
      PlaySystemSE(kSystemSoundClick);
      sub_state = kOpenStatus;
      break;
    case kCalendarRight:
    case kCalendarLeft:
      sub_state = kSlideStart;
      break;
    case kSaveLoad:
      // A replay is not the reader's game: nothing of it may be saved.
      if (!st.replay) sub_state = kOpenSaveLoad;
      break;
    default:
      if (id >= kFirstChoice && id <= kLastChoice && id - kFirstChoice < choice_set_.count) {
        PlaySystemSE(kSystemSoundClick);
        choice_set_.chosen = id - kFirstChoice;
        sub_state = kAnswer;
      }
      break;
  }
  AnimatePageCursor();
}

void CMorvane::SelectTimed() {
  SelectState& s = Select();
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_SELECT];
  const int32_t id = UpdateButtons();
  SelectKeyboardCursor();
  SelectMarkers();
  if (id >= kFirstChoice && id <= kLastChoice && id - kFirstChoice < choice_set_.count) {
    PlaySystemSE(kSystemSoundClick);
    choice_set_.chosen = id - kFirstChoice;
    sub_state = kAnswer;
  }
  AnimatePageCursor();
  UpdateSelectTimeGauge(*this);
  if (sub_state == kTimed && static_cast<int32_t>(GetFrameCount() - s.timer_end) >= 0) {
    PlaySystemSE(kSystemSoundClick);
    choice_set_.chosen = choice_set_.count;
    sub_state = kAnswer;
  }
}

// Leaves for a screen pushed over the choice; 850 builds the choice again on return.
void CMorvane::SelectOpenScreen(int32_t stage) {
  WaitRenderIdle();
  FreeSelectSprites();
  button_manager_.SetEnable(false);
  ShowCalendar(false);
  if (stage != GAMESTAGE_SYSTEMMENU && stage != GAMESTAGE_BACKLOG) {
    ShowMessageWindow(false);
    SetDrawCharacters(false);
    SetDrawMessageWindow(false);
    SetDrawCutIn(false);
  }
  button_manager_.Pop();
  if (stage != GAMESTAGE_BACKLOG && stage != GAMESTAGE_SYSTEMMENU) SetRenderSuspended(true);
  if (stage == GAMESTAGE_SAVELOAD) SetSaveLoadMode(true, false);
  PushStage(stage);
  stage_record_.sub_states[GAMESTAGE_SELECT] = kBack;
}

void CMorvane::StageSelect() {
  SelectState& s = Select();
  ChoiceSet& c = choice_set_;
  ScriptState& st = script_state_;
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_SELECT];
  switch (sub_state) {
    case kSetUp: {
      c.chosen = 0;
      s.hovered = 0;
      s.was_held = false;
      s.handles.Reset();
      s.timer_start = s.timer_end = 0;
      LoadTexture(kChoicePicture, kChoiceTexture, nullptr);
      s.auto_mode = st.auto_mode;
      s.skip_mode = st.skip_mode;
      s.cursor.Reset();
      if (st.replay) {
        const int32_t entry = script_flags_.NextAutoChoice();
        // An entry that names no destination of this choice asks the reader instead.
        const int32_t destinations = c.count + (c.timed != 0 ? 1 : 0);
        c.chosen = entry >= 0 && entry < destinations ? entry : -1;
        if (c.chosen != -1) {
          sub_state = kAnswer;
          break;
        }
      }
      if (settings_.effects_off != 0) {
        sub_state = kBuild;
      } else {
        sub_state = c.timed != 0 ? kTimedPause : kUntimedPause;
      }
      break;
    }
    case kUntimedPause:
    case kTimedPause:
      sub_state = kBuild;
      break;
    case kBuild:
      SelectBuild();
      break;
    case kUntimed:
      SelectUntimed();
      break;
    case kTimed:
      SelectTimed();
      break;
    case kSlideStart:
      button_manager_.DeleteButton(kCalendarRight);
      button_manager_.DeleteButton(kCalendarLeft);
      s.slide_start = GetFrameCount();
      sub_state = kSliding;
      break;
    case kSliding: {
      const uint32_t t = std::min(GetFrameCount() - s.slide_start, kSlideFrames);
      const bool outward = settings_.calendar_left == 0;
      SlideCalendar(static_cast<int32_t>(t * 100 / kSlideFrames), outward);
      if (t == kSlideFrames) {
        settings_.calendar_left = settings_.calendar_left != 0 ? 0 : 1;
        BuildCalendar();
        sub_state = kUntimed;
      }
      break;
    }
    case kAnswer: {
      const int32_t chosen = std::clamp(c.chosen, 0, kMaxChoices - 1);
      if (script_.Jump(c.act, c.scene, c.jumps[chosen])) {
        sub_state = kLeave;
      } else {
        // The bars stay to be chosen again; a replay's answer has shown none yet.
        sub_state = IsCurrentContext(button_manager_, kSelectContextName) ? kUntimed : kBuild;
      }
      break;
    }
    case kLeave: {
      WaitRenderIdle();
      // Only the context this screen pushed: a replay's answer pushed none.
      if (IsCurrentContext(button_manager_, kSelectContextName)) button_manager_.Pop();
      textures_[kChoiceTexture].Release();
      FreeSelectSprites();
      if (settings_.modes_survive_choice != 0) {
        st.auto_mode = s.auto_mode;
        st.skip_mode = s.skip_mode;
      } else {
        st.auto_mode = st.skip_mode = false;
      }
      ClearMessageWindow();
      message_window_.ResetLayoutCursor();
      s.timer_start = s.timer_end = 0;
      sub_state = kSetUp;
      SetStage(GAMESTAGE_SCRIPT);
      break;
    }
    case kOpenBacklog:
      backlog_.GetEntry(0);
      SelectOpenScreen(GAMESTAGE_BACKLOG);
      break;
    case kOpenMenu:
      SelectOpenScreen(GAMESTAGE_SYSTEMMENU);
      break;
    case kOpenConfig:
      SelectOpenScreen(GAMESTAGE_CONFIG);
      break;
    case kOpenStatus:
      SelectOpenScreen(GAMESTAGE_STATUS);
      break;
    case kOpenSaveLoad:
      SelectOpenScreen(GAMESTAGE_SAVELOAD);
      break;
    case kHide:
      WaitRenderIdle();
      FreeSelectSprites();
      button_manager_.SetEnable(false);
      ShowMessageWindow(false);
      ShowCalendar(false);
      button_manager_.Push(kDummyContextName);
      sub_state = kHidden;
      break;
    case kHidden:
      if (IsReleased(INPUT_MOUSE0) || IsPressed(INPUT_MESHIDE)) {
        button_manager_.Pop();
        button_manager_.Pop();
        sub_state = kBack;
      } else if (IsReleased(INPUT_MOUSE1) || IsPressed(INPUT_MENU)) {
        button_manager_.Pop();
        ShowMessageWindow(true);
        sub_state = kOpenMenu;
      }
      break;
    case kBack:
      button_manager_.SetEnable(true);
      ShowMessageWindow(true);
      SetDrawCharacters(true);
      SetDrawCutIn(true);
      SetDrawMessageWindow(true);
      ShowCalendar(true);
      ApplyViewportFromFlags();
      SetRenderSuspended(true);
      sub_state = kBuild;
      break;
    case kQuickSaveAsked:
      sub_state = GetConfirmResult() == 1 ? kQuickSave : kUntimed;
      break;
    case kQuickLoadAsked:
      sub_state = GetConfirmResult() == 1 ? kQuickLoad : kUntimed;
      break;
    case kQuickSave:
      QuickSave();
      sub_state = kUntimed;
      break;
    case kQuickLoad:
      sub_state = kUntimed;
      if (!HasQuickSave()) break;
      WaitRenderIdle();
      FreeSelectSprites();
      sub_state = kSetUp;
      // A failed load has said so and set the title.
      if (!QuickLoad()) break;
      // The loaded game starts with none of the screens that were open over the old one.
      button_manager_.ClearAllContext();
      message_window_.ResetLayoutCursor();
      stage_record_.sub_states[GAMESTAGE_SCRIPT] = 0;
      break;
    default:
      break;
  }
}
