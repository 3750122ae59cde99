/*
 * Turns the file shim's raw log into stable census lines and sets up the runs whose logs feed it.
 * Normalise keeps the four operations it knows and passes each path through Mapped, which names
 * the path by its root and folds temporary, set-aside and process-numbered names into fixed
 * tokens, so repeated runs give identical lines. ToolRuns and PrepareToolFolder describe the
 * tool's commands and their inputs; PlayRuns, PrepareInstall, PrepareSaves and PlayArguments build
 * each player run. ReadFixture loads the stored lines, PlayRunFor finds which play run came to a
 * file, and Files groups the lines by file.
 */
#include "tests/files/census.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tests/support/build_dirs.h"
#include "tests/support/tool_path.h"
#include "tests/support/watched_run.h"
#include "tests/support/wave_fixture.h"

namespace census {
namespace {

// The writer's temporary: a dot, the target's name, a dot and 16 hexadecimal digits.
const std::regex kTemporary(R"(^\.(.+)\.[0-9a-f]{16}$)");
// The oldest backup set aside while the backups turn over, under a name of its own for each save.
const std::regex kSetAside(R"(^(system\.da[0-9])\.[0-9a-f]{16}$)");
// A file named after the process that makes it (the save folder's write probe).
const std::regex kProcessNumber(R"(^(\.morvane-write-probe-)[0-9]+$)");

bool Mapped(const std::string& path, const std::vector<Root>& roots, std::string* out) {
  // Font cache files are dropped before any root is tried.
  if (path.find("/fontconfig/") != std::string::npos || path.find("/.fontconfig/") != std::string::npos) return false;
  for (const Root& root : roots) {
    // The size test rejects the folder itself and the folder followed only by '/'; the character
    // check stops "/tmpx" from matching the root "/tmp".
    if (path.size() <= root.folder.size() + 1 || path.compare(0, root.folder.size(), root.folder) != 0 ||
        path[root.folder.size()] != '/') {
      continue;
    }
    std::string rest = path.substr(root.folder.size() + 1);
    while (rest.find("//") != std::string::npos) rest.replace(rest.find("//"), 2, "/");
    // When the rest has no '/', rfind gives npos and npos + 1 wraps to 0, so the whole rest is
    // kept. This is how a per-run temporary folder's own name drops out.
    if (root.base_name_only) rest = rest.substr(rest.rfind('/') + 1);
    const size_t slash = rest.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : rest.substr(0, slash + 1);
    const std::string name = rest.substr(folder.size());
    *out = root.name + " " + folder +
           std::regex_replace(
               std::regex_replace(std::regex_replace(name, kTemporary, ".$1.<temp>"), kSetAside, "$1.<temp>"),
               kProcessNumber, "$1<pid>");
    return true;
  }
  return false;
}

}  // namespace

// Each entry is split at whitespace into OP, A and B, so a path containing a space would be split.
// Entries whose source is outside every root are dropped, and a rename's destination outside the
// roots becomes "(elsewhere)". The set merges repeated accesses into one line.
std::set<std::string> Normalise(const std::vector<std::string>& log, const std::vector<Root>& roots,
                                const std::string& program) {
  std::set<std::string> lines;
  for (const std::string& entry : log) {
    std::istringstream in(entry);
    std::string op, a, b;
    in >> op >> a >> b;
    if (op != "r" && op != "w" && op != "rename" && op != "unlink") continue;
    std::string first, second;
    if (!Mapped(a, roots, &first)) continue;
    if (op == "rename") {
      if (!Mapped(b, roots, &second)) second = "(elsewhere)";
      lines.insert(program + ": rename " + first + " -> " + second);
    } else {
      lines.insert(program + ": " + op + " " + first);
    }
  }
  return lines;
}

// The order matters: each command reads what an earlier one wrote in the same folder. out.fpk is
// packed before it is listed, extracted and read; out.hmp is drawn before out.png and out.kg;
// saves/system.dat is written by play before save dump; asm is assembled before it is
// disassembled.
std::vector<ToolRun> ToolRuns(const std::string& game) {
  return {
      {"fpk pack", {"fpk", "pack", "out.fpk", "in"}},
      {"fpk list", {"fpk", "list", "out.fpk"}},
      {"fpk extract", {"fpk", "extract", "out.fpk", "ext"}},
      {"fpk cat", {"fpk", "cat", "out.fpk", "a.txt"}},
      {"hmp make", {"hmp", "make", "Message", "out.hmp"}},
      {"hmp show", {"hmp", "show", "out.hmp", "out.png"}},
      {"kg encode", {"kg", "encode", "out.png", "out.kg"}},
      {"kg decode", {"kg", "decode", "out.kg", "back.png"}},
      {"movie make", {"movie", "make", "--size", "32x32", "--frames", "2", "out.mpg"}},
      {"wave make", {"wave", "make", "--codec", "ima", "tone.wav", "ima.wav"}},
      {"install", {"install", game}},
      {"play", {"play", game, "--frames", "30", "--save-dir", "saves"}},
      {"save dump", {"save", "dump", "saves/system.dat"}},
      {"script assemble", {"script", "assemble", "-o", "asm", "src.txt"}},
      {"script disassemble", {"script", "disassemble", "asm"}},
  };
}

// Writes in/a.txt, which fpk pack archives and fpk cat names; src.txt, for script assemble; and
// tone.wav, the input of wave make: 2000 mono 16-bit samples of 1000 at 22050 Hz.
void PrepareToolFolder(const std::string& folder) {
  std::filesystem::create_directories(folder + "/in");
  std::ofstream(folder + "/in/a.txt") << "hello";
  std::ofstream(folder + "/src.txt") << R"(act A
text t: 映画
scene 0/0 next=end title="映画"
  movie 0
  end
)";
  const std::string wave =
      testing_support::PcmWave(1, 22050, 16, testing_support::Samples16(std::vector<int16_t>(2000, 1000)));
  std::ofstream(folder + "/tone.wav", std::ios::binary) << wave;
}

namespace {

// The tool's player's events: the middle of the screen clicked every 10 frames from `from` to `to`
// frames after the last wait, finishing and turning pages and picking no bar of a choice and no
// place of the map.
std::string Clicks(int from, int to) {
  std::string text;
  // Both ends are inclusive: Clicks(0, 20) gives clicks at +0, +10 and +20.
  for (int frame = from; frame <= to; frame += 10) text += "+" + std::to_string(frame) + " click 400 300\n";
  return text;
}

}  // namespace

std::vector<PlayRun> PlayRuns() {
  // The configuration from the title, its sound page (the lower tab), and each character's sample
  // voice: every voice archive of a character with a system voice.
  std::string voices = "wait stage 3 110\n+0 click 641 447\nwait stage 8 150\n+0 click 767 81\n";
  for (int k = 0; k < 11; ++k) {
    // The first six voice buttons form a column at x = 358 and the other five one at x = 764, with
    // rows 46 apart from y = 269. For example k = 7 clicks (764, 315) at +250.
    const int x = k < 6 ? 358 : 764, y = 269 + 46 * (k < 6 ? k : k - 6);
    voices += "+" + std::to_string(40 + 30 * k) + " click " + std::to_string(x) + " " + std::to_string(y) + "\n";
  }
  voices += "+400 end\n";
  // A new game read to the first choice (the first answer), the timed one (the river), the map
  // (home), its two pages and the ending movie.
  const std::string ending =
      "wait stage 3 110\n+0 click 566 327\nwait page within 900\n" + Clicks(0, 400) +
      "wait choice within 1500\n+10 click 400 165\n" + Clicks(40, 300) +
      "wait choice within 1500\n+10 click 400 165\n" + Clicks(40, 1500) +
      "wait stage 6 100 within 3000\n+10 click 153 453\nwait page within 900\n"
      "+1 click 400 300\nwait page within 900\n+1 click 400 300\nwait stage 24 within 900\n+30 end\n";
  return {
      // The greetings of the days that name one character, at the logo.
      {"greeting 04-08", {"--date", "2026-04-08", "--frames", "240"}, "", false, Saves::kNone},
      {"voices", {}, voices, false, Saves::kNone},
      // The title's sound, from the second sound archive.
      {"useima",
       {},
       "wait stage 3 110\n+0 click 591 367\nwait stage 17\n+20 rclick 400 300\nwait stage 3 110\n+10 end\n",
       true,
       Saves::kNone},
      // A start on the system data a play left: its last good copy written.
      {"second start", {"--frames", "240"}, "", false, Saves::kPlayed},
      // A start on a spoiled system data: recovered from the last good copy.
      {"recovery", {"--frames", "240"}, "", false, Saves::kDamaged, 1},
      {"ending", {}, ending, false, Saves::kNone},
  };
}

const PlayRun* PlayRunFor(const std::set<std::string>& census, const std::string& root, const std::string& path) {
  // Built once on first call; within the census's sorted lines, the first run in PlayRuns order
  // whose line names the file is returned.
  static const std::vector<PlayRun> runs = PlayRuns();
  const std::string file = " " + root + " " + path;
  for (const PlayRun& run : runs) {
    const std::string program = "play " + run.name + ": ";
    for (const std::string& line : census) {
      if (line.rfind(program, 0) != 0) continue;
      const std::string rest = line.substr(program.size());
      // Matches when the text after OP is exactly " ROOT PATH", or, for a rename, when the file is
      // the source (followed by " ->") or the destination (at the end).
      if (rest.compare(rest.find(' '), std::string::npos, file) == 0 ||
          (rest.rfind("rename ", 0) == 0 &&
           (rest.find(file + " ->") != std::string::npos ||
            (rest.size() >= file.size() && rest.compare(rest.size() - file.size(), file.size(), file) == 0)))) {
        return &run;
      }
    }
  }
  return nullptr;
}

void WriteSettings(const std::string& game, const std::string& path, bool useima) {
  std::ifstream in(game + "/Morvane.ini");
  std::ofstream out(path);
  for (std::string line; std::getline(in, line);)
    out << (useima && line == "useima=false" ? "useima=true" : line) << "\n";
}

void PrepareInstall(const std::string& game, const std::string& install, bool useima) {
  namespace fs = std::filesystem;
  // The iterator visits a directory before its contents, so each folder exists before the links
  // inside it are made. Build-system files are skipped.
  for (const auto& entry : fs::recursive_directory_iterator(game)) {
    const fs::path relative = fs::relative(entry.path(), game);
    if (relative.string().rfind("CMakeFiles", 0) == 0 || relative == "cmake_install.cmake") continue;
    if (entry.is_directory()) {
      fs::create_directories(fs::path(install) / relative);
    } else if (relative == "Morvane.ini") {
      WriteSettings(game, (fs::path(install) / relative).string(), useima);
    } else if (entry.is_regular_file()) {
      // Regular files are symlinked, so the game reads the sample's bytes through paths under
      // `install`; Morvane.ini is a real copy so each run can have its own.
      fs::create_symlink(entry.path(), fs::path(install) / relative);
    }
  }
}

bool PrepareSaves(const std::string& game, const std::string& folder, Saves saves,
                  const std::map<std::string, std::string>& env) {
  std::filesystem::create_directories(folder);
  if (saves == Saves::kNone) return true;
  // The input script goes next to the save folder, not inside it.
  const std::string script = folder + "/../first-play.txt";
  // The first play is the same for kPlayed and kDamaged.
  std::ofstream(script)
      << "wait stage 3 110\n+0 click 566 327\nwait page within 900\n+5 key F3\n+40 click 336 197\n+100 end\n";
  testing_support::WatchedRun run;
  run.argv = {testing_support::MorvaneToolPath(), "play", game, "--save-dir", folder, "--input", script};
  run.env = env;
  run.preload = false;
  if (testing_support::RunWatched(run).status != 0) return false;
  if (saves == Saves::kPlayed) return true;
  run.argv = {testing_support::MorvaneToolPath(), "play", game, "--save-dir", folder, "--frames", "60"};
  // kDamaged first needs a second start that leaves system.da_, then overwrites system.dat with
  // 512 copies of one byte.
  if (testing_support::RunWatched(run).status != 0 || !std::filesystem::exists(folder + "/system.da_")) return false;
  std::ofstream(folder + "/system.dat", std::ios::binary | std::ios::trunc) << std::string(512, '\x5a');
  return true;
}

std::vector<std::string> PlayArguments(const PlayRun& run, const std::string& install, const std::string& saves,
                                       const std::string& input) {
  std::vector<std::string> argv = {testing_support::MorvaneToolPath(), "play", install, "--save-dir", saves};
  // The run's options go after the save folder; an input script is written and passed only when
  // the run has one.
  argv.insert(argv.end(), run.options.begin(), run.options.end());
  if (!run.input.empty()) {
    std::ofstream(input) << run.input;
    argv.insert(argv.end(), {"--input", input});
  }
  return argv;
}

std::string FixturePath() {
  return std::string(testing_support::SourceDir()) + "/tests/files/census.txt";
}

std::set<std::string> ReadFixture() {
  std::set<std::string> lines;
  std::ifstream in(FixturePath());
  for (std::string line; std::getline(in, line);) {
    // Blank lines and '#' lines are skipped, so the header that the update writes is not compared.
    if (!line.empty() && line[0] != '#') lines.insert(line);
  }
  return lines;
}

std::vector<File> Files(const std::set<std::string>& census) {
  // Lines are keyed by (root, path), so the result is sorted by root, then path, and each file
  // appears once with the union of its operations and programs.
  std::map<std::pair<std::string, std::string>, File> files;
  for (const std::string& line : census) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string program = line.substr(0, colon);
    std::istringstream in(line.substr(colon + 2));
    std::string op, root, path, arrow, root2, path2;
    in >> op >> root >> path >> arrow >> root2 >> path2;
    auto note = [&](const std::string& r, const std::string& p, const std::string& o) {
      // Folded temporary and process names and "(elsewhere)" destinations are left out.
      if (p.find("<temp>") != std::string::npos || p.find("<pid>") != std::string::npos || r == "(elsewhere)") return;
      File& f = files[{r, p}];
      f.root = r;
      f.path = p;
      f.ops.insert(o);
      f.programs.insert(program);
    };
    note(root, path, op);
    // A rename records "rename" against both its source and its destination.
    if (op == "rename") note(root2, path2, op);
  }
  std::vector<File> out;
  for (auto& [key, file] : files) out.push_back(file);
  return out;
}

}  // namespace census
