// The date change (stage 15): over a full-screen picture the old date fades in, then an arrow, then
// the new date, each with its weekday and the mark of a special day, while a picture strip at the
// right edge pans slowly; a click ends it and the new date goes into the month and day flags.
#include <cstdint>

#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/render/sprite_handles.h"

namespace {

enum DateChangeSubState : int32_t { kSetUp = 0, kShowing = 100, kLeave = 900 };

constexpr char kButtonContext[] = "DATECHANGE";
constexpr char kBasePicture[] = "DCBase.BMP";
constexpr char kChipPicture[] = "DCChip1.KG";
constexpr char kJulyPicture[] = "DCChip2.KG";
constexpr char kStripPicture[] = "DCChip3.KG";
constexpr int32_t kChipTexture = 8;
constexpr int32_t kJulyTexture = 13;
constexpr int32_t kStripTexture = 14;
constexpr int32_t kJuly = 7;
constexpr uint32_t kAutoEndFrames = 300;

// The strip at the right edge pans from source x 222 to 0 over this many frames, then stays.
constexpr int32_t kPanFrames = 1780;
constexpr int32_t kPanStart = 222;
constexpr int32_t kStripWidth = 178;
constexpr int32_t kStripOtherMonths = 400;  // the July strip's source left, then the others'

enum Handle : int32_t {
  kBackdrop = 0,
  kMonthPicture = 1,
  kJulyFourteenth = 2,
  kJulySixth = 3,
  kJulyEighth = 4,
  kStrip = 6,
  kOldMark = 7,  // the old date's line, 7..13
  kArrow = 14,
  kNewMark = 15,  // the new date's line, 15..21
  kHandleCount = 22,
};

struct Fade {
  uint32_t start, end;
};
// Alpha 0 -> 255 between these frames after the entry, by handle (5 is not used).
constexpr Fade kFades[kHandleCount] = {
    {0, 120},   {0, 120},   {0, 120},   {0, 120},   {0, 120},   {0, 0},     {0, 120},   {140, 146},
    {144, 162}, {144, 162}, {144, 162}, {144, 162}, {144, 162}, {144, 162}, {192, 200}, {230, 236},
    {234, 250}, {234, 250}, {234, 250}, {234, 250}, {234, 250}, {234, 250},
};

struct Point {
  int32_t x, y;
};
constexpr SpriteRect kEmpty = {0, 0, 0, 0};
constexpr SpriteRect kBackdropSource = {0, 0, 543, 362};
constexpr SpriteRect kJulyMonthSource = {0, 0, 463, 355};
constexpr SpriteRect kOtherMonthSource = {463, 0, 926, 355};
constexpr SpriteRect kDateCaptionSource = {543, 96, 793, 135};
constexpr SpriteRect kArrowSource = {543, 157, 583, 210};

// July's pictures that appear once the new date has reached their day.
struct JulyPicture {
  int32_t handle, from_day;
  SpriteRect source;
  Point at;
};
constexpr JulyPicture kJulyPictures[] = {
    {kJulyFourteenth, 14, {0, 355, 394, 420}, {68, 508}},
    {kJulySixth, 6, {394, 355, 460, 420}, {60, 427}},
    {kJulyEighth, 8, {460, 355, 519, 414}, {232, 372}},
};

// One date's line: its sprites, on consecutive handles, are the event mark, the caption, the month's
// two digits, the day's two digits and the weekday.
enum DateLineSprite : int32_t { kMark, kCaption, kMonthTens, kMonthOnes, kDayTens, kDayOnes, kWeekday, kLineSprites };
struct DateLine {
  int32_t first_handle;
  Point at[kLineSprites];
  int32_t mark_left;  // the old date's marks are in the left column of the sheet, the new date's right
};
constexpr DateLine kOldLine = {kOldMark, {{5, 0}, {123, 37}, {49, 41}, {82, 41}, {169, 41}, {202, 41}, {318, 38}}, 0};
constexpr DateLine kNewLine = {
    kNewMark, {{64, 94}, {212, 130}, {138, 134}, {171, 134}, {258, 134}, {291, 134}, {407, 131}}, 192};

// Marks of the special days: month, first and last day, mark.
struct EventMark {
  int32_t month, first, last, mark;
};
constexpr EventMark kEventMarks[] = {
    {7, INT32_MIN, 4, 1}, {7, 5, 5, 2},   {7, 7, 7, 3},  {7, 8, 8, 4},  {7, 11, 11, 5},  {7, 12, 12, 6},
    {7, 18, 18, 7},       {7, 22, 26, 8}, {8, 3, 7, 10}, {8, 8, 8, 11}, {8, 10, 10, 13},
};

int32_t GetDateEventMark(int32_t month, int32_t day) {
  for (const EventMark& e : kEventMarks) {
    if (e.month == month && day >= e.first && day <= e.last) return e.mark;
  }
  return 0;
}

SpriteRect DigitSource(int32_t digit) {
  return {543 + 31 * digit, 27, 574 + 31 * digit, 59};
}
// A leading zero is blank.
SpriteRect TensSource(int32_t value) {
  return value / 10 == 0 ? kEmpty : DigitSource(value / 10 % 10);
}
SpriteRect OnesSource(int32_t value) {
  return DigitSource(value % 10);
}
SpriteRect WeekdaySource(int32_t weekday) {
  return {543 + 38 * weekday, 59, 581 + 38 * weekday, 96};
}
SpriteRect MarkSource(int32_t mark, int32_t left) {
  if (mark < 1) return kEmpty;
  return {left, 362 + 37 * (mark - 1), left + 192, 399 + 37 * (mark - 1)};
}

// The date change: the two dates, the layers and modes it put aside, its sprites and the frame it
// began at.
class DateChangeScreen {
 public:
  static DateChangeScreen& Get() { return RunRecord<DateChangeScreen>(); }

  // Dates as month * 100 + day, already carried over the month and year ends.
  void SetDates(int32_t to, int32_t from) {
    new_month_ = to / 100;
    new_day_ = to % 100;
    old_month_ = from / 100;
    old_day_ = from % 100;
  }

  void Step(CMorvane& app) {
    int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_DATECHANGE];
    const uint32_t now = app.GetFrameCount();
    switch (sub_state) {
      case kSetUp:
        sub_state = SetUp(app, now);
        break;
      case kShowing:
        sub_state = Showing(app, now);
        break;
      case kLeave:
        Leave(app);
        sub_state = kSetUp;
        break;
      default:
        break;
    }
  }

 private:
  int32_t SetUp(CMorvane& app, uint32_t now) {
    handles_.Reset();
    HideScene(app);
    // The render thread may be drawing the characters from the cache: it finishes first.
    app.WaitRenderIdle();
    app.Graphics().kg_manager.FreeAll();
    app.StopEffect();
    // An empty context, so no button of the screen below reacts.
    app.Ui().button_manager.Push(kButtonContext);
    app.LoadSurface(kBasePicture, 0, nullptr);
    app.LoadTexture(kChipPicture, kChipTexture, nullptr);
    app.LoadTexture(kJulyPicture, kJulyTexture, nullptr);
    app.LoadTexture(kStripPicture, kStripTexture, nullptr);
    entry_frame_ = now;
    new_weekday_ = CMorvane::DayOfWeek(new_month_, new_day_);
    old_weekday_ = CMorvane::DayOfWeek(old_month_, old_day_);
    BuildSprites(app);
    return kShowing;
  }

  // The scene's layers off and the reading modes put aside, as they were kept for the way back.
  void HideScene(CMorvane& app) {
    const RenderSwitches on = app.Handoff().Switches();
    message_window_ = on.message_window;
    characters_ = on.characters;
    cut_in_ = on.cut_in;
    calendar_shown_ = app.IsCalendarShown();
    app.SetDrawMessageWindow(false);
    app.SetDrawCharacters(false);
    app.SetDrawCutIn(false);
    app.ShowCalendar(false);
    auto_mode_ = app.Scenario().script_state.auto_mode;
    skip_mode_ = app.Scenario().script_state.skip_mode;
  }

  int32_t Showing(CMorvane& app, uint32_t now) {
    const uint32_t elapsed = now - entry_frame_;
    const ScriptState& script = app.Scenario().script_state;
    int32_t next = kShowing;
    if (app.IsReleased(INPUT_MOUSE0) || app.IsPressed(INPUT_MESPG)) next = kLeave;
    if ((script.auto_mode || script.skip_mode) && elapsed >= kAutoEndFrames) next = kLeave;
    if (SpriteSlot* strip = handles_.Get(kStrip)) strip->source = StripSource(elapsed);
    return next;
  }

  // The new date into the flags, and the scene back as it was.
  void Leave(CMorvane& app) {
    app.WaitRenderIdle();
    if (app.Stages().stage_record.background != -1) app.LoadCG(app.Stages().stage_record.background, 0);
    app.SetMonthFlag(new_month_);
    app.SetDayFlag(new_day_);
    app.Ui().button_manager.Pop();
    app.ClearMessageWindow();
    app.SetDrawMessageWindow(message_window_);
    app.SetDrawCharacters(characters_);
    app.SetDrawCutIn(cut_in_);
    app.ShowCalendar(calendar_shown_);
    handles_.FreeAll();
    app.Scenario().script_state.auto_mode = auto_mode_;
    app.Scenario().script_state.skip_mode = skip_mode_;
    app.GetTexture(kJulyTexture)->SetFilter(1);
    app.GetTexture(kChipTexture)->SetFilter(1);
    for (int32_t slot : {kChipTexture, kJulyTexture, kStripTexture, 15, 12}) app.GetTexture(slot)->Release();
    app.PopStage();
  }

  bool IsJuly() const { return new_month_ == kJuly; }

  // The handle's sprite showing `source` of `texture` at `at`, fading in on its schedule.
  void Place(CMorvane& app, int32_t handle, int32_t texture, const SpriteRect& source, Point at) {
    const int32_t index = handles_.Alloc(handle, 1);
    if (index == -1) return;  // the bank is full: the screen goes on without it
    app.SetSpriteImage(1, index, texture, at.x, at.y, &source);
    SetSpriteFade(handles_.Get(handle), entry_frame_ + kFades[handle].start, entry_frame_ + kFades[handle].end, 0, 255);
  }

  void PlaceDate(CMorvane& app, const DateLine& line, int32_t month, int32_t day, int32_t weekday) {
    const SpriteRect sources[kLineSprites] = {
        MarkSource(GetDateEventMark(month, day), line.mark_left),
        kDateCaptionSource,
        TensSource(month),
        OnesSource(month),
        TensSource(day),
        OnesSource(day),
        WeekdaySource(weekday),
    };
    for (int32_t i = 0; i < kLineSprites; ++i) {
      Place(app, line.first_handle + i, kChipTexture, sources[i], line.at[i]);
    }
  }

  // The strip's source at `elapsed` frames after the entry.
  SpriteRect StripSource(uint32_t elapsed) const {
    const int32_t e = static_cast<int32_t>(elapsed < kPanFrames ? elapsed : kPanFrames);
    const int32_t left = kPanStart - e * kPanStart / kPanFrames + (IsJuly() ? 0 : kStripOtherMonths);
    return {left, 0, left + kStripWidth, 600};
  }

  void BuildSprites(CMorvane& app) {
    Place(app, kBackdrop, kChipTexture, kBackdropSource, {0, 238});
    Place(app, kMonthPicture, kJulyTexture, IsJuly() ? kJulyMonthSource : kOtherMonthSource, {0, 245});
    if (IsJuly()) {
      for (const JulyPicture& p : kJulyPictures) {
        if (new_day_ >= p.from_day) Place(app, p.handle, kJulyTexture, p.source, p.at);
      }
    }
    Place(app, kStrip, kStripTexture, StripSource(0), {571, 0});
    PlaceDate(app, kOldLine, old_month_, old_day_, old_weekday_);
    Place(app, kArrow, kChipTexture, kArrowSource, {255, 76});
    PlaceDate(app, kNewLine, new_month_, new_day_, new_weekday_);
  }

  int32_t new_month_ = 0, new_day_ = 0;
  int32_t old_month_ = 0, old_day_ = 0;
  int32_t new_weekday_ = 0, old_weekday_ = 0;
  SpriteHandleTable handles_{&GetMorvane()->Scene().sprite_banks, kHandleCount};
  uint32_t entry_frame_ = 0;
  bool message_window_ = false, characters_ = false, cut_in_ = false;
  bool calendar_shown_ = false;
  bool auto_mode_ = false, skip_mode_ = false;
};

}  // namespace

// Dates are month * 100 + day.
void CMorvane::SetDateChange(int32_t new_date, int32_t old_date) {
  DateChangeScreen::Get().SetDates(NormalizeDate(new_date), NormalizeDate(old_date));
}

void CMorvane::StageDateChange() {
  DateChangeScreen::Get().Step(*this);
}
