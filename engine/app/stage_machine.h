// The application object's stage machine: the stage record and the guards of the two ways out.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>

#include "engine/app/game_stage.h"

struct StageMachine {
  StageRecord stage_record;
  bool quit_running = false;
  // Set from any thread when the system asks the game to end.
  std::atomic<bool> termination_requested{false};
  // Set once the run loop, which takes those requests, has started.
  std::atomic<bool> run_loop_started{false};
  // The game's own account of the way out on a request, for the trace at the exit: the frame count
  // and the writes begun when the request was taken (-1: none was taken).
  int64_t request_taken_frame = -1;
  uint64_t writes_at_request = 0;
  // The stage values already reported as undefined, so each is told once, not every frame.
  std::set<int32_t> undefined_stages_reported;
};
