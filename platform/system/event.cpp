// One mutex serves every event, so a wait on several events (or on events and the window's message
// queue) needs no lock ordering. Each waiting thread sleeps on a condition of its own, so a set
// wakes only the threads that wait on that event.
#include "platform/system/event.h"

#include <algorithm>

namespace plat {
namespace {

using Clock = WaitAccess::Clock;

// The waiting threads (guarded by the shared mutex). Never destroyed, as the mutex.
WaitAccess::Waiter*& Waiters() {
  static WaitAccess::Waiter** head = new WaitAccess::Waiter*(nullptr);
  return *head;
}

}  // namespace

// Never destroyed: worker threads may still set events while statics are torn down.
std::mutex& WaitAccess::Mutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

bool WaitAccess::IsSet(Event& event) {
  // A tick of the event's timer that has come sets it. Ticks that came while nobody looked
  // collapse into one, and the schedule skips ahead rather than firing a burst.
  if (event.period_.count() != 0) {
    const Clock::time_point now = Clock::now();
    if (now >= event.next_tick_) {
      event.signalled_ = true;
      event.next_tick_ += event.period_;
      if (event.next_tick_ <= now) event.next_tick_ = now + event.period_;
    }
  }
  return event.signalled_;
}

bool WaitAccess::Consume(Event& event) {
  if (!IsSet(event)) return false;
  if (!event.manual_reset_) event.signalled_ = false;
  return true;
}

void WaitAccess::Wake() {
  std::lock_guard<std::mutex> lock(Mutex());
  for (Waiter* w = Waiters(); w != nullptr; w = w->next_) {
    if (w->woken_by_wake_) w->condition_.notify_one();
  }
}

void WaitAccess::WakeWaitersOf(const Event& event) {
  for (Waiter* w = Waiters(); w != nullptr; w = w->next_) {
    for (int i = 0; i < w->count_; ++i) {
      if (w->events_[i] == &event) {
        w->condition_.notify_one();
        break;
      }
    }
  }
}

void WaitAccess::SetPeriod(Event& event, std::chrono::milliseconds period) {
  event.period_ = period;
  event.next_tick_ = Clock::now() + period;
  // A waiter already asleep learns of the new schedule.
  WakeWaitersOf(event);
}

WaitAccess::Waiter::Waiter(std::unique_lock<std::mutex>& lock, Event* const* events, int count, bool woken_by_wake)
    : lock_(lock), events_(events), count_(events != nullptr ? count : 0), woken_by_wake_(woken_by_wake) {
  next_ = Waiters();
  Waiters() = this;
}

WaitAccess::Waiter::~Waiter() {
  for (Waiter** w = &Waiters(); *w != nullptr; w = &(*w)->next_) {
    if (*w == this) {
      *w = next_;
      break;
    }
  }
}

bool WaitAccess::Waiter::WaitUntil(Clock::time_point deadline) {
  Clock::time_point until = deadline;
  for (int i = 0; i < count_; ++i) {
    const Event& e = *events_[i];
    if (e.period_.count() != 0) until = std::min(until, e.next_tick_);
  }
  if (until == Clock::time_point::max()) {
    condition_.wait(lock_);
    return true;
  }
  condition_.wait_until(lock_, until);
  return deadline == Clock::time_point::max() || Clock::now() < deadline;
}

Event::Event(bool manual_reset, bool initially_set) : manual_reset_(manual_reset), signalled_(initially_set) {}

void Event::Set() {
  std::lock_guard<std::mutex> lock(WaitAccess::Mutex());
  signalled_ = true;
  WaitAccess::WakeWaitersOf(*this);
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(WaitAccess::Mutex());
  WaitAccess::IsSet(*this);  // a tick that came is taken with the reset
  signalled_ = false;
}

bool Event::Wait(uint32_t timeout_ms) {
  Event* self = this;
  return WaitForEvents(&self, 1, false, timeout_ms) == 0;
}

int WaitForEvents(Event* const* events, int count, bool wait_all, uint32_t timeout_ms) {
  if (events == nullptr || count <= 0) return kWaitTimeout;
  const Clock::time_point deadline =
      timeout_ms == kInfinite ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::unique_lock<std::mutex> lock(WaitAccess::Mutex());
  auto take = [&]() -> int {
    if (wait_all) {
      for (int i = 0; i < count; ++i) {
        if (!WaitAccess::IsSet(*events[i])) return -1;
      }
      for (int i = 0; i < count; ++i) WaitAccess::Consume(*events[i]);
      return 0;
    }
    for (int i = 0; i < count; ++i) {
      if (WaitAccess::Consume(*events[i])) return i;
    }
    return -1;
  };
  int answer = take();
  if (answer >= 0) return answer;
  WaitAccess::Waiter waiter(lock, events, count, false);
  for (;;) {
    // A set that raced the time-out still counts: the events are looked at once more.
    const bool in_time = waiter.WaitUntil(deadline);
    answer = take();
    if (answer >= 0 || !in_time) return answer >= 0 ? answer : kWaitTimeout;
  }
}

}  // namespace plat
