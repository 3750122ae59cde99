// The census of the files the game and the tool touch, as the file shim recorded them from the
// running programs, and its fixture (tests/files/census.txt).
#pragma once

#include <map>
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

// A run of the game by the tool's player for what the played routes do not come to, recorded by the
// census as the program "play NAME" and taken by the hostile rows of the files it comes to: its
// options after the install folder, its input script, the settings file it starts with and the
// save folder it starts from.
enum class Saves {
  kNone,     // none: a first start
  kPlayed,   // a first play's: from the title a new game, a quick save on its first page
  kDamaged,  // the played one started once more (the last good copy written), system.dat spoiled
};
struct PlayRun {
  std::string name;
  std::vector<std::string> options;
  std::string input;    // empty: none
  bool useima = false;  // Morvane.ini asks for the sound effects of the second archive
  Saves saves = Saves::kNone;
  int status = 0;  // the player's exit status: 1 when the run shows a box
};
std::vector<PlayRun> PlayRuns();
// The first play run whose census lines come to ROOT PATH, or none.
const PlayRun* PlayRunFor(const std::set<std::string>& census, const std::string& root, const std::string& path);
// Writes the installed `game`'s Morvane.ini to `path`, with useima as asked.
void WriteSettings(const std::string& game, const std::string& path, bool useima);
// Makes `install` a folder of links to the files of the installed `game` but Morvane.ini, which is
// copied, with useima as the run asks.
void PrepareInstall(const std::string& game, const std::string& install, bool useima);
// Leaves `folder` as `saves` asks, by the tool's player on `game` (true when it could).
bool PrepareSaves(const std::string& game, const std::string& folder, Saves saves,
                  const std::map<std::string, std::string>& env);
// The tool's player's arguments for `run` on `install` with `saves`, its input script at `input`
// (written here).
std::vector<std::string> PlayArguments(const PlayRun& run, const std::string& install, const std::string& saves,
                                       const std::string& input);

// Every file of the fixture but the writer's temporaries, in order.
std::vector<File> Files(const std::set<std::string>& census);

}  // namespace census
