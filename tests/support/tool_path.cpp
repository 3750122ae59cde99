/*
 * Runs morvane-tool through the shell (the MORVANE_TOOL build when set) and returns its output,
 * storing the exit status.
 */
#include "tests/support/tool_path.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/command_run.h"

namespace testing_support {

std::string RunTool(const std::string& args, int* exit_code, bool with_errors) {
  const char* tool = std::getenv("MORVANE_TOOL");
  const std::string exe = tool != nullptr ? tool : MorvaneToolPath();
  // Only the path is quoted here; args reach the shell exactly as given.
  const CommandResult result = RunCommand("'" + exe + "' " + args, with_errors);
  EXPECT_NE(result.status, -1) << exe;
  *exit_code = result.status;
  return result.output;
}

}  // namespace testing_support
