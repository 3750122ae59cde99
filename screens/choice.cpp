// The choice screen (stage 5): one bar per choice over the message window that holds the question,
// picked by mouse or keyboard, with the message window's functions meanwhile; a timed choice counts
// down with a gauge and takes its last destination when time runs out. The answer jumps the script
// to the chosen destination and hands back to the script stage.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/run_record.h"
#include "engine/app/choice_stage.h"
#include "engine/app/morvane.h"
#include "engine/render/sprite_handles.h"
#include "screens/screen_kit.h"

namespace {

enum SelectSubState : int32_t {
  kSetUp = 0,
  // Each pause lasts one step: Step turns either pause into kBuild on the next frame. SetUp skips
  // both pauses when effects are off.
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
  // Ids 13 to 17 are the bars of choices 0 to 4, so a bar id minus kFirstChoice is the choice's
  // index.
  kFirstChoice = 13,
  kLastChoice = 17,
  kSaveLoad = 18,
};

// Texture slots: selchip.kg is loaded into slot 6 for the markers, while the gauge and its digits
// are cut from the message chip in slot 5.
constexpr int32_t kChoiceTexture = 6;
constexpr int32_t kMessageChipTexture = 5;
constexpr char kChoicePicture[] = "selchip.kg";
// Build and KeyboardCursor clamp the count to this. Only four marker positions exist, so a fifth
// choice gets a bar and a keyboard point but no marker.
constexpr int32_t kMaxChoices = 5;
constexpr uint32_t kChoiceColour = 0xFFFFFF;
// Text colour of a bar whose destination scene has its read mark set; other bars use
// kChoiceColour.
constexpr uint32_t kReadChoiceColour = 0xF5E2D0;
constexpr int32_t kTextX = 61;
constexpr int32_t kTextY = 14;
// Length of the calendar slide in frames; Sliding reaches 100 percent at this count.
constexpr uint32_t kSlideFrames = 30;
constexpr int32_t kSystemSoundClick = 0;

using screen_kit::ScreenPoint;

// Marker positions and keyboard points: the three-choice layout is centred on its own.
constexpr ScreenPoint kMarkers[4] = {{25, 151}, {25, 209}, {25, 267}, {25, 325}};
// With three choices the first marker sits at y 179 instead of 151, and the keyboard points shift
// the same way.
constexpr ScreenPoint kMarkersOfThree[3] = {{25, 179}, {25, 237}, {25, 295}};
constexpr ScreenPoint kCursorPoints[5] = {{40, 172}, {40, 230}, {40, 288}, {40, 346}, {40, 404}};
constexpr ScreenPoint kCursorPointsOfThree[3] = {{40, 190}, {40, 248}, {40, 306}};

enum MarkerChip : int32_t { kMarkerNormal = 0, kMarkerHover = 1, kMarkerPressed = 2 };
// Markers are 26-pixel squares: the column picks the choice and the row picks normal, hover or
// pressed. Choice 2 hovered gives {344, 194, 370, 220}.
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
// The first two digits are drawn large and the last two small and lower.
constexpr ScreenPoint kDigitsAt[4] = {{672, 105}, {697, 105}, {735, 124}, {750, 124}};
// A one-pixel cell used in place of the leading digit when that digit is zero.
constexpr SpriteRect kBlankChip = {1023, 1023, 1024, 1024};
// Large digits are 27 by 42 pixels and small ones 16 by 22, laid side by side from x 754. Large
// digit 3 is {835, 1024, 862, 1066}.
SpriteRect LargeDigit(int32_t d) {
  return {754 + 27 * d, 1024, 781 + 27 * d, 1066};
}
SpriteRect SmallDigit(int32_t d) {
  return {754 + 16 * d, 1066, 770 + 16 * d, 1088};
}

// Handles: 0..4 markers, then the gauge.
enum SelectHandle : int32_t {
  // Marker handles are kMarkerHandle plus the choice index, so 0 to 4; the gauge uses 10 to 15.
  kMarkerHandle = 0,
  kGaugeFrame = 10,
  kGaugeBar = 11,
  kGaugeDigit = 12,  // 12..15
  kSelectHandleCount = 25,
};

// State that lives across the frames of one choice. SetUp resets most of it, and Leave clears the
// timer.
struct SelectState {
  SpriteHandleTable handles{&GetMorvane()->Scene().sprite_banks, kSelectHandleCount};
  int32_t hovered = 0;  // 1..5, 0 none
  // Whether confirm was held at the last marker update, so a press or a release redraws the
  // hovered marker.
  bool was_held = false;
  screen_kit::KeyboardCursor cursor;
  // Frame count when the calendar slide began.
  uint32_t slide_start = 0;
  // Copies of the script's auto and skip modes. Leave writes them back when the settings keep
  // modes across a choice; otherwise both modes end off.
  bool auto_mode = false;
  bool skip_mode = false;
  // Frame counts of the timed choice's start and deadline. A timer_end of 0 means no deadline yet,
  // which Build takes as the cue to start one.
  uint32_t timer_start = 0;
  uint32_t timer_end = 0;
};

// Markers shown: three for three choices, otherwise no more than the four marker positions.
int32_t MarkerCount(int32_t count) {
  return count == 3 ? 3 : std::min(count, 4);
}
const ScreenPoint* MarkerPositions(int32_t count) {
  return count == 3 ? kMarkersOfThree : kMarkers;
}
// Keyboard points: three for three choices, otherwise up to the five points.
int32_t CursorPointCount(int32_t count) {
  return count == 3 ? 3 : std::min(count, kMaxChoices);
}
const ScreenPoint* CursorPoints(int32_t count) {
  return count == 3 ? kCursorPointsOfThree : kCursorPoints;
}

// When the handle has no slot, because no marker was allocated for that choice, nothing changes.
void SetMarkerChip(SelectState& s, int32_t choice, int32_t chip) {
  if (SpriteSlot* marker = s.handles.Get(kMarkerHandle + choice)) {
    marker->source = marker->source_end = MarkerSource(choice, chip);
  }
}

// Remaining frames are clamped at zero once the deadline has passed. A zero-length timer counts as
// 1, so the bar's division never divides by zero.
void UpdateSelectTimeGauge(CMorvane& app, SelectState& s) {
  const uint32_t now = app.GetFrameCount();
  const int32_t remaining = static_cast<int32_t>(s.timer_end - std::min(now, s.timer_end));
  int32_t total = static_cast<int32_t>(s.timer_end - s.timer_start);
  if (total == 0) total = 1;
  // Time is shown in hundredths of a 60-frame unit: remaining*5/3 equals remaining*100/60. With 90
  // frames left, 150 is shown as the digits 0,1,5,0, and the leading 0 becomes the blank cell. The
  // display caps at 9999.
  const int32_t hundredths = remaining * 5 / 3;
  const int32_t shown = hundredths > 9999 ? 9999 : hundredths;
  const int32_t digits[4] = {shown / 1000 % 10, shown / 100 % 10, shown / 10 % 10, shown % 10};
  for (int32_t i = 0; i < 4; ++i) {
    SpriteSlot* sprite = s.handles.Get(kGaugeDigit + i);
    if (sprite == nullptr) continue;
    SpriteRect source = i < 2 ? LargeDigit(digits[i]) : SmallDigit(digits[i]);
    // Only the first digit is blanked; a second leading zero still shows.
    if (i == 0 && digits[0] == 0) source = kBlankChip;
    app.SetSpriteImage(1, s.handles.Index(kGaugeDigit + i), kMessageChipTexture, kDigitsAt[i].x, kDigitsAt[i].y,
                       &source);
  }
  if (s.handles.Get(kGaugeBar) != nullptr) {
    // The bar's width is proportional to the time left. With total 600 and 300 remaining, the
    // width is 310, the source starts at x 310 and the sprite at 32+620-310 = 342.
    const int32_t width = remaining * kGaugeBarWidth / total;
    // Cut from the left, so the bar's right end stays in place.
    const SpriteRect source = {kGaugeBarSource.right - width, kGaugeBarSource.top, kGaugeBarSource.right,
                               kGaugeBarSource.bottom};
    app.SetSpriteImage(1, s.handles.Index(kGaugeBar), kMessageChipTexture, kGaugeBarAt.x + kGaugeBarWidth - width,
                       kGaugeBarAt.y, &source);
  }
}

// A null context name counts as no match.
bool IsCurrentContext(CButtonManager& buttons, std::string_view name) {
  const char* current = buttons.GetContextName();
  return current != nullptr && name == current;
}

class SelectScreen {
 public:
  static SelectScreen& Get() { return RunRecord<SelectScreen>(); }
  void Step(CMorvane& app);

 private:
  void SetUp(CMorvane& app, int32_t& sub_state);
  void Build(CMorvane& app, int32_t& sub_state);
  void Untimed(CMorvane& app, int32_t& sub_state);
  // The frame's id, or what the keys and the right-click function stand for; `boss` when the
  // boss key was asked for.
  int32_t ReadUntimedInput(CMorvane& app, bool* boss);
  void UntimedAction(CMorvane& app, int32_t id, int32_t& sub_state);
  void Timed(CMorvane& app, int32_t& sub_state);
  void Sliding(CMorvane& app, int32_t& sub_state);
  void Answer(CMorvane& app, int32_t& sub_state);
  void Leave(CMorvane& app, int32_t& sub_state);
  void Hide(CMorvane& app, int32_t& sub_state);
  void Hidden(CMorvane& app, int32_t& sub_state);
  void Back(CMorvane& app, int32_t& sub_state);
  void QuickLoad(CMorvane& app, int32_t& sub_state);
  // Leaves for a screen pushed over the choice; kBack builds the choice again on return.
  void OpenScreen(CMorvane& app, int32_t stage, int32_t& sub_state);
  // With no choice there is no point to go to.
  void KeyboardCursor(CMorvane& app);
  void Markers(CMorvane& app);

  SelectState s_;
};

}  // namespace

void CMorvane::StageEmpty28() {}

// Reached through kBuild after set-up, a pause, a return from another screen or a failed jump. It
// pushes the select context that Leave, OpenScreen and Hidden pop.
void SelectScreen::Build(CMorvane& app, int32_t& sub_state) {
  SelectState& s = s_;
  ChoiceSet& c = app.Scenario().choice_set;
  const bool timed = c.timed != 0;
  app.ShowMessageWindow(true);
  app.PushSelectContext(timed);
  app.Ui().button_manager.SetEnable(true);
  const uint32_t now = app.GetFrameCount();
  if (!timed) {
    sub_state = kUntimed;
  } else {
    // Built again after a window function, a timed choice keeps its deadline.
    if (s.timer_end == 0) {
      s.timer_start = now;
      // c.timed counts 60-frame units, so a value of 10 sets a deadline 600 frames away.
      s.timer_end = now + static_cast<uint32_t>(c.timed) * 60;
    }
    sub_state = kTimed;
    // A failed allocation leaves that part of the gauge undrawn; UpdateSelectTimeGauge skips
    // handles that have no slot.
    if (s.handles.Alloc(kGaugeFrame, 1) != -1) {
      app.SetSpriteImage(1, s.handles.Index(kGaugeFrame), kMessageChipTexture, kGaugeFrameAt.x, kGaugeFrameAt.y,
                         &kGaugeFrameSource);
    }
    for (int32_t h = kGaugeBar; h < kGaugeDigit + 4; ++h) s.handles.Alloc(h, 1);
    UpdateSelectTimeGauge(app, s);
  }
  // A count outside 0..5 is clamped, so a negative count shows no bars.
  const int32_t count = std::clamp(c.count, 0, kMaxChoices);
  const ScreenPoint* markers = MarkerPositions(count);
  // An answer is read when its destination scene is; the loaded table holds only the choice's act.
  const SceneRecord* asking = app.Scenario().script.GetCurrentScene();
  const bool same_act = asking != nullptr && asking->act == c.act;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t scene = same_act ? app.Scenario().script.FindSceneNumber(c.scene, c.jumps[i]) : -1;
    // The read mark is looked up only for scene numbers inside the read-mark table. A negative
    // scene, as when the acts differ, reads as unread.
    const bool read =
        scene >= 0 && scene < PersistentCells::kReadMarkCount && app.Scenario().script_flags.GetReadMark(scene) > 0;
    app.Ui().button_manager.SetButtonText(kFirstChoice + i, c.texts[i].GetString(), kTextX, kTextY);
    app.Ui().button_manager.SetButtonColor(kFirstChoice + i, read ? kReadChoiceColour : kChoiceColour);
    if (i < MarkerCount(count) && s.handles.Alloc(kMarkerHandle + i, 1) != -1) {
      const SpriteRect source = MarkerSource(i, kMarkerNormal);
      app.SetSpriteImage(1, s.handles.Index(kMarkerHandle + i), kChoiceTexture, markers[i].x, markers[i].y, &source);
    }
  }
  // Clearing the hover record makes Markers redraw the marker under the pointer on the next input
  // step, since the sprites were just made in the normal state.
  s.hovered = 0;
  s.was_held = false;
  app.Scenario().message_window.cursor_frame = now;
  app.Scenario().message_window.page_complete = 1;
  // Rendering, which Back suspends, resumes only once the bars are fully built.
  app.SetRenderSuspended(false);
}

// The keyboard cursor over the bars; the pointer goes onto the bar so it lights as if pointed at.
// With no choice there is no point to go to.
void SelectScreen::KeyboardCursor(CMorvane& app) {
  // The same clamp as Build keeps the span within the five points.
  const int32_t count = std::clamp(app.Scenario().choice_set.count, 0, kMaxChoices);
  s_.cursor.Update(app, std::span<const ScreenPoint>(CursorPoints(count), CursorPointCount(count)));
}

void SelectScreen::Markers(CMorvane& app) {
  SelectState& s = s_;
  const int32_t hover_id = app.Ui().button_manager.GetHoverId();
  // A bar id 13..17 becomes 1..5 (id minus 12), so hovered is one-based and 0 means no bar.
  const int32_t hovered = hover_id >= kFirstChoice && hover_id <= kLastChoice ? hover_id - 12 : 0;
  const bool held = app.IsHeld(kInputMouse0 | INPUT_OK);
  // Sprites change only when the hovered bar or the held state differs from the last frame.
  if (hovered == s.hovered && held == s.was_held) return;
  // The old marker goes back to normal before the new one is lit, so moving between bars never
  // leaves two markers lit.
  if (s.hovered != 0) SetMarkerChip(s, s.hovered - 1, kMarkerNormal);
  if (hovered != 0) SetMarkerChip(s, hovered - 1, held ? kMarkerPressed : kMarkerHover);
  s.hovered = hovered;
  s.was_held = held;
}

// Input is read before the cursor moves and the markers update. The boss key pushes its stage, yet
// the frame's action still runs.
void SelectScreen::Untimed(CMorvane& app, int32_t& sub_state) {
  bool boss = false;
  const int32_t id = ReadUntimedInput(app, &boss);
  KeyboardCursor(app);
  if (boss) app.PushStage(GAMESTAGE_BOSS);
  Markers(app);
  UntimedAction(app, id, sub_state);
  app.AnimatePageCursor();
}

int32_t SelectScreen::ReadUntimedInput(CMorvane& app, bool* boss) {
  // Keys checked later overwrite earlier ones. When several come in one frame, config wins, then
  // quick load, quick save, auto, menu, backlog, the right-click function, and last the clicked
  // button.
  int32_t id = app.UpdateButtons();
  *boss = app.IsPressed(INPUT_BOSS);
  if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_MESHIDE)) {
    // The right-click or hide key asks MapRightClick for a function. A boss result sets the flag
    // instead of an id, and kNone keeps the clicked button's id.
    const int32_t action = app.MapRightClick(kSaveLoad);
    if (action == MESSAGE_ACTION_BOSS) {
      *boss = true;
    } else if (action != kNone) {
      id = action;
    }
  }
  if (app.IsReleased(INPUT_WHEEL_UP) || app.IsPressed(INPUT_BKLOG)) id = kBacklog;
  if (app.IsPressed(INPUT_MENU)) id = kMenu;
  if (app.IsPressed(INPUT_AUTO)) id = kAuto;
  if (app.IsPressed(INPUT_QSAVE)) id = kQuickSaveAction;
  if (app.IsPressed(INPUT_QLOAD)) id = kQuickLoadAction;
  if (app.IsPressed(INPUT_CONFIG)) id = kConfig;
  return id;
}

// Window functions either act here or set a sub-state that Step carries out on a later frame. Ids
// that are neither bars nor listed functions are ignored.
void SelectScreen::UntimedAction(CMorvane& app, int32_t id, int32_t& sub_state) {
  SelectState& s = s_;
  ScriptState& st = app.Scenario().script_state;
  switch (id) {
    case kBacklog:
      // The backlog opens only when it has more than one entry.
      if (app.Scenario().backlog.GetCount() > 1) sub_state = kOpenBacklog;
      break;
    case kAuto:
      // Auto and skip exclude each other: toggling one always turns the other off. The screen's
      // copies follow, so Leave can restore them.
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
      app.PlaySystemSE(kSystemSoundClick);
      // With quick_save_unasked set, the save happens without a prompt; otherwise kQuickSaveAsked
      // waits for the answer.
      if (app.Scenario().settings.quick_save_unasked != 0) {
        sub_state = kQuickSave;
      } else {
        app.StartConfirm(CMorvane::PROMPT_SAVE);
        sub_state = kQuickSaveAsked;
      }
      break;
    case kQuickLoadAction:
      // Quick load does nothing in a replay or when there is no quick save.
      if (st.replay || !app.HasQuickSave()) break;
      app.PlaySystemSE(kSystemSoundClick);
      app.StartConfirm(CMorvane::PROMPT_LOAD);
      sub_state = kQuickLoadAsked;
      break;
    case kMenu:
      sub_state = kOpenMenu;
      break;
    case kConfig:
      app.PlaySystemSE(kSystemSoundClick);
      sub_state = kOpenConfig;
      break;
    case kVoiceReplay:
      app.ReplayNewestVoice();
      break;
    case kStatus:
      app.PlaySystemSE(kSystemSoundClick);
      sub_state = kOpenStatus;
      break;
    case kCalendarRight:
    case kCalendarLeft:
      // Both arrows start the same slide; Sliding picks the direction from calendar_left.
      sub_state = kSlideStart;
      break;
    case kSaveLoad:
      // A replay is not the reader's game: nothing of it may be saved.
      if (!st.replay) sub_state = kOpenSaveLoad;
      break;
    default:
      // The id of a bar beyond the choice count is ignored, so with three choices ids 16 and 17 do
      // nothing.
      if (id >= kFirstChoice && id <= kLastChoice && id - kFirstChoice < app.Scenario().choice_set.count) {
        app.PlaySystemSE(kSystemSoundClick);
        app.Scenario().choice_set.chosen = id - kFirstChoice;
        sub_state = kAnswer;
      }
      break;
  }
}

// A timed choice has only the bars: none of the window functions, the boss key or the right-click
// function is read here.
void SelectScreen::Timed(CMorvane& app, int32_t& sub_state) {
  SelectState& s = s_;
  const int32_t id = app.UpdateButtons();
  KeyboardCursor(app);
  Markers(app);
  if (id >= kFirstChoice && id <= kLastChoice && id - kFirstChoice < app.Scenario().choice_set.count) {
    app.PlaySystemSE(kSystemSoundClick);
    app.Scenario().choice_set.chosen = id - kFirstChoice;
    sub_state = kAnswer;
  }
  app.AnimatePageCursor();
  UpdateSelectTimeGauge(app, s);
  // The test is on a signed difference, so it stays correct if the frame counter wraps between
  // start and deadline. It runs only while the state is still kTimed, so a bar picked on the
  // deadline frame wins.
  if (sub_state == kTimed && static_cast<int32_t>(app.GetFrameCount() - s.timer_end) >= 0) {
    app.PlaySystemSE(kSystemSoundClick);
    // Running out of time takes index count, the destination one past the bars: with three bars,
    // jumps[3].
    app.Scenario().choice_set.chosen = app.Scenario().choice_set.count;
    sub_state = kAnswer;
  }
}

// Markers and gauge are freed and the select context popped here. kBack and then Build make them
// again and push the context anew.
void SelectScreen::OpenScreen(CMorvane& app, int32_t stage, int32_t& sub_state) {
  app.WaitRenderIdle();
  s_.handles.FreeAll();
  app.Ui().button_manager.SetEnable(false);
  app.ShowCalendar(false);
  // The system menu and the backlog are drawn over the scene, so the characters and the window
  // stay drawn and rendering is not suspended for them.
  if (stage != GAMESTAGE_SYSTEMMENU && stage != GAMESTAGE_BACKLOG) {
    app.ShowMessageWindow(false);
    app.SetDrawCharacters(false);
    app.SetDrawMessageWindow(false);
    app.SetDrawCutIn(false);
  }
  app.Ui().button_manager.Pop();
  if (stage != GAMESTAGE_BACKLOG && stage != GAMESTAGE_SYSTEMMENU) app.SetRenderSuspended(true);
  if (stage == GAMESTAGE_SAVELOAD) app.SetSaveLoadMode(true, false);
  app.PushStage(stage);
  sub_state = kBack;
}

void SelectScreen::Step(CMorvane& app) {
  // A reference into the stage record, so every change the handlers make is the state for the next
  // frame.
  int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_SELECT];
  switch (sub_state) {
    case kSetUp:
      SetUp(app, sub_state);
      break;
    case kUntimedPause:
    case kTimedPause:
      sub_state = kBuild;
      break;
    case kBuild:
      Build(app, sub_state);
      break;
    case kUntimed:
      Untimed(app, sub_state);
      break;
    case kTimed:
      Timed(app, sub_state);
      break;
    case kSlideStart:
      // The calendar arrows are removed for the slide, so they cannot be clicked again until
      // BuildCalendar makes them anew.
      app.Ui().button_manager.DeleteButton(kCalendarRight);
      app.Ui().button_manager.DeleteButton(kCalendarLeft);
      s_.slide_start = app.GetFrameCount();
      sub_state = kSliding;
      break;
    case kSliding:
      Sliding(app, sub_state);
      break;
    case kAnswer:
      Answer(app, sub_state);
      break;
    case kLeave:
      Leave(app, sub_state);
      break;
    case kOpenBacklog:
      app.Scenario().backlog.GetEntry(0);
      OpenScreen(app, GAMESTAGE_BACKLOG, sub_state);
      break;
    case kOpenMenu:
      OpenScreen(app, GAMESTAGE_SYSTEMMENU, sub_state);
      break;
    case kOpenConfig:
      OpenScreen(app, GAMESTAGE_CONFIG, sub_state);
      break;
    case kOpenStatus:
      OpenScreen(app, GAMESTAGE_STATUS, sub_state);
      break;
    case kOpenSaveLoad:
      OpenScreen(app, GAMESTAGE_SAVELOAD, sub_state);
      break;
    case kHide:
      Hide(app, sub_state);
      break;
    case kHidden:
      Hidden(app, sub_state);
      break;
    case kBack:
      Back(app, sub_state);
      break;
    case kQuickSaveAsked:
      // A confirm result of 1 goes on to the save; any other result returns to the untimed choice.
      sub_state = app.GetConfirmResult() == 1 ? kQuickSave : kUntimed;
      break;
    case kQuickLoadAsked:
      sub_state = app.GetConfirmResult() == 1 ? kQuickLoad : kUntimed;
      break;
    case kQuickSave:
      app.QuickSave();
      // A quick save, confirmed or unasked, returns to the untimed choice.
      sub_state = kUntimed;
      break;
    case kQuickLoad:
      QuickLoad(app, sub_state);
      break;
    default:
      break;
  }
}

// Runs once per choice. Clearing timer_end here is what makes Build start a new deadline.
void SelectScreen::SetUp(CMorvane& app, int32_t& sub_state) {
  SelectState& s = s_;
  ChoiceSet& c = app.Scenario().choice_set;
  ScriptState& st = app.Scenario().script_state;
  c.chosen = 0;
  s.hovered = 0;
  s.was_held = false;
  s.handles.Reset();
  s.timer_start = s.timer_end = 0;
  app.LoadTexture(kChoicePicture, kChoiceTexture, nullptr);
  s.auto_mode = st.auto_mode;
  s.skip_mode = st.skip_mode;
  s.cursor.Reset();
  if (st.replay) {
    const int32_t entry = app.Scenario().script_flags.NextAutoChoice();
    // An entry that names no destination of this choice asks the reader instead.
    const int32_t destinations = c.count + (c.timed != 0 ? 1 : 0);
    c.chosen = entry >= 0 && entry < destinations ? entry : -1;
    if (c.chosen != -1) {
      sub_state = kAnswer;
      return;
    }
  }
  if (app.Scenario().settings.effects_off != 0) {
    sub_state = kBuild;
  } else {
    sub_state = c.timed != 0 ? kTimedPause : kUntimedPause;
  }
}

void SelectScreen::Sliding(CMorvane& app, int32_t& sub_state) {
  SettingsBlock& settings = app.Scenario().settings;
  // Frames since the start, capped at 30, become a percent: 15 frames gives 50.
  const uint32_t t = std::min(app.GetFrameCount() - s_.slide_start, kSlideFrames);
  const bool outward = settings.calendar_left == 0;
  app.SlideCalendar(static_cast<int32_t>(t * 100 / kSlideFrames), outward);
  if (t == kSlideFrames) {
    // Only when the slide ends is the side flipped and the calendar rebuilt in its new place.
    settings.calendar_left = settings.calendar_left != 0 ? 0 : 1;
    app.BuildCalendar();
    sub_state = kUntimed;
  }
}

void SelectScreen::Answer(CMorvane& app, int32_t& sub_state) {
  const ChoiceSet& c = app.Scenario().choice_set;
  // chosen is clamped to 0..4 before it indexes jumps.
  const int32_t chosen = std::clamp(c.chosen, 0, kMaxChoices - 1);
  if (app.Scenario().script.Jump(c.act, c.scene, c.jumps[chosen])) {
    // A successful jump leaves the stage; a failed one keeps this stage.
    sub_state = kLeave;
  } else {
    // The bars stay to be chosen again; a replay's answer has shown none yet.
    sub_state = IsCurrentContext(app.Ui().button_manager, kSelectContextName) ? kUntimed : kBuild;
  }
}

void SelectScreen::Leave(CMorvane& app, int32_t& sub_state) {
  SelectState& s = s_;
  ScriptState& st = app.Scenario().script_state;
  app.WaitRenderIdle();
  // Only the context this screen pushed: a replay's answer pushed none.
  if (IsCurrentContext(app.Ui().button_manager, kSelectContextName)) app.Ui().button_manager.Pop();
  // Releases the choice texture that SetUp loaded.
  app.GetTexture(kChoiceTexture)->Release();
  s.handles.FreeAll();
  if (app.Scenario().settings.modes_survive_choice != 0) {
    st.auto_mode = s.auto_mode;
    st.skip_mode = s.skip_mode;
  } else {
    st.auto_mode = st.skip_mode = false;
  }
  app.ClearMessageWindow();
  app.Scenario().message_window.ResetLayoutCursor();
  // Clearing the deadline and resetting the sub-state makes the next choice start at set-up.
  s.timer_start = s.timer_end = 0;
  sub_state = kSetUp;
  app.SetStage(GAMESTAGE_SCRIPT);
}

// The dummy context is pushed over the select context, so no click reaches a bar while the window
// is hidden.
void SelectScreen::Hide(CMorvane& app, int32_t& sub_state) {
  app.WaitRenderIdle();
  s_.handles.FreeAll();
  app.Ui().button_manager.SetEnable(false);
  app.ShowMessageWindow(false);
  app.ShowCalendar(false);
  app.Ui().button_manager.Push(kDummyContextName);
  sub_state = kHidden;
}

void SelectScreen::Hidden(CMorvane& app, int32_t& sub_state) {
  // A click or the hide key pops both the dummy and the select context; kBack and then Build push
  // the select context again.
  if (app.IsReleased(INPUT_MOUSE0) || app.IsPressed(INPUT_MESHIDE)) {
    app.Ui().button_manager.Pop();
    app.Ui().button_manager.Pop();
    sub_state = kBack;
  } else if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_MENU)) {
    // Right-click or the menu key pops only the dummy, because OpenScreen, reached through
    // kOpenMenu, pops the select context. The window is shown again because the menu keeps it
    // drawn.
    app.Ui().button_manager.Pop();
    app.ShowMessageWindow(true);
    sub_state = kOpenMenu;
  }
}

void SelectScreen::Back(CMorvane& app, int32_t& sub_state) {
  // Undoes what OpenScreen and Hide turned off. Rendering stays suspended until Build finishes and
  // resumes it.
  app.Ui().button_manager.SetEnable(true);
  app.ShowMessageWindow(true);
  app.SetDrawCharacters(true);
  app.SetDrawCutIn(true);
  app.SetDrawMessageWindow(true);
  app.ShowCalendar(true);
  app.ApplyViewportFromFlags();
  app.SetRenderSuspended(true);
  sub_state = kBuild;
}

void SelectScreen::QuickLoad(CMorvane& app, int32_t& sub_state) {
  // Without a quick save, the screen returns to the untimed choice.
  sub_state = kUntimed;
  if (!app.HasQuickSave()) return;
  app.WaitRenderIdle();
  s_.handles.FreeAll();
  // From here on, the next visit starts at set-up, whether or not the load succeeds.
  sub_state = kSetUp;
  // A failed load has said so and set the title.
  if (!app.QuickLoad()) return;
  // The loaded game starts with none of the screens that were open over the old one.
  app.Ui().button_manager.ClearAllContext();
  app.Scenario().message_window.ResetLayoutCursor();
  // The script stage restarts from sub-state 0 for the loaded game.
  app.Stages().stage_record.sub_states[GAMESTAGE_SCRIPT] = 0;
}

// The interpreter fills the choice set and switches here.
void CMorvane::StageSelect() {
  SelectScreen::Get().Step(*this);
}
