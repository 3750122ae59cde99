// The in-game date arithmetic: weekdays over the March-to-February year, and dates carried over
// month and year ends.
#include "engine/render/calendar_date.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace calendar_date;

TEST(CalendarDate, WeekdaysRunOnAcrossMonthsAndTheYearEnd) {
  // Day by day from 1 March to 28 February, the weekday goes up by one (mod 7) without a jump.
  int32_t expected = DayOfWeek(3, 1);
  EXPECT_EQ(expected, 6);
  int32_t month = 3, day = 1;
  for (int i = 0; i < 364; ++i) {
    ++day;
    if (day > DaysInMonth(month)) {
      day = 1;
      month = NextMonth(month);
    }
    expected = (expected + 1) % 7;
    ASSERT_EQ(DayOfWeek(month, day), expected) << month << "/" << day;
  }
  EXPECT_EQ(month, 2);
  EXPECT_EQ(day, 28);
}

TEST(CalendarDate, KnownWeekdaysAndMonthsOutsideTheYear) {
  struct Case {
    int32_t month, day, weekday;
  } const cases[] = {
      {9, 1, 1},
      {4, 1, 2},
      {1, 1, 4},
      {2, 1, 0},
      {12, 31, 3},
      // Not a month: 0, whatever the day.
      {13, 5, 0},
      {0, 5, 0},
      {-3, 9, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DayOfWeek(c.month, c.day), c.weekday) << c.month << "/" << c.day;
}

TEST(CalendarDate, NormalisedDates) {
  struct Case {
    int32_t date, normalised;
  } const cases[] = {
      {1232, 101},   // past the year end
      {300, 228},    // day 0 borrows the end of the month before
      {1300, 1231},  // month 13 is January; its day 0 is 31 December
      {229, 301},    // no leap day
      {-5, 1125},    // month 0 is December; five days before its start
      {2507, 107},   // month 25 is two years on
      {-1200, 1130}, {131, 131}, {132, 201}, {430, 430}, {431, 501}, {1231, 1231},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeDate(c.date), c.normalised) << c.date;
}

TEST(CalendarDate, DaysAddedAcrossMonthAndYearEnds) {
  struct Case {
    int32_t date, days, result;
  } const cases[] = {
      {1231, 1, 101},  {730, 3, 802},   {802, -3, 730},  {301, -1, 228},
      {101, -1, 1231}, {715, 90, 1013}, {101, 365, 101}, {101, -365 * 3 - 1, 1231},
      {228, 0, 228},   {1330, 2, 201},
  };
  for (const Case& c : cases) EXPECT_EQ(AddDays(c.date, c.days), c.result) << c.date << " + " << c.days;
  // Counts and dates at the ends of the integers still give a date.
  for (int32_t date : {INT32_MIN, INT32_MAX, 0}) {
    for (int32_t days : {INT32_MIN, INT32_MAX}) {
      const int32_t r = AddDays(date, days);
      EXPECT_GE(r % 100, 1);
      EXPECT_LE(r % 100, DaysInMonth(r / 100)) << r;
    }
  }
}

}  // namespace
