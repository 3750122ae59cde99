// Programs started by this process or by any child it forked, counted so that a test can be held
// to the labels `real-display` (an X server of its own) and `process` (any other program: the
// game, the tool, a shell command).
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

struct ProgramStarts {
  int64_t x_servers = 0;  // Xvfb
  int64_t others = 0;
  std::string last;  // the last program started (or the start of its command line), for messages
};

// Both -1 where programs cannot be counted (the sanitizer builds, whose runtime defines the
// process functions itself).
ProgramStarts ProgramsStarted();

// Whether `name` is an executable found on PATH, looked up without starting anything.
bool OnPath(const std::string& name);

}  // namespace testing_support
