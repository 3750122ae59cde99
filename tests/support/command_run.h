// Runs a shell command as a person would and collects what it prints.
#pragma once

#include <string>

namespace testing_support {

struct CommandResult {
  int status;          // the exit status; 128 + N when signal N ended it; -1 when it could not run
  std::string output;  // standard output, and standard error too when asked
};

CommandResult RunCommand(const std::string& command, bool with_errors = true);

}  // namespace testing_support
