// morvane-tool: the project's command-line tool (archives, pictures, scripts, saves...).
#include <cstdio>
#include <cstring>
#include <vector>

#include "command.h"

namespace {
std::vector<const MorvaneToolCommand*>& Commands() {
  static std::vector<const MorvaneToolCommand*> commands;
  return commands;
}

void PrintUsage() {
  std::fprintf(stderr, "usage: morvane-tool COMMAND [ARGS...]\n\ncommands:\n");
  for (const MorvaneToolCommand* c : Commands()) std::fprintf(stderr, "  %s\n", c->usage);
}
}  // namespace

MorvaneToolCommand::MorvaneToolCommand(const char* n, const char* u, Run r) : name(n), usage(u), run(r) {
  Commands().push_back(this);
}

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    PrintUsage();
    return argc < 2 ? 2 : 0;
  }
  for (const MorvaneToolCommand* c : Commands()) {
    if (std::strcmp(c->name, argv[1]) == 0) return c->run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "morvane-tool: unknown command '%s'\n", argv[1]);
  PrintUsage();
  return 2;
}
