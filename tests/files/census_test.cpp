// The census: every file the game opens, writes, renames or removes while it is played through its
// screens, and every file each command of the tool touches, recorded from the running programs by
// the preloaded file shim and compared with tests/files/census.txt. A file a program starts to
// touch fails here until it is in the fixture (and so in the hostile table of hostile_files_test).
// What the recording must come to is also derived from the code and the data (every file name in
// the game's sources, every installed file): a name that no run comes to fails, so that the
// census looks everywhere a program can open a file, not only where the played routes go.
// MORVANE_CENSUS_UPDATE=1 writes the fixture anew from the recording.
#include "tests/files/census.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
// sources of the game and the layers under it (a string literal of a file name; a number a format
// puts in matches any digits, a literal starting with a dot the end of a name, or its start when it
// ends in a dash), and every file of the installed sample. Each maps to a pattern of the census's
// paths.
std::map<std::string, std::regex> ExpectedNames() {
  std::map<std::string, std::regex> names;
  const std::regex literal(
      R"re("((?:[A-Za-z0-9_%./-]|\\\\)*\.(?:fpk|FPK|dat|sav|ini|cur|def|lock|da_|da[0-9]|dirs|values)|/?\.morvane-[a-z-]+)")re");
  const std::string source = testing_support::SourceDir();
  for (const char* folder : {"engine", "screens", "game", "platform", "base"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source + "/" + folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::string text;
      testing_support::ReadFile(entry.path().string(), &text);
      for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[1].str();
        name = std::regex_replace(name, std::regex(R"(\\\\)"), "/");
        if (name[0] == '/') name.erase(0, 1);
        std::string pattern = std::regex_replace(name, std::regex(R"([.^$|()\[\]{}*+?\\])"), "\\$&");
        pattern = std::regex_replace(pattern, std::regex("%0?[0-9]*d"), "[0-9]+");
        if (name[0] == '.' && name.back() == '-') {
          pattern = "(^|/)" + pattern + ".*";
        } else {
          pattern = (name[0] == '.' ? ".*" : "(^|/)") + pattern;
        }
        names.emplace(name, std::regex(pattern + "$"));
      }
    }
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kGame)) {
    const std::string relative = std::filesystem::relative(entry.path(), kGame).string();
    if (!entry.is_regular_file() || relative.rfind("CMakeFiles", 0) == 0 || relative == "cmake_install.cmake") continue;
    names.emplace(
        "install " + relative,
        std::regex("^install " + std::regex_replace(relative, std::regex(R"([.^$|()\[\]{}*+?\\])"), "\\$&") + "$"));
  }
  return names;
}

// Names of the code that the sample's data leads no program to, and why.
const std::map<std::string, std::string> kNotReached = {
    {"bgm2.fpk", "the second music archive: no entry of the sample's music tables is in it"},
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

  // Every name the code and the data give is come to by some run.
  for (const auto& [name, pattern] : testing_support::kSanitized ? decltype(ExpectedNames())() : ExpectedNames()) {
    if (kNotReached.count(name) != 0) {
      EXPECT_FALSE(std::filesystem::exists(kGame + "/" + name))
          << name << " is installed now: " << kNotReached.at(name);
      continue;
    }
    const bool install_file = name.rfind("install ", 0) == 0;
    bool reached = false;
    for (const std::string& line : recorded) {
      std::istringstream in(line.substr(line.find(": ") + 2));
      std::string op, root, path, arrow, root2, path2;
      in >> op >> root >> path >> arrow >> root2 >> path2;
      reached = reached || std::regex_search(install_file ? root + " " + path : path, pattern) ||
                (op == "rename" && std::regex_search(install_file ? root2 + " " + path2 : path2, pattern));
    }
    EXPECT_TRUE(reached) << name << ": a file name of the code or the data that no run of the census comes to";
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
