// The millisecond clock and local time, both of which tests can set.
#pragma once

#include <cstdint>

namespace plat {

// Milliseconds since an arbitrary start; wraps at 2^32.
uint32_t GetTickCount();

struct LocalTime {
  int year;
  int month;        // 1..12
  int day;          // 1..31
  int day_of_week;  // 0 Sunday .. 6 Saturday
  int hour;
  int minute;
  int second;
  int millisecond;
};
LocalTime GetLocalTime();

// Test control: a fixed clock value (advanced only by AdvanceClock) and a fixed date.
void SetClockOverride(bool enabled, uint32_t value = 0);
void AdvanceClock(uint32_t milliseconds);
void SetLocalTimeOverride(const LocalTime* time);  // null restores the real date

// Sleeps the calling thread.
void SleepMs(uint32_t milliseconds);

}  // namespace plat
