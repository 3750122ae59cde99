#include "tests/support/tool_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {

std::string RunTool(const std::string& args, int* exit_code, bool with_errors) {
  const char* tool = std::getenv("MORVANE_TOOL");
  const std::string exe = tool != nullptr ? tool : MorvaneToolPath();
  std::string output;
  FILE* pipe = popen(("'" + exe + "' " + args + (with_errors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  *exit_code = WEXITSTATUS(status);
  return output;
}

}  // namespace testing_support
