// Each timer is a thread that sleeps to the next tick on an absolute schedule; a tick that finds
// the schedule already passed (a stalled machine) skips ahead instead of firing a burst.
#include "platform/system/frame_timer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/system/event.h"

namespace plat {
namespace {

struct Timer {
  std::mutex mutex;
  std::condition_variable stop_condition;
  bool stop = false;
  std::thread thread;
};

// Never destroyed: a timer still running at exit must not take the process down with it.
struct Timers {
  std::mutex mutex;
  std::map<uint32_t, std::unique_ptr<Timer>> timers;
  uint32_t next_id = 1;
};

Timers& T() {
  static Timers* timers = new Timers;
  return *timers;
}

void TimerLoop(Timer* timer, uint32_t period_ms, Event* event) {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::milliseconds(period_ms);
  auto next = Clock::now() + period;
  std::unique_lock<std::mutex> lock(timer->mutex);
  for (;;) {
    if (timer->stop_condition.wait_until(lock, next, [timer] { return timer->stop; })) return;
    event->Set();
    next += period;
    const auto now = Clock::now();
    if (next <= now) next = now + period;
  }
}

}  // namespace

uint32_t StartPeriodicTimer(uint32_t period_ms, Event* event) {
  if (event == nullptr || period_ms == 0) return 0;
  auto timer = std::make_unique<Timer>();
  Timer* raw = timer.get();
  std::lock_guard<std::mutex> lock(T().mutex);
  uint32_t id = T().next_id++;
  if (T().next_id == 0) T().next_id = 1;
  raw->thread = std::thread(TimerLoop, raw, period_ms, event);
  T().timers.emplace(id, std::move(timer));
  return id;
}

void StopPeriodicTimer(uint32_t id) {
  std::unique_ptr<Timer> timer;
  {
    std::lock_guard<std::mutex> lock(T().mutex);
    auto it = T().timers.find(id);
    if (it == T().timers.end()) return;
    timer = std::move(it->second);
    T().timers.erase(it);
  }
  {
    std::lock_guard<std::mutex> lock(timer->mutex);
    timer->stop = true;
  }
  timer->stop_condition.notify_all();
  if (timer->thread.joinable()) timer->thread.join();
}

}  // namespace plat
