// The census of the files the game and the tool touch, as the file shim recorded them from the
// running programs, and its fixture (tests/files/census.txt).
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace census {

// A folder of a run, and the name its files carry in the census.
struct Root {
  std::string folder;           // absolute, without a final '/'
  std::string name;             // "install", "save", "config", "working", "tool"
  bool base_name_only = false;  // a folder of per-run temporary folders: only the file's name counts
};

// The shim's log lines as census lines: "PROGRAM OP ROOT PATH" (rename: "... -> ROOT PATH"),
// paths relative to their root, the writer's temporaries folded to ".NAME.<temp>". Files outside
// the roots (the system's libraries, devices, the font library's caches) are left out.
std::set<std::string> Normalise(const std::vector<std::string>& log, const std::vector<Root>& roots,
                                const std::string& program);

// The fixture's path and its lines.
std::string FixturePath();
std::set<std::string> ReadFixture();

// A file the census names: its root, its path under the root, and the programs and operations seen.
struct File {
  std::string root;
  std::string path;
  std::set<std::string> ops;       // "r", "w", "rename", "unlink"
  std::set<std::string> programs;  // "game", "tool fpk pack", ...
};
// Each command of the tool as the census runs it, in the order the commands feed each other (the
// archive packed is listed, the map drawn is encoded...), in a folder of its own: the command's
// name ("fpk pack") and its arguments. `game` is the installed sample. PrepareToolFolder writes the
// inputs the first of them read.
struct ToolRun {
  std::string verb;
  std::vector<std::string> args;
};
std::vector<ToolRun> ToolRuns(const std::string& game);
void PrepareToolFolder(const std::string& folder);

// Every file of the fixture but the writer's temporaries, in order.
std::vector<File> Files(const std::set<std::string>& census);

}  // namespace census
