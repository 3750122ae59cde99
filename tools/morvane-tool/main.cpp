// morvane-tool: the project's command-line tool (archives, pictures, scripts, saves...).
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "command.h"
#include "platform/system/file.h"
#include "tools/tool_io.h"

namespace {
std::vector<const MorvaneToolCommand*>& Commands() {
  static std::vector<const MorvaneToolCommand*> commands;
  return commands;
}

void PrintUsage() {
  std::fprintf(stderr, "usage: morvane-tool COMMAND [ARGS...]\n\ncommands:\n");
  for (const MorvaneToolCommand* c : Commands()) std::fprintf(stderr, "  %s\n", c->usage);
}

int RunCommand(const MorvaneToolCommand& command, const std::vector<std::string>& args) {
  int status;
  try {
    status = command.run(args);
  } catch (const std::exception& e) {
    return tool::Fail(command.name, std::string("stopped: ") + e.what());
  }
  // Output that never reached its reader is a failure, whatever the command thought.
  if (!tool::FlushStandardOutput() && status == tool::kExitOk) {
    return tool::Fail(command.name, "cannot write to standard output");
  }
  return status;
}

}  // namespace

MorvaneToolCommand::MorvaneToolCommand(const char* n, const char* u, Run r) : name(n), usage(u), run(r) {
  Commands().push_back(this);
}

int main(int argc, char** argv) {
  plat::GuardStandardStreams();
  if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    PrintUsage();
    return argc < 2 ? tool::kExitUsage : tool::kExitOk;
  }
  for (const MorvaneToolCommand* c : Commands()) {
    if (std::strcmp(c->name, argv[1]) == 0) return RunCommand(*c, std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "morvane-tool: unknown command '%s'\n", argv[1]);
  PrintUsage();
  return tool::kExitUsage;
}
