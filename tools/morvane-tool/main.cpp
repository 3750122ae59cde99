// morvane-tool: the project's command-line tool (archives, pictures, scripts, saves...).
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "command.h"
#include "platform/system/file.h"
#include "platform/system/termination.h"
#include "tools/tool_io.h"

namespace {
std::vector<const MorvaneToolCommand*>& Commands() {
  static std::vector<const MorvaneToolCommand*> commands;
  return commands;
}

void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: morvane-tool COMMAND [ARGS...]\n\ncommands:\n");
  for (const MorvaneToolCommand* c : Commands()) std::fprintf(out, "  %s\n", c->usage);
  std::fprintf(out, "\nmorvane-tool COMMAND --help tells more of each.\n");
}

int RunCommand(const MorvaneToolCommand& command, const std::vector<std::string>& args) {
  int status;
  try {
    status = command.run(args);
  } catch (const std::exception& e) {
    return tool::Fail(command.name, std::string("stopped: ") + e.what());
  }
  // Output that never reached its reader is a failure, whatever the command thought.
  std::string error;
  if (!tool::FlushStandardOutput(&error) && status == tool::kExitOk) return tool::Fail(command.name, error);
  return status;
}

}  // namespace

MorvaneToolCommand::MorvaneToolCommand(const char* n, const char* u, Run r) : name(n), usage(u), run(r) {
  Commands().push_back(this);
}

int main(int argc, char** argv) {
  plat::GuardStandardStreams();
  // A write past `ulimit -f` then fails and is told like any other, and its temporary is removed.
  plat::IgnoreFileSizeLimitSignal();
  if (argc < 2) {
    PrintUsage(stderr);
    return tool::kExitUsage;
  }
  if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    PrintUsage(stdout);
    std::string error;
    return tool::FlushStandardOutput(&error) ? tool::kExitOk : tool::Fail("help", error);
  }
  for (const MorvaneToolCommand* c : Commands()) {
    if (std::strcmp(c->name, argv[1]) == 0) return RunCommand(*c, std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "morvane-tool: unknown command '%s'\n", argv[1]);
  PrintUsage(stderr);
  return tool::kExitUsage;
}
