// morvane-tool hmp: the hit map of a button context made from its table, and a hit map drawn as a
// picture (one colour per id) for a person to check.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "platform/image/image_file.h"
#include "tools/hit_map_file.h"
#include "tools/tool_io.h"

namespace {

// The three forms here serve as the usage line in main's command list, in usage errors and in the
// help text.
constexpr char kUsage[] = "hmp make CONTEXT OUT.hmp | hmp show FILE.hmp OUT.png | hmp --help";

constexpr char kName[] = "hmp";
// The game's maps are 800 x 600; this leaves room for far larger ones without reading gigabytes.
constexpr uint64_t kMaxHitMapFile = 8 + 8192u * 8192u;

// Lists every entry of kButtonContexts, showing a dash for a context whose map_file is null, so
// `hmp --help` names all valid CONTEXT values.
std::string HelpText() {
  std::string text = std::string("usage: morvane-tool ") + kUsage + "\n\n" +
                     "make: writes the 800 x 600 hit map of CONTEXT, each button's rectangle filled with its id.\n"
                     "show: draws FILE.hmp as a PNG, id 0 black and every other id its own colour.\n\n"
                     "contexts (map file in data.fpk, or none when tested by rectangle):\n";
  for (const ButtonContextTables& c : kButtonContexts) {
    char line[128];
    // The name is left-aligned in 18 columns so the map-file column lines up across rows.
    std::snprintf(line, sizeof line, "  %-18s %s\n", c.name, c.map_file != nullptr ? c.map_file : "-");
    text += line;
  }
  return text;
}

// `why` must end in a newline when it is non-empty (Make's message does); Run passes an empty one,
// which leaves only the usage line.
int Usage(const std::string& why) {
  return tool::UsageError(kName, why + "usage: morvane-tool " + kUsage + " (contexts: morvane-tool hmp --help)");
}

// An unknown context is reported as a usage error, not a failure; a known one is turned into a
// grid by MakeGrid, encoded and written in one step.
int Make(const std::string& context, const std::string& out) {
  const ButtonContextTables* tables = FindButtonContextTables(context.c_str());
  if (tables == nullptr) {
    return Usage("no button context is named '" + tool::Printable(context) + "'\n");
  }
  std::string error;
  if (!tool::WriteOutput(out, hit_map_file::Encode(hit_map_file::MakeGrid(*tables)), &error)) {
    return tool::Fail(kName, error);
  }
  return tool::kExitOk;
}

// Reading is capped at kMaxHitMapFile before decoding. Picture then gives one colour per cell, and
// the grid's size becomes the PNG's size.
int Show(const std::string& in, const std::string& out) {
  std::string bytes, error;
  if (!tool::ReadInput(in, kMaxHitMapFile, "a hit map", &bytes, &error)) return tool::Fail(kName, error);
  hit_map_file::Grid grid;
  if (!hit_map_file::Decode(bytes, &grid, &error)) {
    return tool::Fail(kName, tool::Printable(in) + " is not a hit map: " + error);
  }
  const std::vector<uint32_t> pixels = hit_map_file::Picture(grid);
  std::string png;
  if (!plat::WritePng(static_cast<uint32_t>(grid.width), static_cast<uint32_t>(grid.height), pixels.data(), &png)) {
    return tool::Fail(kName, "cannot make a PNG picture of " + tool::Printable(in));
  }
  if (!tool::WriteOutput(out, png, &error)) return tool::Fail(kName, error);
  return tool::kExitOk;
}

int Run(const std::vector<std::string>& args) {
  // Besides the flags AsksForHelp accepts, a lone `help` word also shows the context list.
  if (tool::AsksForHelp(args) || (args.size() == 1 && args[0] == "help")) return tool::Help(kName, HelpText());
  if (args.size() == 3 && args[0] == "make") return Make(args[1], args[2]);
  if (args.size() == 3 && args[0] == "show") return Show(args[1], args[2]);
  // Any other shape, including a wrong argument count, gets the bare usage line.
  return Usage("");
}

// Building this object at static initialisation puts the command into the list main searches by
// name.
const MorvaneToolCommand kCommand(kName, kUsage, Run);

}  // namespace
