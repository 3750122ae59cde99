// One mutex and one condition variable serve every event, so a wait on several events (or on
// events and the window's message queue) needs no lock ordering.
#include "platform/system/event.h"

#include <chrono>

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// Never destroyed: timer and worker threads may still set events while statics are torn down.
std::mutex& WaitAccess::Mutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

std::condition_variable& WaitAccess::Condition() {
  static std::condition_variable* condition = new std::condition_variable;
  return *condition;
}

bool WaitAccess::Consume(Event& event) {
  if (!event.signalled_) return false;
  if (!event.manual_reset_) event.signalled_ = false;
  return true;
}

void WaitAccess::Wake() {
  Condition().notify_all();
}

Event::Event(bool manual_reset, bool initially_set) : manual_reset_(manual_reset), signalled_(initially_set) {}

void Event::Set() {
  {
    std::lock_guard<std::mutex> lock(WaitAccess::Mutex());
    signalled_ = true;
  }
  WaitAccess::Wake();
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(WaitAccess::Mutex());
  signalled_ = false;
}

bool Event::Wait(uint32_t timeout_ms) {
  Event* self = this;
  return WaitForEvents(&self, 1, false, timeout_ms) == 0;
}

int WaitForEvents(Event* const* events, int count, bool wait_all, uint32_t timeout_ms) {
  if (events == nullptr || count <= 0) return kWaitTimeout;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::unique_lock<std::mutex> lock(WaitAccess::Mutex());
  for (;;) {
    if (wait_all) {
      bool all = true;
      for (int i = 0; i < count; ++i) all = all && WaitAccess::IsSet(*events[i]);
      if (all) {
        for (int i = 0; i < count; ++i) WaitAccess::Consume(*events[i]);
        return 0;
      }
    } else {
      for (int i = 0; i < count; ++i) {
        if (WaitAccess::Consume(*events[i])) return i;
      }
    }
    if (timeout_ms == kInfinite) {
      WaitAccess::Condition().wait(lock);
    } else if (WaitAccess::Condition().wait_until(lock, deadline) == std::cv_status::timeout) {
      // One last look: a set that raced the time-out still counts.
      if (wait_all) {
        bool all = true;
        for (int i = 0; i < count; ++i) all = all && WaitAccess::IsSet(*events[i]);
        if (!all) return kWaitTimeout;
      } else {
        bool any = false;
        for (int i = 0; i < count; ++i) any = any || WaitAccess::IsSet(*events[i]);
        if (!any) return kWaitTimeout;
      }
    }
  }
}

}  // namespace plat
