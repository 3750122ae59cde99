#include "engine/render/calendar_date.h"

namespace calendar_date {

namespace {

constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int32_t kDaysInYear = 365;
// Indexed by the month counted from March (3..14, January and February being 13 and 14).
constexpr int32_t kWeekdayTable[12] = {-1, 0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 6};

// Month 1..12 and a day of any size (only a few years either way after the caller's reduction).
int32_t Carry(int32_t month, int64_t day) {
  while (day > DaysInMonth(month)) {
    day -= DaysInMonth(month);
    month = NextMonth(month);
  }
  while (day <= 0) {
    month = PrevMonth(month);
    day += DaysInMonth(month);
  }
  return month * 100 + static_cast<int32_t>(day);
}

}  // namespace

int32_t DaysInMonth(int32_t month) {
  return month >= 1 && month <= 12 ? kDays[month - 1] : 0;
}

int32_t PrevMonth(int32_t month) {
  return month == 1 ? 12 : month - 1;
}

int32_t NextMonth(int32_t month) {
  return month == 12 ? 1 : month + 1;
}

int32_t DayOfWeek(int32_t month, int32_t day) {
  if (month < 1 || month > 12) return 0;
  const int32_t m = month <= 2 ? month + 12 : month;
  return static_cast<int32_t>((30 * static_cast<int64_t>(m) + kWeekdayTable[m - 3] + day - 28) % 7);
}

int32_t NormalizeDate(int32_t date) {
  const int32_t month = ((date / 100 - 1) % 12 + 12) % 12 + 1;
  return Carry(month, date % 100);
}

int32_t AddDays(int32_t date, int32_t days) {
  const int32_t start = NormalizeDate(date);
  // Whole years change nothing in a year without leap days.
  return Carry(start / 100, start % 100 + static_cast<int64_t>(days % kDaysInYear));
}

}  // namespace calendar_date
