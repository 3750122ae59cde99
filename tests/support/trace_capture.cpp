/*
 * Captures standard error around a piece of work with MORVANE_TRACE forced on or off, then
 * restores the variable. The trace choice is cleared before the work and again after, around each
 * change of the variable. Failing loads are checked both ways: traced, one line must name both
 * member and archive; untraced, every line must be a "passed over" message.
 */
#include "tests/support/trace_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "platform/system/trace.h"

namespace testing_support {

std::string StandardErrorOf(bool trace, const std::function<void()>& work) {
  const char* before = std::getenv("MORVANE_TRACE");
  // Copied now, since the setenv calls below may invalidate the pointer getenv returned.
  const std::string saved = before != nullptr ? before : "";
  if (trace) {
    ::setenv("MORVANE_TRACE", "1", 1);
  } else {
    ::unsetenv("MORVANE_TRACE");
  }
  plat::ClearTraceChoice();
  testing::internal::CaptureStderr();
  work();
  std::string output = testing::internal::GetCapturedStderr();
  if (before != nullptr) {
    ::setenv("MORVANE_TRACE", saved.c_str(), 1);
  } else {
    ::unsetenv("MORVANE_TRACE");
  }
  plat::ClearTraceChoice();
  return output;
}

bool LineHolds(const std::string& output, std::initializer_list<std::string> parts) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    bool all = true;
    for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
    if (all) return true;
  }
  return false;
}

void ExpectFailureTracedOnlyWhenAsked(const FailingLoad& load) {
  SCOPED_TRACE(load.name);
  for (bool trace : {false, true}) {
    bool loaded = true;
    const std::string said = StandardErrorOf(trace, [&] { loaded = load.load(); });
    EXPECT_FALSE(loaded);
    if (trace) {
      EXPECT_TRUE(LineHolds(said, {load.member, load.archive})) << said;
    } else {
      // No trace; only the player's message naming a file in the way (an archive that is no
      // archive), given when the game comes to report it.
      std::istringstream lines(said);
      for (std::string line; std::getline(lines, line);) {
        // An empty capture passes this branch, since no line is then checked.
        EXPECT_NE(line.find(" passed over: "), std::string::npos) << line;
      }
    }
  }
}

}  // namespace testing_support
