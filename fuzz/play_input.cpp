// The headless player's input script over any bytes: it parses or names a bad line, and what it
// keeps stays within the bounds the player schedules by.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/app/headless_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  headless_player::Options options;
  std::string error;
  if (!headless_player::ParseInput(text, &options, &error)) {
    if (error.rfind("line ", 0) != 0) __builtin_trap();
    return 0;
  }
  // Frames are never negative, and a wait looks at one frame at least.
  for (const auto& [frame, e] : options.input) {
    if (frame < 0) __builtin_trap();
  }
  for (const headless_player::WaitStep& step : options.waits) {
    if (step.wait.within < 1 || step.wait.line < 1) __builtin_trap();
    for (const auto& [frame, e] : step.input) {
      if (frame < 0) __builtin_trap();
    }
  }
  return 0;
}
