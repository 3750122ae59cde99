// The run loop: one frame per tick of the frame timer, the message queue emptied after each.
#include <algorithm>
#include <string_view>

#include "engine/app/ini_config.h"
#include "engine/app/morvane.h"
#include "platform/system/clock.h"

namespace {

// Frame-rate conversion: both 60 at start and never changed by the game itself.
int g_current_rate = 60;
int g_nominal_rate = 60;

bool HasSwitch(const char* command_line, const char* name) {
  const std::string_view line = command_line != nullptr ? command_line : "";
  const std::string_view wanted = name;
  size_t at = 0;
  while (at <= line.size()) {
    const size_t end = std::min(line.find(' ', at), line.size());
    if (line.substr(at, end - at) == wanted) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

int CMorvane::Run(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command) {
  if (!Init(instance, previous, command_line, show_command)) return -1;
  if (HasSwitch(command_line, kSelectSceneSwitch)) StartFromChosenScene();
  stages_.run_loop_started.store(true);
  while (!quit_) {
    TakeTerminationRequest();
    if (frame_timer_id_ != 0) {
      switch (plat::MsgWaitForEvent(&frame_event_, plat::kInfinite)) {
        case 0:
          OnFrameTimer();
          while (PeekPumpMessage()) {
          }
          break;
        case 1:
          while (PeekPumpMessage()) {
          }
          break;
        default:
          OnIdle();
          plat::SleepMs(0);
          break;
      }
    } else {
      // No timer (it could not start, or the teardown stopped it): messages only.
      PeekPumpMessage();
      OnIdle();
      plat::SleepMs(1);
    }
  }
  return Exit();
}

void CMorvane::OnFrameTimer() {
  // A file passed over during play (a FIFO or folder in an archive's place, a read that failed)
  // is named once, when it happened.
  ReportPassedOverFile();
  UpdateFrame();
}

int CMorvane::ScaleFrames(int frames) const {
  if (frames == 0) return 1;
  if (g_current_rate == g_nominal_rate) return frames;
  int scaled = frames * g_current_rate / g_nominal_rate;
  return scaled == 0 ? 1 : scaled;
}

int CMorvane::UnscaleFrames(int frames) const {
  if (g_current_rate == g_nominal_rate) return frames;
  return frames * g_nominal_rate / g_current_rate;
}

// Both rates must be positive; anything else is ignored.
void CMorvane::SetFrameRates(int current, int nominal) {
  if (current <= 0 || nominal <= 0) return;
  g_current_rate = current;
  g_nominal_rate = nominal;
}
