/*
 * Runs a shell command through popen and reads its whole output before closing the pipe and
 * decoding the exit status.
 */
#include "tests/support/command_run.h"

#include <sys/wait.h>

#include <cstdio>

namespace testing_support {

CommandResult RunCommand(const std::string& command, bool with_errors) {
  CommandResult result{-1, {}};
  FILE* pipe = ::popen((command + (with_errors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  // A child ended by SIGKILL (9) gives 128 + 9 = 137, as a shell reports it.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  return result;
}

}  // namespace testing_support
