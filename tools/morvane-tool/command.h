// Subcommands of morvane-tool. Each subcommand's source file registers itself with a static
// MorvaneToolCommand object.
#pragma once

#include <string>
#include <vector>

struct MorvaneToolCommand {
  using Run = int (*)(const std::vector<std::string>& args);
  MorvaneToolCommand(const char* name, const char* usage, Run run);
  const char* name;
  const char* usage;
  Run run;
};
