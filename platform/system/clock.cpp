// Monotonic clock and local time, with the overrides the tests use.
#include "platform/system/clock.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace plat {
namespace {

std::atomic<bool> g_clock_fixed{false};
std::atomic<uint32_t> g_clock_value{0};
std::mutex g_time_mutex;
bool g_time_fixed = false;
LocalTime g_time{};

}  // namespace

uint32_t GetTickCount() {
  if (g_clock_fixed.load()) return g_clock_value.load();
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // The 64-bit millisecond count is cut to 32 bits, so the value wraps about every 49.7 days (2^32
  // ms); callers should compare differences, not absolute values.
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void SetClockOverride(bool enabled, uint32_t value) {
  // The value is stored before the flag, so a thread that sees the override enabled also reads the
  // new value.
  g_clock_value.store(value);
  g_clock_fixed.store(enabled);
}

void AdvanceClock(uint32_t milliseconds) {
  g_clock_value.fetch_add(milliseconds);
}

LocalTime GetLocalTime() {
  {
    std::lock_guard<std::mutex> lock(g_time_mutex);
    // The lock covers only the override check; the real clock is read after it is released.
    if (g_time_fixed) return g_time;
  }
  timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm t;
  ::localtime_r(&ts.tv_sec, &t);
  // tm counts years from 1900 and months from 0, so tm_mon 0 becomes month 1.
  return LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_wday,
                   t.tm_hour,        t.tm_min,     t.tm_sec,  static_cast<int>(ts.tv_nsec / 1000000)};
}

void SetLocalTimeOverride(const LocalTime* time) {
  std::lock_guard<std::mutex> lock(g_time_mutex);
  g_time_fixed = time != nullptr;
  if (time != nullptr) g_time = *time;
}

void SleepMs(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace plat
