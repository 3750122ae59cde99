// The calendar plate in the top-left corner: month and day, weekday, time of day and place, built
// from chips of the message window's sheet as bank-1 sprites from the date flags.
#include <cstdio>

#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/render/calendar_date.h"
#include "engine/render/calendar_texts.h"
#include "engine/render/sprite_handles.h"

namespace {

constexpr int32_t kChipTexture = 5;
constexpr int32_t kSlideWidth = 154;
constexpr int32_t kPlaceCount = 26;
constexpr int32_t kTimeOfDayCount = 9;
constexpr int32_t kPlaceFlag = 24;
constexpr int32_t kTimeOfDayFlag = 25;

enum CalendarSprite : int32_t {
  kPlate,
  kMonthTens,
  kMonthUnits,
  kDayTens,
  kDayUnits,
  kWeekday,
  kTimeOfDay,
  kPlace,
  kCalendarSprites,
};

struct Point {
  int32_t x, y;
};

constexpr SpriteRect kPlateChips[2] = {{723, 416, 1012, 526}, {723, 526, 1012, 636}};
constexpr Point kPlatePosition = {1, 1};
constexpr Point kMonthTensPosition = {14, 21};
constexpr Point kMonthUnitsPosition = {35, 21};
constexpr Point kMonthOnlyDigitPosition = {27, 21};
constexpr Point kDayTensPosition = {57, 39};
constexpr Point kDayUnitsPosition = {78, 39};
constexpr Point kDayOnlyDigitPosition = {63, 39};
constexpr Point kWeekdayPosition = {44, 65};
constexpr Point kPlacePosition = {127, 54};
constexpr Point kTimeOfDayPosition = {157, 32};

SpriteRect DigitChip(int32_t digit) {
  return {967, 22 * digit, 988, 22 * digit + 22};
}

SpriteRect WeekdayChip(int32_t weekday) {
  return {988, 26 * weekday, 1014, 26 * weekday + 26};
}

SpriteRect TimeOfDayChip(int32_t time) {
  const int32_t left = 800 + 68 * (time % 3);
  const int32_t top = 334 + 21 * (time / 3);
  return {left, top, left + 68, top + 21};
}

SpriteRect PlaceChip(int32_t place) {
  if (place >= 1 && place <= 9) return {755, 636 + 21 * (place - 1), 886, 657 + 21 * (place - 1)};
  if (place >= 10 && place <= 18) return {886, 636 + 21 * (place - 10), 1017, 657 + 21 * (place - 10)};
  if (place >= 19 && place <= 24) return {131 * (place - 18), 1000, 131 * (place - 17), 1019};
  if (place == 25) return {0, 1000, 131, 1019};
  // Place 0: a single transparent pixel of the sheet.
  return {1023, 1023, 1024, 1024};
}

struct CalendarState {
  SpriteHandleTable handles{&GetMorvane()->Scene().sprite_banks, kCalendarSprites};
  int32_t resting_x[kCalendarSprites] = {};
};

CalendarState& Calendar() {
  return RunRecord<CalendarState>();
}

// The plate lies this far left of its place when the calendar-on-the-left setting is on.
int32_t Offset(const SettingsBlock& settings) {
  return settings.calendar_left != 0 ? -kSlideWidth : 0;
}

int32_t InRange(int32_t value, int32_t count) {
  return value >= 0 && value < count ? value : 0;
}

// Flag `flag` := `value`, taken as 0 after the box when outside 0..count - 1; the plate, when it is
// shown, shows the value's chip.
void SetChipFlag(CMorvane& app, int32_t flag, int32_t value, int32_t count, const char* wrong, int32_t sprite, Point at,
                 SpriteRect (*chip)(int32_t)) {
  if (value < 0 || value >= count) {
    app.ScriptError(wrong, value);
    value = 0;
  }
  app.SPTSetFlagValue(flag, value);
  const int32_t index = Calendar().handles.Index(sprite);
  if (index == -1) return;
  const SpriteRect source = chip(value);
  app.SetSpriteImage(1, index, kChipTexture, at.x + Offset(app.Scenario().settings), at.y, &source);
}

}  // namespace

// Flags: 20 enabled, 21 month, 22 day, 23 shown, 24 place, 25 time of day, 26 the window kind that
// picks the plate.
void CMorvane::InitCalendar() {
  CalendarState& c = Calendar();
  c.handles.Reset();
  for (int32_t& x : c.resting_x) x = 0;
}

void CMorvane::ShowCalendar(bool show) {
  SPTSetFlagValue(FLAG_CALENDAR_SHOWN, show ? 1 : 0);
  if (scenario_.script_state.replay) return;
  if (show && SPTGetFlagValue(FLAG_CALENDAR_ENABLED) == 1 && scenario_.settings.calendar_shown != 0) {
    BuildCalendar();
  } else {
    FreeCalendarSprites();
  }
}

bool CMorvane::IsCalendarShown() {
  return SPTGetFlagValue(FLAG_CALENDAR_SHOWN) != 0;
}

void CMorvane::FreeCalendarSprites() {
  Calendar().handles.FreeAll();
}

// False only when the plate's sprite could not be had.
bool CMorvane::BuildCalendar() {
  CalendarState& c = Calendar();
  FreeCalendarSprites();
  const int32_t offset = Offset(scenario_.settings);
  auto place = [&](int32_t sprite, Point at, const SpriteRect& chip) {
    const int32_t index = c.handles.Alloc(sprite, 1);
    if (index == -1) return false;
    SetSpriteImage(1, index, kChipTexture, at.x + offset, at.y, &chip);
    // The plate is the page's, also when a screen over the page shows it again on its way out.
    c.handles.Get(sprite)->cover_depth = 0;
    c.resting_x[sprite] = at.x;
    return true;
  };
  const int32_t month = GetMonthFlag();
  const int32_t day = GetDayFlag();
  const int32_t weekday = GetWeekday();
  const int32_t kind = InRange(SPTGetFlagValue(FLAG_WINDOW_KIND), 2);

  if (!place(kPlate, kPlatePosition, kPlateChips[kind])) return false;
  // Digits of a value that does not fit 0..99 are taken modulo 10, so no chip lies outside the
  // digit column.
  auto digit = [](int32_t v) { return ((v % 10) + 10) % 10; };
  if (month / 10 > 0) {
    place(kMonthTens, kMonthTensPosition, DigitChip(digit(month / 10)));
    place(kMonthUnits, kMonthUnitsPosition, DigitChip(digit(month)));
  } else {
    place(kMonthUnits, kMonthOnlyDigitPosition, DigitChip(digit(month)));
  }
  if (day / 10 > 0) {
    place(kDayTens, kDayTensPosition, DigitChip(digit(day / 10)));
    place(kDayUnits, kDayUnitsPosition, DigitChip(digit(day)));
  } else {
    place(kDayUnits, kDayOnlyDigitPosition, DigitChip(digit(day)));
  }
  if (weekday >= 0 && weekday < 7) place(kWeekday, kWeekdayPosition, WeekdayChip(weekday));
  place(kTimeOfDay, kTimeOfDayPosition, TimeOfDayChip(InRange(SPTGetFlagValue(kTimeOfDayFlag), kTimeOfDayCount)));
  place(kPlace, kPlacePosition, PlaceChip(InRange(SPTGetFlagValue(kPlaceFlag), kPlaceCount)));
  return true;
}

// Moves the plate `percent` of the way out of the picture (outward) or back in.
void CMorvane::SlideCalendar(int32_t percent, bool outward) {
  CalendarState& c = Calendar();
  const int32_t shift = (outward ? percent : 100 - percent) * kSlideWidth / 100;
  for (int32_t i = 0; i < kCalendarSprites; ++i) {
    if (SpriteSlot* s = c.handles.Get(i)) s->x = c.resting_x[i] - shift;
  }
}

void CMorvane::SetPlace(int32_t place) {
  SetChipFlag(*this, kPlaceFlag, place, kPlaceCount, calendar_texts::kPlaceWrong, kPlace, kPlacePosition, PlaceChip);
}

void CMorvane::SetTimeOfDay(int32_t time) {
  SetChipFlag(*this, kTimeOfDayFlag, time, kTimeOfDayCount, calendar_texts::kTimeOfDayWrong, kTimeOfDay,
              kTimeOfDayPosition, TimeOfDayChip);
}

int32_t CMorvane::GetMonthFlag() {
  return SPTGetFlagValue(FLAG_MONTH);
}

int32_t CMorvane::GetDayFlag() {
  return SPTGetFlagValue(FLAG_DAY);
}

void CMorvane::SetMonthFlag(int32_t month) {
  SPTSetFlagValue(FLAG_MONTH, month);
}

void CMorvane::SetDayFlag(int32_t day) {
  SPTSetFlagValue(FLAG_DAY, day);
}

int32_t CMorvane::GetWeekday() {
  return DayOfWeek(GetMonthFlag(), GetDayFlag());
}

int32_t CMorvane::DayOfWeek(int32_t month, int32_t day) {
  return calendar_date::DayOfWeek(month, day);
}

// Month * 100 + day, carried over the year and month ends.
int32_t CMorvane::NormalizeDate(int32_t date) {
  return calendar_date::NormalizeDate(date);
}
