// morvane-tool hmp: the hit map of a button context made from its table, and a hit map drawn as a
// picture (one colour per id) for a person to check.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "engine/data/safe_file.h"
#include "platform/image/image_file.h"
#include "platform/system/file.h"
#include "tools/hit_map_file.h"

namespace {

constexpr char kUsage[] = "hmp make CONTEXT OUT.hmp | hmp show FILE.hmp OUT.png | hmp --help";

// Written under a temporary name and renamed over OUT, so a failure leaves no half-written file.
bool WriteOut(const std::string& path, const std::string& bytes) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return false;
  return save_files::WriteFileSafely(folder.empty() ? "." : folder, name.c_str(), bytes.data(), bytes.size());
}

void PrintHelp(FILE* out) {
  std::fprintf(out, "usage: morvane-tool %s\n\n", kUsage);
  std::fprintf(out, "make: writes the 800 x 600 hit map of CONTEXT, each button's rectangle filled with its id.\n");
  std::fprintf(out, "show: draws FILE.hmp as a PNG, id 0 black and every other id its own colour.\n\n");
  std::fprintf(out, "contexts (map file in data.fpk, or none when tested by rectangle):\n");
  for (const ButtonContextTables& c : kButtonContexts) {
    std::fprintf(out, "  %-18s %s\n", c.name, c.map_file != nullptr ? c.map_file : "-");
  }
}

int Make(const std::string& context, const std::string& out) {
  const ButtonContextTables* tables = FindButtonContextTables(context.c_str());
  if (tables == nullptr) {
    std::fprintf(stderr, "hmp: no button context is named '%s' (see morvane-tool hmp --help)\n", context.c_str());
    return 1;
  }
  if (!WriteOut(out, hit_map_file::Encode(hit_map_file::MakeGrid(*tables)))) {
    std::fprintf(stderr, "hmp: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

int Show(const std::string& in, const std::string& out) {
  std::string bytes;
  if (!plat::ReadWholeFile(in.c_str(), &bytes)) {
    std::fprintf(stderr, "hmp: cannot read %s\n", in.c_str());
    return 1;
  }
  hit_map_file::Grid grid;
  std::string error;
  if (!hit_map_file::Decode(bytes, &grid, &error)) {
    std::fprintf(stderr, "hmp: %s is not a hit map: %s\n", in.c_str(), error.c_str());
    return 1;
  }
  const std::vector<uint32_t> pixels = hit_map_file::Picture(grid);
  std::string png;
  if (!plat::WritePng(static_cast<uint32_t>(grid.width), static_cast<uint32_t>(grid.height), pixels.data(), &png) ||
      !WriteOut(out, png)) {
    std::fprintf(stderr, "hmp: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "help")) {
    PrintHelp(stdout);
    return 0;
  }
  if (args.size() == 3 && args[0] == "make") return Make(args[1], args[2]);
  if (args.size() == 3 && args[0] == "show") return Show(args[1], args[2]);
  PrintHelp(stderr);
  return 2;
}

const MorvaneToolCommand kCommand("hmp", kUsage, Run);

}  // namespace
