// The periodic timer that drives frames: it only sets an event, so ticks that come while the
// receiver is busy collapse into one (the event is auto-reset).
#pragma once

#include <cstdint>

namespace plat {

class Event;

// Starts a timer that sets `event` every period_ms milliseconds; answers its id (never 0), or 0
// when it cannot be started (no event, a zero period, or the event has a timer already).
uint32_t StartPeriodicTimer(uint32_t period_ms, Event* event);
// Stops the timer; once it returns the event is no longer set by it. Unknown ids are ignored.
void StopPeriodicTimer(uint32_t id);

}  // namespace plat
