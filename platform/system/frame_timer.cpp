// A timer is a schedule kept in its event rather than a thread: a thread waiting on the event
// sleeps until the next tick and finds the event set when it wakes, so a tick costs one wake-up of
// the thread that wants it and none anywhere else.
#include "platform/system/frame_timer.h"

#include <chrono>
#include <map>
#include <mutex>

#include "platform/system/event.h"

namespace plat {
namespace {

// The running timers and their events (guarded by the events' wait mutex). Never destroyed.
struct Timers {
  std::map<uint32_t, Event*> events;
  uint32_t next_id = 1;
};

Timers& T() {
  static Timers* timers = new Timers;
  return *timers;
}

}  // namespace

uint32_t StartPeriodicTimer(uint32_t period_ms, Event* event) {
  if (event == nullptr || period_ms == 0) return 0;
  std::lock_guard<std::mutex> lock(WaitAccess::Mutex());
  for (const auto& [id, e] : T().events) {
    if (e == event) return 0;
  }
  const uint32_t id = T().next_id++;
  if (T().next_id == 0) T().next_id = 1;
  T().events.emplace(id, event);
  WaitAccess::SetPeriod(*event, std::chrono::milliseconds(period_ms));
  return id;
}

void StopPeriodicTimer(uint32_t id) {
  std::lock_guard<std::mutex> lock(WaitAccess::Mutex());
  auto it = T().events.find(id);
  if (it == T().events.end()) return;
  WaitAccess::SetPeriod(*it->second, std::chrono::milliseconds(0));
  T().events.erase(it);
}

}  // namespace plat
