// The in-game date arithmetic: dates are month * 100 + day in a year without leap days that runs
// from March to the following February.
#pragma once

#include <cstdint>

namespace calendar_date {

// Days of month 1..12; 0 for any other month.
int32_t DaysInMonth(int32_t month);
int32_t PrevMonth(int32_t month);
int32_t NextMonth(int32_t month);
// 0..6 for months 1..12; 0 for any other month. A day before the first counts backwards, so the
// answer can then fall below 0.
int32_t DayOfWeek(int32_t month, int32_t day);
// The month brought into 1..12 by whole years, then the day carried over month ends (a day of 0
// or below borrows from the months before).
int32_t NormalizeDate(int32_t date);
// The normalised date `days` days after (before, when negative) `date`.
int32_t AddDays(int32_t date, int32_t days);

}  // namespace calendar_date
