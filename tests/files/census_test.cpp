// The census: every file the game opens, writes, renames or removes while it is played through its
// screens, and every file each command of the tool touches, recorded from the running programs by
// the preloaded file shim and compared with tests/files/census.txt. A file a program starts to
// touch fails here until it is in the fixture (and so in the hostile table of hostile_files_test).
// What the recording must come to is also derived from the code and the data (every file name in
// the sources of the game and the tool, whatever its extension, every installed file): a name that
// no run comes to and no installed archive holds fails unless it is explained (kNotReached), so
// that the census looks everywhere a program can open a file, not only where the played routes go.
// MORVANE_CENSUS_UPDATE=1 writes the fixture anew from the recording.
#include "tests/files/census.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/fpk.h"
#include "tests/support/build_dirs.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"
#include "tests/support/watched_run.h"
#include "tests/support/wave_fixture.h"

namespace {

using testing_support::TempDir;

const std::string kBuild = testing_support::BinaryDir();
const std::string kGame = kBuild + "/sample";

// The sample tests that play the game through its screens in-process, as a player does: the
// route to an ending and the galleries, the ending movie, save and load, the configuration,
// every screen of the title and of the game (quick save and load among them), music mode and the
// boss board.
constexpr char kPlayedRoutes[] =
    "SampleRoute.FromTheLogoToTheEndingThenTheGalleriesShowWhatWasSeen:"
    "SampleRoute.TheRiverAndHomeThenTheRecollectionReplaysTheRiver:"
    "SampleSaveLoad.ASaveMadeDuringPlayIsLoadedFromTheTitle:SampleConfig.*:"
    "SampleScreens.EveryScreenOfTheTitleEnteredAndLeft:SampleScreens.EveryScreenOfTheGameEnteredAndLeft:"
    "SampleScreens.MusicModesContinuousPlayAndExtraButtonsLightAndAnswerClicks:"
    "SampleScreens.TheBossBoardIsWonWithItsFanfareAndNoBox";

// The commands `morvane-tool --help` lists ("fpk pack", "install", ...), read from its text.
std::vector<std::string> ToolVerbs(const std::string& help) {
  std::vector<std::string> verbs;
  std::istringstream in(help);
  bool listing = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "commands:") {
      listing = true;
      continue;
    }
    if (!listing || line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
    if (std::isupper(static_cast<unsigned char>(line[2]))) break;  // the prose after the list
    // "hmp make ... | hmp show ..." names two.
    for (size_t at = 0; at != std::string::npos;) {
      const size_t bar = line.find(" | ", at);
      const std::string alternative = line.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
      std::istringstream words(alternative);
      std::string verb;
      for (std::string word; words >> word;) {
        if (word[0] == '[' || word[0] == '-' || std::any_of(word.begin(), word.end(), ::isupper)) break;
        verb += (verb.empty() ? "" : " ") + word;
      }
      if (alternative.find("--help") != std::string::npos) verb.clear();
      if (!verb.empty() && std::find(verbs.begin(), verbs.end(), verb) == verbs.end()) verbs.push_back(verb);
      at = bar == std::string::npos ? bar : bar + 3;
    }
  }
  return verbs;
}

// Every file name the programs can open, as the code and the data give them: the names in the
// sources of the game, the layers under it and the tool (a string literal of a file name, whatever
// its extension; a number a format puts in matches any digits, a literal starting with a dot the
// end of a name, or its start when it ends in a dash), and every file of the installed sample.
// Each maps to a pattern of the census's paths, without regard to case as the engine finds files.
std::map<std::string, std::regex> ExpectedNames() {
  std::map<std::string, std::regex> names;
  const std::regex literal(R"re("((?:[A-Za-z0-9_%./-]|\\\\)*\.[A-Za-z][A-Za-z0-9_]{0,5}|/?\.morvane-[a-z-]+)")re");
  const std::string source = testing_support::SourceDir();
  const auto escaped = [](const std::string& name) {
    return std::regex_replace(name, std::regex(R"([.^$|()\[\]{}*+?\\])"), "\\$&");
  };
  for (const char* folder : {"engine", "screens", "game", "platform", "base", "media", "tools"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source + "/" + folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::string content;
      testing_support::ReadFile(entry.path().string(), &content);
      std::istringstream text(content);
      for (std::string line; std::getline(text, line);) {
        // Headers included and names in comments are opened by no program.
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos &&
            (line.compare(first, 8, "#include") == 0 || line.compare(first, 2, "//") == 0)) {
          continue;
        }
        for (auto it = std::sregex_iterator(line.begin(), line.end(), literal); it != std::sregex_iterator(); ++it) {
          std::string name = (*it)[1].str();
          name = std::regex_replace(name, std::regex(R"(\\\\)"), "/");
          if (name[0] == '/') name.erase(0, 1);
          std::string pattern = std::regex_replace(escaped(name), std::regex("%0?[0-9]*[dc]"), "[0-9A-Za-z]+");
          if (name[0] == '.' && name.back() == '-') {
            pattern = "(^|/)" + pattern + ".*";
          } else {
            pattern = (name[0] == '.' ? ".*" : "(^|/)") + pattern;
          }
          names.emplace(name, std::regex(pattern + "$", std::regex::icase));
        }
      }
    }
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kGame)) {
    const std::string relative = std::filesystem::relative(entry.path(), kGame).string();
    if (!entry.is_regular_file() || relative.rfind("CMakeFiles", 0) == 0 || relative == "cmake_install.cmake") continue;
    names.emplace("install " + relative, std::regex("^install " + escaped(relative) + "$"));
  }
  return names;
}

// The members of the installed sample's archives, by their names as host names ('\\' as '/').
std::vector<std::string> ArchiveMembers() {
  std::vector<std::string> members;
  for (const auto& entry : std::filesystem::directory_iterator(kGame)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".fpk" && ext != ".FPK")) continue;
    CFPK archive;
    if (!archive.Create(entry.path().c_str())) {
      ADD_FAILURE() << entry.path() << " cannot be read";
      continue;
    }
    for (int32_t i = 0; i < archive.GetMemberCount(); ++i) {
      const char* name = archive.GetDirectory()[i].name;
      std::string member(name, strnlen(name, sizeof archive.GetDirectory()[i].name));
      std::replace(member.begin(), member.end(), '\\', '/');
      members.push_back(member);
    }
  }
  return members;
}

// Names of the code that the sample's data leads no program to, or that name no file, and why.
const std::map<std::string, std::string> kNotReached = {
    {"bgm2.fpk", "the second music archive: no entry of the sample's music tables is in it"},
    {"system.da", "the stem of the backups' names, which end in a digit or '_' (system.da0-9, system.da_)"},
    {"plat.Dialog", "a window class name, no file"},
    {".config", "the user's configuration folder under the home folder, no file: its files are named on their own"},
    {".cache",
     "the user's cache folder under the home folder, no file: the instance lock goes to a folder in it only "
     "when the temporary folder's name is another user's (tests/app/startup_test.cpp)"},
    {"fx.kg", "the picture of an effect no script starts (engine/render/effects.cpp), so the sample has none"},
    {"bullet.kg", "the picture of an effect no script starts (engine/render/effects.cpp), so the sample has none"},
    {"holechip.kg", "the picture of an effect no script starts (engine/render/effects.cpp), so the sample has none"},
    {"tobidump.txt",
     "the crash report, written only after a fatal fault: tests/app/crash_report_test.cpp forces "
     "faults and reads it"},
    {".asf", "a movie file form the player takes; the sample's movies are of another"},
    {".avi", "a movie file form the player takes; the sample's movies are of another"},
    {".mov", "a movie file form the player takes; the sample's movies are of another"},
    {".mpa", "a movie file form the player takes; the sample's movies are of another"},
    {".mpeg", "a movie file form the player takes; the sample's movies are of another"},
    {".mpv", "a movie file form the player takes; the sample's movies are of another"},
    {".wma", "a movie file form the player takes; the sample's movies are of another"},
    {".wmv", "a movie file form the player takes; the sample's movies are of another"},
};

std::string Show(const std::set<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

TEST(FileCensus, EveryFileTheGameAndTheToolTouchIsInTheFixture) {
  TempDir dir;
  const std::string tmp = dir.File("tmp"), home = dir.File("home"), work = dir.File("work"), tool = dir.File("tool");
  for (const std::string& d : {tmp, home, work, tool}) std::filesystem::create_directories(d);
  const std::map<std::string, std::string> env = {{"HOME", home},
                                                  {"XDG_CONFIG_HOME", home + "/.config"},
                                                  {"XDG_DATA_HOME", home + "/.local/share"},
                                                  {"XDG_CACHE_HOME", home + "/.cache"},
                                                  {"TMPDIR", tmp},
                                                  {"MORVANE_HEADLESS", "1"}};
  std::set<std::string> recorded;

  // The game played in-process by the sample tests' driver.
  {
    const std::string log = dir.File("game.log");
    testing_support::WatchedRun run;
    run.argv = {kBuild + "/tests/test_sample", std::string("--gtest_filter=") + kPlayedRoutes};
    run.env = env;
    run.env["MORVANE_FILE_LOG"] = log;
    run.env["MORVANE_TEST_LABELS"] =
        "threads,process";  // the child's own check: its tests start threads and run the tool
    run.folder = work;
    run.output_file = dir.File("game.out");
    run.wall_limit_s = 250;
    const testing_support::WatchedResult r = testing_support::RunWatched(run);
    ASSERT_EQ(r.status, 0) << testing_support::ReadLines(run.output_file).size() << " lines in " << run.output_file;
    const std::set<std::string> lines = census::Normalise(
        testing_support::ReadLines(log),
        {{kGame, "install"}, {tmp, "temp", true}, {home + "/.config", "config"}, {home, "home"}, {work, "working"}},
        "game");
    recorded.insert(lines.begin(), lines.end());
  }

  // The game started as a player starts it, from another folder, for what it reads before the
  // install folder is known (the registry, the user's folders, the cursors): stopped once it has
  // read its settings file.
  {
    const std::string log = dir.File("start.log");
    testing_support::WatchedRun install;
    install.argv = {testing_support::MorvaneToolPath(), "install", kGame};
    install.env = env;
    ASSERT_EQ(testing_support::RunWatched(install).status, 0);
    testing_support::WatchedRun run;
    run.argv = {kBuild + "/morvane"};
    run.env = env;
    run.env["MORVANE_FILE_LOG"] = log;
    run.folder = work;
    run.signal = SIGKILL;
    run.terminate_when = [&] {
      for (const std::string& line : testing_support::ReadLines(log)) {
        if (line.find("/Morvane.ini") != std::string::npos) return true;
      }
      return false;
    };
    run.wall_limit_s = 60;
    const testing_support::WatchedResult r = testing_support::RunWatched(run);
    ASSERT_TRUE(r.terminated && !r.hung) << "the game never read its settings file";
    // The save folder it finds for itself (under the user's data folder), where it tries a write.
    const std::set<std::string> lines = census::Normalise(
        testing_support::ReadLines(log),
        {{home + "/.config", "config"}, {work, "working"}, {home + "/.local/share", "temp", true}}, "game");
    recorded.insert(lines.begin(), lines.end());
  }

  // The tool's player on what the played routes do not come to: the voices of the title and the
  // configuration, the second sound archive, the system data's last good copy, the ending movie.
  // Under a sanitizer they are left out, with the check of the names below: the ordinary build
  // records them, and the sanitized player meets bad bytes in the hostile table's rows.
  int play_runs = 0;
  for (const census::PlayRun& play :
       testing_support::kSanitized ? std::vector<census::PlayRun>() : census::PlayRuns()) {
    SCOPED_TRACE("play " + play.name);
    // The shim's log parts its lines at spaces: no space in the run's paths.
    const std::string run_dir = dir.File("play-" + std::to_string(++play_runs));
    const std::string install = run_dir + "/game", saves = run_dir + "/saves";
    std::filesystem::create_directories(install);
    census::PrepareInstall(kGame, install, play.useima);
    ASSERT_TRUE(census::PrepareSaves(install, saves, play.saves, env));
    const std::string log = run_dir + "/files.log";
    testing_support::WatchedRun run;
    run.argv = census::PlayArguments(play, install, saves, run_dir + "/input.txt");
    run.env = env;
    run.env["MORVANE_FILE_LOG"] = log;
    run.folder = work;
    run.output_file = run_dir + "/output.txt";
    const testing_support::WatchedResult r = testing_support::RunWatched(run);
    std::string output;
    testing_support::ReadFile(run.output_file, &output);
    EXPECT_EQ(r.status, play.status) << output;
    const std::set<std::string> lines = census::Normalise(testing_support::ReadLines(log),
                                                          {{install, "install"},
                                                           {saves, "temp", true},
                                                           {tmp, "temp", true},
                                                           {home + "/.config", "config"},
                                                           {home, "home"},
                                                           {work, "working"}},
                                                          "play " + play.name);
    recorded.insert(lines.begin(), lines.end());
  }

  // Each command of the tool, on small inputs of its own or on the sample game.
  {
    census::PrepareToolFolder(tool);
    const std::vector<census::ToolRun> runs = census::ToolRuns(kGame);
    int status = -1;
    const std::vector<std::string> verbs = ToolVerbs(testing_support::RunTool("--help", &status));
    ASSERT_FALSE(verbs.empty());
    for (const std::string& verb : verbs) {
      EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [&](const census::ToolRun& run) { return run.verb == verb; }))
          << "`morvane-tool " << verb << "` has no run in the census";
    }
    for (const census::ToolRun& tool_run : runs) {
      const std::string& verb = tool_run.verb;
      const std::string log = dir.File("tool.log");
      std::filesystem::remove(log);
      testing_support::WatchedRun run;
      run.argv = {testing_support::MorvaneToolPath()};
      for (const std::string& a : tool_run.args) run.argv.push_back(a);
      run.env = env;
      run.env["MORVANE_FILE_LOG"] = log;
      run.folder = tool;
      run.output_file = dir.File("tool.out");
      const testing_support::WatchedResult r = testing_support::RunWatched(run);
      EXPECT_EQ(r.status, 0) << verb;
      const std::set<std::string> lines = census::Normalise(
          testing_support::ReadLines(log),
          {{kGame, "install"}, {tool, "tool"}, {tmp, "temp", true}, {home + "/.config", "config"}, {home, "home"}},
          std::string("tool ") + verb);
      recorded.insert(lines.begin(), lines.end());
    }
  }

  // Every name the code and the data give is come to by some run, or is a member of an installed
  // archive (read from it, never from a file of its own name).
  const std::vector<std::string> members = testing_support::kSanitized ? std::vector<std::string>() : ArchiveMembers();
  for (const auto& [name, pattern] : testing_support::kSanitized ? decltype(ExpectedNames())() : ExpectedNames()) {
    const bool install_file = name.rfind("install ", 0) == 0;
    bool reached = false;
    for (const std::string& line : recorded) {
      std::istringstream in(line.substr(line.find(": ") + 2));
      std::string op, root, path, arrow, root2, path2;
      in >> op >> root >> path >> arrow >> root2 >> path2;
      reached = reached || std::regex_search(install_file ? root + " " + path : path, pattern) ||
                (op == "rename" && std::regex_search(install_file ? root2 + " " + path2 : path2, pattern));
    }
    for (size_t i = 0; !reached && !install_file && i < members.size(); ++i) {
      reached = std::regex_search(members[i], pattern);
    }
    if (kNotReached.count(name) != 0) {
      // An explanation that no longer holds goes.
      EXPECT_FALSE(reached || std::filesystem::exists(kGame + "/" + name))
          << name << " is come to or installed now: " << kNotReached.at(name);
      continue;
    }
    EXPECT_TRUE(reached) << name
                         << ": a file name of the code or the data that no run of the census comes to and no "
                            "installed archive holds";
  }

  if (std::getenv("MORVANE_CENSUS_UPDATE") != nullptr) {
    std::ofstream out(census::FixturePath());
    out << "# The files the game and the tool touch, as tests/files/census_test.cpp records them:\n"
           "# PROGRAM: OP ROOT PATH. Written by MORVANE_CENSUS_UPDATE=1 build/tests/test_files.\n";
    for (const std::string& line : recorded) out << line << "\n";
    return;
  }
  std::set<std::string> fixture = census::ReadFixture();
  if (testing_support::kSanitized)
    std::erase_if(fixture, [](const std::string& line) { return line.rfind("play ", 0) == 0; });
  std::set<std::string> added, gone;
  std::set_difference(recorded.begin(), recorded.end(), fixture.begin(), fixture.end(),
                      std::inserter(added, added.end()));
  std::set_difference(fixture.begin(), fixture.end(), recorded.begin(), recorded.end(),
                      std::inserter(gone, gone.end()));
  EXPECT_TRUE(added.empty()) << "touched now and not in " << census::FixturePath() << ":\n" << Show(added);
  EXPECT_TRUE(gone.empty()) << "in " << census::FixturePath() << " and no longer touched:\n" << Show(gone);
}

}  // namespace
