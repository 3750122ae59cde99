// Runs a piece of work with the development trace (MORVANE_TRACE) on or off and keeps what it wrote
// to standard error.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

std::string StandardErrorOf(bool trace, const std::function<void()>& work);

// True when one line of `output` holds every one of `parts`.
bool LineHolds(const std::string& output, std::initializer_list<std::string> parts);

// A load that must fail: silent without the trace, and with it a line naming the member and the
// archive it was looked for in.
struct FailingLoad {
  const char* name;
  std::function<bool()> load;
  const char* member;
  const char* archive;
};
void ExpectFailureTracedOnlyWhenAsked(const FailingLoad& load);

}  // namespace testing_support
