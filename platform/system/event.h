// Events that threads set and wait on, in the manner of the engine's platform: auto-reset or
// manual-reset, waited on alone or several at once, with a time-out in milliseconds.
#pragma once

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
};

// Waits until one event (wait_all false: the answer is its index) or every event (wait_all true:
// the answer is 0) is set; kWaitTimeout when the time-out passes first.
int WaitForEvents(Event* const* events, int count, bool wait_all, uint32_t timeout_ms);

// The pieces the window module needs to wait on events and its message queue together.
struct WaitAccess {
  static std::mutex& Mutex();
  static std::condition_variable& Condition();
  // With Mutex() held: takes the event's signal (clearing an auto-reset event); false when clear.
  static bool Consume(Event& event);
  static bool IsSet(const Event& event) { return event.signalled_; }
  // Wakes every waiter; called after every Set and every change a waiter looks for.
  static void Wake();
};

}  // namespace plat
