// Where the build put morvane-tool, for tests that run it as a person would.
#pragma once

#include <string>

#include "tests/support/build_dirs.h"

namespace testing_support {

inline std::string MorvaneToolPath() {
  return std::string(testing_support::BinaryDir()) + "/morvane-tool";
}

// Runs morvane-tool (MORVANE_TOOL, when set, names another build of it) with the arguments, already
// quoted for the shell; its standard output (and its error output too when asked) and exit code.
std::string RunTool(const std::string& args, int* exit_code, bool with_errors = false);

}  // namespace testing_support
