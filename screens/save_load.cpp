// The save/load screen (stage 17): the 100 slots of the save file as 10 pages of 10, each with its
// save time, game date, the scenario's picture and the last-saved mark, the total play time and
// its icon; saving and loading each ask for confirmation first.
#include "screens/save_load.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/data/safe_file.h"
#include "engine/render/sprite_handles.h"
#include "platform/system/clock.h"
#include "screens/screen_kit.h"
#include "screens/screen_texts.h"

namespace {

// Values of the sub-state kept in the stage record, which Step switches on. kSetUp is 0, the value
// that Load and LeaveScreen put back, so the next entry runs SetUp again.
enum SaveLoadSubState : int32_t {
  kSetUp = 0,
  kRunning = 100,
  kBuild = 200,
  kSaveAsked = 300,
  kLoadAsked = 400,
  kLeave = 900
};
// Button ids as UpdateButtons and the hover query return them. The ten tabs are 2..11, one per
// page. Slots are 13..22, and id 13 + n is slot n on the current page.
enum SaveLoadId : int32_t {
  kBack = 1,
  kFirstTab = 2,
  kMode = 12,
  kFirstSlot = 13,
  kLastSlot = 22,
  kPlayTimeIcon = 23,
};

constexpr char kBasePicture[] = "slbase.bmp";
constexpr char kChipPicture[] = "slchip.kg";
constexpr int32_t kChipTexture = 8;
constexpr int32_t kPages = 10;
constexpr int32_t kSlotsPerPage = 10;
// Each page slot n owns the handles from n * 31 up, and the SlotElement values are offsets inside
// that block.
constexpr int32_t kSlotHandles = 31;
constexpr int32_t kBank = 0;

// Per slot handles.
enum SlotElement : int32_t {
  kPlate = 0,
  kTimeCaption = 1,
  kDateCaption = 2,
  kYear = 3,  // two handles each from here
  kMonth = 5,
  kDay = 7,
  kHour = 9,
  kMinute = 11,
  kGameMonth = 13,
  kGameDay = 15,
  kPicture = 17,
  kLastSavedMark = 18,
  kDamagedMark = 19,
};
// Handles after the slots'.
constexpr int32_t kIconHandle = kSlotsPerPage * kSlotHandles;
constexpr int32_t kTabHandle = kIconHandle + 1;
constexpr int32_t kPlayDigitHandle = kTabHandle + 1;  // six
// The ten slot blocks take handles 0..309, so the icon gets 310, the tab 311 and the six play-time
// digits 312..317. The table is sized 319.
constexpr int32_t kHandleCount = kPlayDigitHandle + 7;

using screen_kit::ScreenPoint;

constexpr SpriteRect kTimeCaptionSource = {470, 424, 713, 442};
constexpr SpriteRect kDateCaptionSource = {470, 442, 747, 461};
constexpr SpriteRect kMarkSource = {956, 270, 995, 284};
// The damaged slot's label: where the save time begins, in the 20-pixel face, dark red.
constexpr int32_t kDamagedFont = 5;
constexpr uint8_t kDamagedTint[3] = {0xA0, 0x10, 0x10};
// Digit d's cell in a row of 15-pixel cells on the chip texture. For example, 3 gives x 851..866.
SpriteRect SmallDigit(int32_t d) {
  return {806 + 15 * d, 276, 821 + 15 * d, 292};
}
// The play-time digits stand in a column, 26 pixels per digit: 7 gives y 182..208.
SpriteRect PlayDigit(int32_t d) {
  return {984, 26 * d, 1011, 26 * d + 26};
}
// Page slot n has its own 27-pixel plate row. The pressed plate sits in the column 26 pixels right
// of the normal one.
SpriteRect PlateSource(int32_t slot, bool pressed) {
  const int32_t left = pressed ? 958 : 932;
  return {left, 27 * slot, left + 26, 27 * slot + 27};
}
// Tabs lie side by side, 47 pixels each: page 2 gives x 94..141.
SpriteRect TabSource(int32_t page) {
  return {47 * page, 464, 47 * page + 47, 511};
}
// The play-time icon variants 0..5 are 51-pixel squares in one row.
SpriteRect IconSource(int32_t variant) {
  return {51 * variant, 733, 51 * variant + 51, 784};
}

enum PictureState : int32_t { kPictureNormal = 0, kPicturePressed = 1, kPictureHover = 2 };
constexpr int32_t kPictureColumns[7] = {0, 444, 148, 222, 370, 296, 74};
// Picture 0 takes its three states from separate cells, and state indexes kFirst, so it must be
// 0..2. Pictures 1..7 take their column from kPictureColumns, with the states stacked 74 pixels
// apart from y 511: picture 2 in the hover state gives x 444, y 659. Pictures 8 and above all use
// the grid's first normal cell.
SpriteRect PictureSource(int32_t picture, int32_t state) {
  if (picture == 0) {
    constexpr SpriteRect kFirst[3] = {{950, 950, 1024, 1024}, {806, 292, 880, 366}, {880, 292, 954, 366}};
    return kFirst[state];
  }
  if (picture >= 8) return {0, 511, 74, 585};
  const int32_t x = kPictureColumns[picture - 1];
  const int32_t y = 511 + 74 * state;
  return {x, y, x + 74, y + 74};
}

// Page slots 0..4 fill the left column and 5..9 the right one, which is 399 pixels further right.
// Each slot is 89 pixels below the one before: slot 7 is at (400, 273).
ScreenPoint SlotOrigin(int32_t n) {
  return {1 + 399 * (n / 5), 95 + 89 * (n % 5)};
}
// One stop per page slot, in SlotOrigin's order, so cursor index n lands on slot n's button.
constexpr ScreenPoint kSlotCursorPoints[10] = {{70, 130},  {70, 217},  {70, 304},  {70, 391},  {70, 478},
                                               {450, 130}, {450, 217}, {450, 304}, {450, 391}, {450, 478}};

constexpr ScreenPoint kIconAt = {2, 547};
constexpr int32_t kPlayDigitY = 560;
// The x of the hour, minute and second digit pairs, in the order of PlayTime's digits array.
constexpr int32_t kPlayDigitX[6] = {264, 294, 408, 438, 515, 545};
// Indexed by icon variant 0..5. Running clamps the variant before the lookup.
constexpr int32_t kIconVoiceCharacters[6] = {2, 4, 6, 7, 5, 8};
constexpr int32_t kIconVoice = 9007;

// What page slot n holds. BuildPage resets it and SlotElements fills it; Running and Highlight
// read it to pick the prompt and the picture.
struct SlotView {
  bool exists = false;
  bool damaged = false;  // a record the file holds but that cannot be read: it may only be saved over
  int32_t picture = 0;
};

struct SaveLoadState {
  // save picks the save or load mode. When locked is set, the mode button cannot switch it.
  bool save = true;
  bool locked = false;
  int32_t page = 0;
  // Page slot 0..9 waiting for its confirmation. The file slot is page * 10 + chosen.
  int32_t chosen = 0;
  SlotView slots[kSlotsPerPage];
  // Every sprite of the screen goes through this table, so one FreeAll clears the whole page.
  SpriteHandleTable handles{&GetMorvane()->Scene().sprite_banks, kHandleCount};
  screen_kit::KeyboardCursor cursor;
  // The page slot drawn as pointed at, or -1 for none. Together with was_held, it lets Highlight
  // skip the frames where nothing changed.
  int32_t highlighted = -1;
  bool was_held = false;
  // Chosen once in SetUp from the play time. PushButtons and BuildPage both draw it.
  int32_t icon_variant = 0;
  int32_t shown_time = -1;  // seconds last drawn
};

// Every image on this screen comes from the chip texture in bank 0. The other helpers find the
// sprite again by handle number, not by bank index.
void Place(CMorvane& app, SaveLoadState& s, int32_t handle, const SpriteRect& source, int32_t x, int32_t y) {
  const int32_t index = s.handles.Alloc(handle, kBank);
  if (index == -1) return;  // the bank is full: the screen goes on without it
  app.SetSpriteImage(kBank, index, kChipTexture, x, y, &source);
}

// Sets the alpha and its end value alike, to 255 or 0. A handle that was never placed is skipped.
void Show(SaveLoadState& s, int32_t handle, bool shown) {
  if (SpriteSlot* sprite = s.handles.Get(handle)) sprite->alpha = sprite->alpha_end = shown ? 255 : 0;
}

// Sets the source rectangle and its end value alike. A handle that was never placed is skipped.
void SetSource(SaveLoadState& s, int32_t handle, const SpriteRect& source) {
  if (SpriteSlot* sprite = s.handles.Get(handle)) sprite->source = sprite->source_end = source;
}

// Two digits at (x, y) and (x + 16, y); the tens digit left out when it is 0 and `keep_zero` is false.
void PlaceNumber(CMorvane& app, SaveLoadState& s, int32_t handle, int32_t value, int32_t x, int32_t y, bool keep_zero) {
  // Folds any value into 0..99, negatives included: -3 gives 97, and 2024 gives 24.
  const int32_t v = (value % 100 + 100) % 100;
  // A tens digit that is left out is never allocated, so month 7 draws only the 7, at x + 16.
  if (v / 10 != 0 || keep_zero) Place(app, s, handle, SmallDigit(v / 10), x, y);
  Place(app, s, handle + 1, SmallDigit(v % 10), x + 16, y);
}

class SaveLoadScreen {
 public:
  // SetSaveLoadMode and StageSaveLoad both reach the screen through this.
  static SaveLoadScreen& Get() { return RunRecord<SaveLoadScreen>(); }
  // SetUp never touches save or locked, so the values set here decide the mode of the first page
  // shown.
  void SetMode(bool save, bool locked) {
    s_.save = save;
    s_.locked = locked;
  }
  void Step(CMorvane& app);

 private:
  void SetUp(CMorvane& app, int32_t& sub_state);
  void BuildPage(CMorvane& app, int32_t& sub_state);
  void Running(CMorvane& app, int32_t& sub_state);
  void SaveAnswered(CMorvane& app, int32_t& sub_state);
  void Load(CMorvane& app, int32_t& sub_state);
  void Leave(CMorvane& app, int32_t& sub_state);
  void PushButtons(CMorvane& app);
  void RebuildContext(CMorvane& app);
  void SlotElements(CMorvane& app, int32_t n);
  void PlayTime(CMorvane& app);
  void Highlight(CMorvane& app);

  SaveLoadState s_;
};

}  // namespace

// The hit area is the 51-pixel square at kIconAt. States 1 and 2 keep fixed pictures, and
// PushButtons replaces state 0 with the icon variant shown.
ButtonDef SaveLoadPlayTimeIcon() {
  ButtonDef icon{};
  icon.id = kPlayTimeIcon;
  icon.hit = {kIconAt.x, kIconAt.y, kIconAt.x + 51, kIconAt.y + 51};
  icon.chip[0] = icon.chip[1] = icon.chip[2] = kChipTexture;
  icon.source[0] = IconSource(0);
  icon.source[1] = {0, 784, 51, 835};
  icon.source[2] = {51, 784, 102, 835};
  return icon;
}

// Buckets the total play time in 10-hour steps: under 10 h gives 2, then 3, 4 and 5; under 50 h
// gives 1, and 50 h or more gives 0. For example, 40000 s is between 36000 and 72000, so it gives
// 3.
int32_t GetPlayTimeButtonIndex(int32_t stored_seconds, uint32_t run_start) {
  const int64_t total = int64_t{stored_seconds} + (plat::GetTickCount() - run_start) / 1000;
  if (total < 36000) return 2;
  if (total < 72000) return 3;
  if (total < 108000) return 4;
  if (total < 144000) return 5;
  if (total < 180000) return 1;
  return 0;
}

// Pushes the context for the current mode and page, then adds the icon button with the current
// variant. RebuildContext pops first, so the contexts do not stack.
void SaveLoadScreen::PushButtons(CMorvane& app) {
  SaveLoadState& s = s_;
  app.PushSaveLoadContext(s.save, s.page);
  ButtonDef icon = SaveLoadPlayTimeIcon();
  icon.source[0] = IconSource(s.icon_variant);
  app.AddButtonDef(icon);
}

void SaveLoadScreen::RebuildContext(CMorvane& app) {
  // Waits for rendering to be idle before the button stack changes. Then it swaps the old page's
  // context for one that matches the new page or mode.
  app.WaitRenderIdle();
  app.Ui().button_manager.Pop();
  PushButtons(app);
}

void SaveLoadScreen::SlotElements(CMorvane& app, int32_t n) {
  SaveLoadState& s = s_;
  // Page 3, slot 4 is file slot 34.
  const int32_t slot = s.page * kSlotsPerPage + n;
  const SaveSlotSummary& summary = app.Scenario().save_slot_summaries[slot];
  const ScreenPoint o = SlotOrigin(n);
  const int32_t h = n * kSlotHandles;
  // The plate shows only while the slot is pointed at, also on an empty slot.
  Place(app, s, h + kPlate, PlateSource(n, false), o.x + 5, o.y + 4);
  Show(s, h + kPlate, false);
  s.slots[n].exists = summary.used;
  // A slot counts as damaged only when it is not also in use, so a used summary always draws
  // normally.
  s.slots[n].damaged = !summary.used && summary.damaged;
  if (s.slots[n].damaged) {
    const int32_t index = s.handles.Alloc(h + kDamagedMark, kBank);
    // With no handle free, the label is not drawn, but the slot stays marked damaged and so still
    // gets its button.
    if (index == -1) return;
    app.SetSpriteText(kBank, index, kDamagedFont, o.x + 110, o.y + 37, screen_texts::kDamagedSlot);
    SpriteSlot* label = s.handles.Get(h + kDamagedMark);
    label->tint_red = label->tint_red_end = kDamagedTint[0];
    label->tint_green = label->tint_green_end = kDamagedTint[1];
    label->tint_blue = label->tint_blue_end = kDamagedTint[2];
    return;
  }
  if (!summary.used) return;
  // summary.flag50 picks the picture. A value outside 0..9 keeps the slot but draws no picture.
  s.slots[n].picture = summary.flag50;
  Place(app, s, h + kTimeCaption, kTimeCaptionSource, o.x + 144, o.y + 37);
  Place(app, s, h + kDateCaption, kDateCaptionSource, o.x + 109, o.y + 61);
  const SaveTime& t = summary.saved_at;
  // Only the year keeps its leading zero: a year ending in 05 shows as 05, while month 3 shows as
  // 3.
  PlaceNumber(app, s, h + kYear, t.year % 100, o.x + 110, o.y + 37, true);
  PlaceNumber(app, s, h + kMonth, t.month, o.x + 166, o.y + 37, false);
  PlaceNumber(app, s, h + kDay, t.day, o.x + 222, o.y + 37, false);
  PlaceNumber(app, s, h + kHour, t.hour, o.x + 278, o.y + 37, false);
  PlaceNumber(app, s, h + kMinute, t.minute, o.x + 334, o.y + 37, false);
  // game_date holds month * 100 + day, so 1225 gives month 12, day 25.
  PlaceNumber(app, s, h + kGameMonth, summary.game_date / 100, o.x + 278, o.y + 62, false);
  PlaceNumber(app, s, h + kGameDay, summary.game_date % 100, o.x + 334, o.y + 62, false);
  if (s.slots[n].picture >= 0 && s.slots[n].picture <= 9) {
    Place(app, s, h + kPicture, PictureSource(s.slots[n].picture, kPictureNormal), o.x + 28, o.y + 11);
  }
  // The mark is matched by file slot, so it shows only on the page that holds the last saved slot.
  if (app.Scenario().settings.last_saved_slot == slot)
    Place(app, s, h + kLastSavedMark, kMarkSource, o.x + 54, o.y + 3);
}

// Adds the stored play time to the seconds since the run started. The six digits are redrawn only
// when the second count differs from shown_time.
void SaveLoadScreen::PlayTime(CMorvane& app) {
  SaveLoadState& s = s_;
  int64_t total =
      int64_t{app.Scenario().settings.play_time} + (plat::GetTickCount() - app.Scenario().run_start_time) / 1000;
  // Clamped at zero, so a tick reading that makes the sum negative never draws negative digits.
  total = std::max<int64_t>(total, 0);
  if (total == s.shown_time) return;
  s.shown_time = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
  int32_t hours = static_cast<int32_t>(total / 3600), minutes = static_cast<int32_t>(total / 60 % 60),
          seconds = static_cast<int32_t>(total % 60);
  // Past 99 hours the display holds at 99:59:59, since there are only two hour digits.
  if (hours > 99) hours = 99, minutes = 59, seconds = 59;
  // For example, 3725 s gives 01, 02, 05.
  const int32_t digits[6] = {hours / 10, hours % 10, minutes / 10, minutes % 10, seconds / 10, seconds % 10};
  for (int32_t i = 0; i < 6; ++i)
    Place(app, s, kPlayDigitHandle + i, PlayDigit(digits[i]), kPlayDigitX[i], kPlayDigitY);
}

// Builds the whole page after entry, after a page or mode change, and after a save. It rereads the
// slot summaries and frees every sprite, then places the icon, the tab and each slot's elements
// and button.
void SaveLoadScreen::BuildPage(CMorvane& app, int32_t& sub_state) {
  SaveLoadState& s = s_;
  app.ReadSaveSlots();
  s.handles.FreeAll();
  Place(app, s, kIconHandle, IconSource(s.icon_variant), kIconAt.x, kIconAt.y);
  // The page table has one entry before the ten tabs, so page p's tab is entry p + 1. The tab
  // picture is drawn at that button's top-left corner.
  const ButtonDef& tab = button_tables::kSaveLoadPageButtons[static_cast<size_t>(s.page) + 1];
  Place(app, s, kTabHandle, TabSource(s.page), tab.hit.left, tab.hit.top);
  // A replay is not the reader's game: it is never saved.
  const bool may_save = s.save && !app.Scenario().script_state.replay;
  for (int32_t n = 0; n < kSlotsPerPage; ++n) {
    s.slots[n] = SlotView{};
    // Each slot button is removed first, so a slot that should have none in the new mode loses the
    // one it had before.
    app.RemoveSaveSlotButton(n);
    SlotElements(app, n);
    // A damaged slot keeps its button in load mode too, so that choosing it says why it cannot be loaded.
    if (may_save || (!s.save && (s.slots[n].exists || s.slots[n].damaged))) app.SetSaveSlotButton(n);
  }
  s.highlighted = -1;
  s.was_held = false;
  // -1 matches no total, so the PlayTime call below always draws the digits on the freshly freed
  // page.
  s.shown_time = -1;
  PlayTime(app);
  app.WaitRenderIdle();
  // Drawing was suspended in SetUp or by a page change, and resumes only once the page is
  // complete.
  app.SetRenderSuspended(false);
  sub_state = kRunning;
}

// Puts the last highlighted slot back to its normal picture and hides its plate. Then it shows the
// hovered slot's plate and its picture, pressed while the button is held and hovered otherwise.
void SaveLoadScreen::Highlight(CMorvane& app) {
  SaveLoadState& s = s_;
  const int32_t hover = app.Ui().button_manager.GetHoverId();
  // Hover ids 13..22 map to page slots 0..9; any other id means no slot.
  const int32_t h = hover >= kFirstSlot && hover <= kLastSlot ? hover - kFirstSlot : -1;
  const bool held = app.IsHeld(kInputMouse0 | INPUT_OK);
  if (h == s.highlighted && held == s.was_held) return;
  if (s.highlighted != -1) {
    const int32_t base = s.highlighted * kSlotHandles;
    SetSource(s, base + kPicture, PictureSource(s.slots[s.highlighted].picture, kPictureNormal));
    Show(s, base + kPlate, false);
  }
  if (h != -1) {
    const int32_t base = h * kSlotHandles;
    SetSource(s, base + kPicture, PictureSource(s.slots[h].picture, held ? kPicturePressed : kPictureHover));
    SetSource(s, base + kPlate, PlateSource(h, held));
    Show(s, base + kPlate, true);
  }
  s.highlighted = h;
  s.was_held = held;
}

void SaveLoadScreen::Running(CMorvane& app, int32_t& sub_state) {
  SaveLoadState& s = s_;
  // Each later check overrides the clicked id. Left and right wrap the pages (left on page 0 gives
  // tab 11, page 9), cancel or a right release means back, and INPUT_MESHIDE means the mode
  // button.
  int32_t id = app.UpdateButtons();
  if (app.IsPressed(INPUT_LEFT)) id = kFirstTab + (s.page + kPages - 1) % kPages;
  if (app.IsPressed(INPUT_RIGHT)) id = kFirstTab + (s.page + 1) % kPages;
  if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_CANCEL)) id = kBack;
  if (app.IsPressed(INPUT_MESHIDE)) id = kMode;
  s.cursor.Update(app, kSlotCursorPoints);
  // The boss stage is pushed before anything else is handled, and the sub-state stays at kRunning.
  if (app.IsPressed(INPUT_BOSS)) {
    app.PushStage(GAMESTAGE_BOSS);
    return;
  }
  Highlight(app);
  if (id == kBack) {
    app.PlaySystemSE(1);
    sub_state = kLeave;
  } else if (id >= kFirstTab && id < kFirstTab + kPages) {
    app.PlaySystemSE(0);
    // A click on the current tab only plays the sound.
    if (id - kFirstTab != s.page) {
      s.page = id - kFirstTab;
      RebuildContext(app);
      sub_state = kBuild;
    }
  } else if (id == kMode) {
    // While locked, the mode button does nothing, not even a sound.
    if (!s.locked) {
      app.PlaySystemSE(0);
      s.save = !s.save;
      RebuildContext(app);
      sub_state = kBuild;
    }
  } else if (id >= kFirstSlot && id <= kLastSlot) {
    const int32_t n = id - kFirstSlot;
    app.PlaySystemSE(0);
    // The same replay check as in BuildPage. A used or damaged slot asks the overwrite prompt, and
    // an empty one the plain save prompt.
    if (s.save && !app.Scenario().script_state.replay) {
      s.chosen = n;
      app.StartConfirm(s.slots[n].exists || s.slots[n].damaged ? CMorvane::PROMPT_OVERWRITE : CMorvane::PROMPT_SAVE);
      sub_state = kSaveAsked;
    } else if (!s.save && s.slots[n].damaged) {
      // A damaged slot in load mode only shows the error, and the screen stays on kRunning.
      app.ErrorBox(screen_texts::kLoadFailed);
    } else if (!s.save && s.slots[n].exists) {
      s.chosen = n;
      app.StartConfirm(CMorvane::PROMPT_LOAD);
      sub_state = kLoadAsked;
    }
  } else if (id == kPlayTimeIcon) {
    app.PlayVoice(kIconVoiceCharacters[std::clamp(s.icon_variant, 0, 5)], kIconVoice);
  }
  // The clock is drawn only while the screen stays running, so it is not drawn on a frame that
  // leaves, rebuilds or opens a prompt.
  if (sub_state == kRunning) PlayTime(app);
}

// Entered from Step once the load prompt is answered yes.
void SaveLoadScreen::Load(CMorvane& app, int32_t& sub_state) {
  SaveLoadState& s = s_;
  const int32_t slot = s.page * kSlotsPerPage + s.chosen;
  // The slot is read and checked before the running game is given up: a slot that cannot be
  // loaded leaves the screen and the game as they were.
  SaveSlotPayload probe;
  const std::string& folder = app.Scenario().ini_config.save_folder;
  std::string reason;
  // reason may be filled on failure. An empty reason gives the plain message.
  const SlotFileResult checked = LoadSlotFromFile(folder, slot, &probe, &reason);
  if (checked != SlotFileResult::kOk) {
    // A file that could not be read is named, with why.
    app.ErrorBox(reason.empty() ? screen_texts::kLoadFailed
                                : save_files::FailureBoxText(screen_texts::kLoadFailed,
                                                             save_files::JoinPath(folder, kSaveFileName), reason)
                                      .c_str());
    // Back to kRunning with the page, the sprites and the buttons as they were.
    sub_state = kRunning;
    return;
  }
  // From here on, the old game is reset before LoadGame reads the slot.
  app.ResetStageState();
  app.InitNewGame();
  if (!app.LoadGame(slot)) {
    // The running game is gone already: the title is all that is left to go back to.
    app.ErrorBox(screen_texts::kLoadFailed);
    app.WaitRenderIdle();
    // This path goes to the title rather than through LeaveScreen, so it frees the sprites, the
    // texture and every button context itself.
    s.handles.FreeAll();
    app.GetTexture(kChipTexture)->Release();
    app.Ui().button_manager.ClearAllContext();
    sub_state = kSetUp;
    app.SetStage(GAMESTAGE_TITLE);
    return;
  }
  // The loaded game starts with none of the screens that were open over the old one.
  app.Ui().button_manager.ClearAllContext();
  app.RestoreScene();
  app.ClearStageStack();
  app.WaitRenderIdle();
  s.handles.FreeAll();
  // Remembering the page means the next entry opens on the page the load came from.
  app.Scenario().settings.save_load_page = s.page;
  if (app.Stages().stage_record.background != -1) app.LoadCG(app.Stages().stage_record.background, 0);
  app.GetTexture(kChipTexture)->Release();
  app.OnSaveLoadDone(0);
  // This screen and the script stage both return to their first sub-state, so each starts over.
  sub_state = kSetUp;
  app.Stages().stage_record.sub_states[GAMESTAGE_SCRIPT] = 0;
}

// Runs one frame of the stage. The sub-state lives in the stage record, so a change made by a
// method takes effect on the next frame.
void SaveLoadScreen::Step(CMorvane& app) {
  int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_SAVELOAD];
  switch (sub_state) {
    case kSetUp:
      SetUp(app, sub_state);
      break;
    case kBuild:
      BuildPage(app, sub_state);
      break;
    case kRunning:
      Running(app, sub_state);
      break;
    case kSaveAsked:
      SaveAnswered(app, sub_state);
      break;
    case kLoadAsked:
      // Yes loads. Any other answer goes back to the page without a rebuild.
      if (app.GetConfirmResult() == 1) {
        Load(app, sub_state);
      } else {
        sub_state = kRunning;
      }
      break;
    case kLeave:
      Leave(app, sub_state);
      break;
    default:
      break;
  }
}

// Runs on each entry. It resets the bank, reopens the remembered page (an out-of-range page falls
// back to 0) and loads both pictures. It saves the display state, then hides the game's layers. It
// picks the icon variant and pushes the buttons, and keeps drawing suspended until BuildPage
// finishes.
void SaveLoadScreen::SetUp(CMorvane& app, int32_t& sub_state) {
  SaveLoadState& s = s_;
  SettingsBlock& settings = app.Scenario().settings;
  app.WaitRenderIdle();
  s.handles.Reset(kBank);
  s.page = settings.save_load_page >= 0 && settings.save_load_page < kPages ? settings.save_load_page : 0;
  app.LoadSurface(kBasePicture, 0, nullptr);
  app.LoadTexture(kChipPicture, kChipTexture, nullptr);
  // Saved here so that Leave can restore it.
  app.SaveDisplayState();
  app.SetDrawCharacters(false);
  app.SetDrawMessageWindow(false);
  app.SetDrawCutIn(false);
  app.ShowCalendar(false);
  s.cursor.Reset();
  s.icon_variant = GetPlayTimeButtonIndex(settings.play_time, app.Scenario().run_start_time);
  PushButtons(app);
  app.Ui().button_manager.SetEnable(true);
  app.SetRenderSuspended(true);
  sub_state = kBuild;
}

// The page is rebuilt whatever the answer, so a new save's time and last-saved mark show at once.
void SaveLoadScreen::SaveAnswered(CMorvane& app, int32_t& sub_state) {
  if (app.GetConfirmResult() == 1) {
    app.SaveGame(s_.page * kSlotsPerPage + s_.chosen, nullptr);
    app.OnSaveLoadDone(1);
  }
  sub_state = kBuild;
}

// LeaveScreen frees the sprites and the texture, pops the context and the stage, and resets the
// sub-state. Then the page is remembered, and the background and display state are put back for
// the screen below.
void SaveLoadScreen::Leave(CMorvane& app, int32_t& sub_state) {
  screen_kit::LeaveScreen(app, s_.handles, {kChipTexture}, sub_state);
  app.Scenario().settings.save_load_page = s_.page;
  if (app.Stages().stage_record.background != -1) app.LoadCG(app.Stages().stage_record.background, 0);
  app.RestoreDisplayState();
}

// Callers set the mode (true save) and whether the screen may switch it before pushing the stage.
void CMorvane::SetSaveLoadMode(bool save, bool locked) {
  SaveLoadScreen::Get().SetMode(save, locked);
}

void CMorvane::StageSaveLoad() {
  SaveLoadScreen::Get().Step(*this);
}
