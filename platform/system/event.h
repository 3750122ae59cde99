// Events that threads set and wait on, in the manner of the engine's platform: auto-reset or
// manual-reset, waited on alone or several at once, with a time-out in milliseconds.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr int kWaitTimeout = 258;

class Event {
 public:
  explicit Event(bool manual_reset = false, bool initially_set = false);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // True when the event was set within the time-out (an auto-reset event is then cleared).
  bool Wait(uint32_t timeout_ms = kInfinite);

 private:
  friend struct WaitAccess;
  bool manual_reset_;
  bool signalled_;  // guarded by the shared wait mutex
  // A periodic timer sets the event at each tick (see frame_timer.h). No thread runs it: whoever
  // looks at the event after a tick finds it set, and waiters sleep until the next tick at most.
  std::chrono::milliseconds period_{0};
  std::chrono::steady_clock::time_point next_tick_;
};

// Waits until one event (wait_all false: the answer is its index) or every event (wait_all true:
// the answer is 0) is set; kWaitTimeout when the time-out passes first.
int WaitForEvents(Event* const* events, int count, bool wait_all, uint32_t timeout_ms);

// The pieces the window module and the timer need to wait on events and the message queue
// together. Every change a waiter looks for is made under Mutex(), and only the waiters it
// concerns are woken: a set wakes the threads waiting on that event, Wake() those that asked for
// it (the message queue's waiters).
struct WaitAccess {
  using Clock = std::chrono::steady_clock;

  static std::mutex& Mutex();
  // With Mutex() held: takes the event's signal (clearing an auto-reset event); false when clear.
  static bool Consume(Event& event);
  static bool IsSet(Event& event);
  // Wakes every waiter that asked for Wake(); called after every change such a waiter looks for.
  static void Wake();

  // Starts or stops the event's periodic ticks (period 0 stops them), with Mutex() held.
  static void SetPeriod(Event& event, std::chrono::milliseconds period);
  // With Mutex() held: wakes the threads waiting on the event.
  static void WakeWaitersOf(const Event& event);

  // One thread's wait, registered for the life of the object (made and destroyed with Mutex()
  // held through `lock`).
  class Waiter {
   public:
    Waiter(std::unique_lock<std::mutex>& lock, Event* const* events, int count, bool woken_by_wake);
    ~Waiter();
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;
    // Sleeps until woken, the deadline passes or the next tick of a waited event comes; false
    // when the deadline passed.
    bool WaitUntil(Clock::time_point deadline);

   private:
    friend struct WaitAccess;
    std::unique_lock<std::mutex>& lock_;
    Event* const* events_;
    int count_;
    bool woken_by_wake_;
    std::condition_variable condition_;
    Waiter* next_ = nullptr;
  };
};

}  // namespace plat
