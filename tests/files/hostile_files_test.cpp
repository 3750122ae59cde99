// Every file of the census that comes from outside the program, put in the way of the program that
// reads it in each hostile form: a FIFO with no writer, a link to a character device, a sparse file
// of several GB, a folder, an empty file, garbage, reads failing with EIO part-way, and a file the
// program may not open. Each row runs the headless player (or the tool that reads the file) with
// the file shim watching the file, and asks: it ended or went on within a bound of processor time
// and memory, read at most a bounded amount of the file, named the file when it passed it over,
// left every file it does not write as it was, and SIGTERM sent once it was at the file ended it
// waiting for nothing (in the ordinary build): by the game's own account, at most the frame that
// tears it down and no write but its exit write; a command of the tool that does not watch the
// signal ends by it. A row whose programs never come to its file (by the shim's record) ends in a
// skip that names the file, never a pass. A backup of the system data is read only in a recovery:
// its row starts the player on a folder where system.dat and every file the loader tries before
// it cannot serve, asks that the loader read it, and checks what the player gets (the next
// backup's state, or the defaults, with the box of the damaged system.dat).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/files/census.h"
#include "tests/support/build_dirs.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"
#include "tests/support/watched_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const std::string kGame = std::string(testing_support::BinaryDir()) + "/sample";

using testing_support::kSanitized;

// Bounds of a row: a normal start of the player to its 240th frame takes well under a second of
// processor time and some 100 MB.
constexpr double kCpuLimitS = kSanitized ? 40 : 10;
constexpr long kRssLimitKb = kSanitized ? 3L << 20 : 1L << 20;
// A hang guard only: how soon the end comes is bench/termination.sh's figure.
constexpr double kTermLimitS = testing_support::kTerminationLimitS;
constexpr uint64_t kReadSlack = 1 << 20;

// A save folder as a first play leaves it: from the title a new game, on its first page a quick
// save, confirmed.
constexpr char kQuickSave[] =
    "wait stage 3 110\n+0 click 566 327\nwait page within 900\n+5 key F3\n+40 click 336 197\n+100 end\n";

// Where the player goes next, for the files neither the start nor a run of the census's player
// comes to: the title's load screen (the save file), back, a new game read page by page through
// its first choice and the timed one to the map (the voices of its pages, the pictures, the
// cut-ins, the system data saved and its backups turned over as pages are seen).
std::string Tour() {
  std::string tour =
      "wait stage 3 110\n+0 click 591 367\nwait stage 17\n+20 rclick 400 300\nwait stage 3 110\n+0 click 566 327\n"
      "wait page within 900\n";
  // The middle of the screen turns pages and picks no bar of a choice.
  for (int frame = 0; frame <= 1000; frame += 20) tour += "+" + std::to_string(frame) + " click 400 300\n";
  tour += "wait choice within 1500\n+10 click 400 223\n";
  for (int frame = 40; frame <= 4000; frame += 20) tour += "+" + std::to_string(frame) + " click 400 300\n";
  return tour + "+4030 end\n";
}

enum class Variant { kFifo, kZero, kUrandom, kSparse, kFolder, kEmpty, kGarbage, kEio, kNoAccess, kNoPermission };

struct VariantInfo {
  Variant variant;
  const char* name;
  bool must_name;  // the file must be named in what the program prints or shows
};

constexpr VariantInfo kVariants[] = {
    {Variant::kFifo, "fifo", true},           {Variant::kZero, "dev_zero", true},
    {Variant::kUrandom, "dev_urandom", true}, {Variant::kSparse, "sparse_4gb", true},
    {Variant::kFolder, "folder", true},       {Variant::kEmpty, "empty", false},
    {Variant::kGarbage, "garbage", false},    {Variant::kEio, "eio_part_way", true},
    {Variant::kNoAccess, "eacces", true},     {Variant::kNoPermission, "no_permission", true},
};

struct Row {
  census::File file;
  VariantInfo variant;
};

// The rows: every file of the census the game or the tool reads from outside (not the writer's
// temporaries, not the tool's own outputs and the lock of the running game), in every variant.
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.file.root << " " << row.file.path << " as " << row.variant.name;
}

// The first command of the tool's census runs that reads `file` from its own folder, or none; the
// player's readings are the game's rows.
const census::ToolRun* ReadingRun(const census::File& file) {
  static const std::vector<census::ToolRun> runs = census::ToolRuns(kGame);
  const std::set<std::string> fixture = census::ReadFixture();
  for (const census::ToolRun& run : runs) {
    if (run.verb != "play" && fixture.count("tool " + run.verb + ": r " + file.root + " " + file.path) != 0)
      return &run;
  }
  return nullptr;
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (const census::File& f : census::Files(census::ReadFixture())) {
    // The running game's own lock, and the save folder's locks: its processes' hold and its writers' turn.
    if (f.path == "tobiruna.lock" || f.path == ".morvane.hold" || f.path == ".morvane.lock") continue;
    // A play run's lock, made in the folder the run has just made for itself alone: nothing from
    // outside can stand there.
    if (f.path == ".morvane-play.lock" || f.path == ".morvane-play.lock.new") continue;
    if (f.root == "home") continue;
    // The tool's own outputs are not inputs from outside unless a later command reads them.
    if (f.root == "tool" && ReadingRun(f) == nullptr) continue;
    for (const VariantInfo& v : kVariants) rows.push_back({f, v});
  }
  return rows;
}

std::string RowName(const testing::TestParamInfo<Row>& info) {
  std::string name = info.param.file.root + "_" + info.param.file.path + "_" + info.param.variant.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// Every regular file under `folder` (links followed) with its bytes, but `except`; with `by_stat`,
// its size and modification time instead (for the install folder's links to the sample's large
// archives).
std::map<std::string, std::string> Contents(const std::string& folder, const std::string& except, bool by_stat) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string path = it->path().string();
    if (path == except || path.rfind(except + "/", 0) == 0) continue;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A large file (a sparse one the program moved, say, as it rotates backups) by its size alone.
    if (by_stat || st.st_size > (64 << 20)) {
      out[path] = std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                  std::to_string(st.st_mtim.tv_nsec);
    } else {
      testing_support::ReadFile(path, &out[path]);
    }
  }
  return out;
}

// Whether the census has a program rename the writer's temporary of `file` over it.
bool Replaces(const census::File& file) {
  const std::string tail = " -> " + file.root + " " + file.path;
  for (const std::string& line : census::ReadFixture()) {
    if (line.find(": rename ") != std::string::npos && line.size() > tail.size() &&
        line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
      return true;
    }
  }
  return false;
}

// Whether the shim's log has a write of the writer's temporary of `path` (".NAME.<random>" beside it).
bool WroteTemporaryOf(const std::vector<std::string>& log, const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string prefix = "w " + path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".";
  for (const std::string& line : log) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// Where a file of the system data's backups stands in the loader's order: -1 for the last good
// copy ("system.da_"), 0..9 for "system.da0".."system.da9", -2 for any other file.
int BackupOrder(const census::File& file) {
  if (file.root != "temp" || file.path.size() != 10 || file.path.rfind("system.da", 0) != 0) return -2;
  const char last = file.path.back();
  return last == '_' ? -1 : last >= '0' && last <= '9' ? last - '0' : -2;
}

// A setting of a system data file, as `morvane-tool save dump` prints it ("  NAME VALUE"); empty
// when the dump has no such line.
std::string DumpedSetting(const std::string& bytes, const std::string& folder, const std::string& name) {
  const std::string file = folder + "/dumped.dat", output = folder + "/dump.txt";
  std::ofstream(file, std::ios::binary) << bytes;
  testing_support::WatchedRun dump;
  dump.argv = {testing_support::MorvaneToolPath(), "save", "dump", file};
  dump.output_file = output;
  dump.preload = false;
  testing_support::RunWatched(dump);
  for (const std::string& line : testing_support::ReadLines(output)) {
    if (line.rfind("  " + name + " ", 0) == 0) return line.substr(name.size() + 3);
  }
  return "";
}

std::string Describe(int status) {
  if (status < 0) return "did not end";
  if (status >= 128) return "ended by signal " + std::to_string(status - 128);
  return "exit status " + std::to_string(status);
}

class HostileFiles : public testing::TestWithParam<Row> {};

TEST_P(HostileFiles, TheProgramEndsOrGoesOnBoundedAndNamesTheFile) {
  const census::File& file = GetParam().file;
  const VariantInfo& variant = GetParam().variant;
  if (variant.variant == Variant::kNoPermission && ::geteuid() == 0) {
    GTEST_SKIP() << "no_permission: running as root, which opens any file whatever its mode; the eacces row "
                    "makes the open fail as it would";
  }
  TempDir dir;
  const std::string install = dir.File("game"), save = dir.File("save"), work = dir.File("work"),
                    home = dir.File("home"), tmp = dir.File("tmp");
  const std::string tool_folder = dir.File("tool");
  for (const std::string& d : {install, save, work, home + "/.config", tmp, tool_folder}) fs::create_directories(d);
  // The install folder: links to the sample's files, so the one put in the way is the only change.
  for (const auto& entry : fs::recursive_directory_iterator(kGame)) {
    const fs::path relative = fs::relative(entry.path(), kGame);
    if (entry.is_directory()) {
      if (relative.string() != "CMakeFiles") fs::create_directories(fs::path(install) / relative);
    } else if (entry.is_regular_file() && relative.string().rfind("CMakeFiles", 0) != 0) {
      fs::create_symlink(entry.path(), fs::path(install) / relative);
    }
  }
  const std::map<std::string, std::string> env = {{"HOME", home},
                                                  {"XDG_CONFIG_HOME", home + "/.config"},
                                                  {"XDG_DATA_HOME", home + "/.local/share"},
                                                  {"TMPDIR", tmp},
                                                  {"MORVANE_HEADLESS", "1"}};

  // Where the file is, what its real content is, and the program that reads it.
  std::string path, real;
  // A backup of the system data: its place in the loader's order, the last good state the
  // recovery should load, the folder it starts from and how the files before and after this one
  // are set out for it.
  constexpr int kBackups = 10;
  const int backup = BackupOrder(file);
  std::string good;
  const std::string recovery_folder = dir.File("recovery");
  std::function<void()> arrange_recovery;
  std::error_code ec;
  std::vector<std::string> argv;
  const std::string tool = testing_support::MorvaneToolPath();
  const std::string tour = dir.File("tour.txt");
  dir.Write("tour.txt", Tour());
  if (file.root == "install") {
    path = install + "/" + file.path;
    testing_support::ReadFile(kGame + "/" + file.path, &real);
    argv = {tool, "play", install, "--save-dir", save, "--frames", "240"};
  } else if (backup >= -1) {
    // A backup is read only in a recovery, when system.dat and every file the loader tries before
    // this one cannot serve. A first play's folder (its system.dat the good state) set out in the
    // row's order: system.dat and the files before this one spoiled, the next backup the good
    // state (what the player should get), none after it.
    if (!census::PrepareSaves(kGame, save, census::Saves::kPlayed, env)) {
      GTEST_SKIP() << file.path << " as " << variant.name
                   << ": the player could not leave a first play's save folder to recover from";
    }
    ASSERT_TRUE(testing_support::ReadFile(save + "/system.dat", &good) && !good.empty());
    const std::string spoiled(512, '\x5a');
    fs::copy(save, recovery_folder, fs::copy_options::recursive);
    arrange_recovery = [&, spoiled] {
      fs::remove_all(save, ec);
      fs::copy(recovery_folder, save, fs::copy_options::recursive, ec);
      std::ofstream(save + "/system.dat", std::ios::binary | std::ios::trunc) << spoiled;
      for (int order = -1; order < kBackups; ++order) {
        const std::string name =
            save + "/" + (order < 0 ? std::string("system.da_") : "system.da" + std::to_string(order));
        fs::remove_all(name, ec);
        if (order < backup) std::ofstream(name, std::ios::binary) << spoiled;
        if (order == backup + 1) std::ofstream(name, std::ios::binary) << good;
      }
    };
    path = save + "/" + file.path;
    real = good;  // failing part-way or forbidden: a good copy the loader cannot read whole
    argv = {tool, "play", kGame, "--save-dir", save, "--frames", "240"};
  } else if (file.root == "temp") {
    // A save folder as a first play leaves it: a quick save on the first page.
    dir.Write("seed.txt", kQuickSave);
    testing_support::WatchedRun seed;
    seed.argv = {tool, "play", kGame, "--save-dir", save, "--input", dir.File("seed.txt")};
    seed.env = env;
    seed.preload = false;
    ASSERT_EQ(testing_support::RunWatched(seed).status, 0);
    path = save + "/" + file.path;
    if (!testing_support::ReadFile(path, &real)) testing_support::ReadFile(save + "/system.dat", &real);
    argv = {tool, "play", kGame, "--save-dir", save, "--frames", "240"};
  } else if (file.root == "working") {
    path = work + "/" + file.path;
    real = "";  // no cursor file is part of the sample: any content is outside data
    argv = {tool, "play", kGame, "--save-dir", save, "--frames", "240"};
  } else if (file.root == "config") {
    // The registry's values file: the tool's install reads it and writes it anew. The user's
    // folders: only the game started as a player starts it (from the registry, no install folder
    // named) reads them, before it finds its save folder.
    testing_support::WatchedRun seed;
    seed.argv = {tool, "install", kGame};
    seed.env = env;
    seed.preload = false;
    ASSERT_EQ(testing_support::RunWatched(seed).status, 0);
    path = home + "/.config/" + file.path;
    testing_support::ReadFile(path, &real);
    argv = {tool, "install", kGame};
    if (file.path == "user-dirs.dirs") argv = {std::string(testing_support::BinaryDir()) + "/morvane"};
  } else if (file.root == "tool") {
    // The tool's folder as the census's commands before the one that reads the file leave it.
    census::PrepareToolFolder(tool_folder);
    const census::ToolRun* reading = ReadingRun(file);
    ASSERT_NE(reading, nullptr);
    for (const census::ToolRun& step : census::ToolRuns(kGame)) {
      if (step.verb == reading->verb) break;
      testing_support::WatchedRun seed;
      seed.argv = {tool};
      seed.argv.insert(seed.argv.end(), step.args.begin(), step.args.end());
      seed.env = env;
      seed.folder = tool_folder;
      seed.preload = false;
      ASSERT_EQ(testing_support::RunWatched(seed).status, 0) << step.verb;
    }
    path = tool_folder + "/" + file.path;
    testing_support::ReadFile(path, &real);
    argv = {tool};
    argv.insert(argv.end(), reading->args.begin(), reading->args.end());
  } else {
    FAIL() << "no way to set up a file of root " << file.root;
  }
  if (real.empty() && (variant.variant == Variant::kEio || variant.variant == Variant::kNoAccess)) {
    real = std::string(8192, 'x');  // something to fail part-way through
  }

  // The file in the way, put there again for each run that must meet it (a run may move it aside).
  std::map<std::string, std::string> run_env = env;
  // Only the file made unreadable gets its permissions back: a link to a device is not followed.
  auto give_permissions_back = [&] {
    if (variant.variant == Variant::kNoPermission) fs::permissions(path, fs::perms::owner_all, ec);
  };
  auto put_in_the_way = [&] {
    give_permissions_back();
    if (arrange_recovery) arrange_recovery();
    fs::remove_all(path, ec);
    fs::create_directories(fs::path(path).parent_path());
    switch (variant.variant) {
      case Variant::kFifo:
        if (::mkfifo(path.c_str(), 0644) != 0) return false;
        break;
      case Variant::kZero:
        fs::create_symlink("/dev/zero", path);
        break;
      case Variant::kUrandom:
        fs::create_symlink("/dev/urandom", path);
        break;
      case Variant::kSparse:
        std::ofstream(path).close();
        fs::resize_file(path, 4ull << 30);
        break;
      case Variant::kFolder:
        fs::create_directories(path + "/inside");
        break;
      case Variant::kEmpty:
        std::ofstream(path).close();
        break;
      case Variant::kGarbage: {
        std::mt19937 random(7);
        std::string bytes(64 << 10, 0);
        for (char& c : bytes) c = static_cast<char>(random());
        std::ofstream(path, std::ios::binary) << bytes;
        break;
      }
      case Variant::kEio:
        std::ofstream(path, std::ios::binary) << real;
        run_env["MORVANE_FAULT"] = "eio:" + std::to_string(std::min<size_t>(4096, real.size() / 2));
        break;
      case Variant::kNoAccess:
        std::ofstream(path, std::ios::binary) << real;
        run_env["MORVANE_FAULT"] = "eacces";
        break;
      case Variant::kNoPermission:
        std::ofstream(path, std::ios::binary) << real;
        fs::permissions(path, fs::perms::none);
        break;
    }
    return true;
  };
  ASSERT_TRUE(put_in_the_way());
  run_env["MORVANE_FAULT_PATH"] = path;
  // The system data's backups (the numbered ones, the last good copy) are the game's own keeping,
  // not the player's: one it passes over is named in its trace, with the reason, not in a box.
  const bool named_in_trace = file.root == "temp" && file.path.rfind("system.da", 0) == 0 && file.path != "system.dat";
  if (named_in_trace) run_env["MORVANE_TRACE"] = "1";

  // What must not change: every file the program does not write (the census names those it writes).
  std::vector<std::string> written;
  for (const census::File& f : census::Files(census::ReadFixture())) {
    if (f.ops.count("w") != 0 || f.ops.count("rename") != 0 || f.ops.count("unlink") != 0) written.push_back(f.path);
  }
  auto kept = [&] {
    std::map<std::string, std::string> all;
    for (const std::string& folder : {install, save, work, home, tool_folder}) {
      all.merge(Contents(folder, path, folder == install));
    }
    for (auto it = all.begin(); it != all.end();) {
      bool writes = false;
      for (const std::string& w : written) {
        const std::string& p = it->first;
        writes = writes || (p.size() > w.size() && p.compare(p.size() - w.size(), w.size(), w) == 0 &&
                            p[p.size() - w.size() - 1] == '/');
      }
      it = writes ? all.erase(it) : std::next(it);
    }
    return all;
  };
  std::map<std::string, std::string> before = kept();

  const std::string log = dir.File("files.log");
  testing_support::WatchedRun run;
  run.argv = argv;
  run.env = run_env;
  run.env["MORVANE_FILE_LOG"] = log;
  run.folder = file.root == "tool" ? tool_folder : work;
  run.output_file = dir.File("output.txt");
  run.wall_limit_s = 4 * kCpuLimitS;
  // Whether the program came to the file, by the shim's record of this run: an open, or a rename
  // to or from it (the rotation of the system data's backups only renames them).
  // Something in the file's place that is no regular file is met by a look at it (a stat, an open
  // as a folder) as much as by an open: a program may stop at the look. A backup of the system
  // data is come to only by its reader: an open of it for reading (which refuses what is no
  // regular file, too large or forbidden), never a rename or a look of the rotation.
  const bool no_file = variant.variant == Variant::kFifo || variant.variant == Variant::kZero ||
                       variant.variant == Variant::kUrandom || variant.variant == Variant::kFolder;
  // Whether a run goes on to the census's run that uses the file is decided by opens and renames
  // alone: a look may be no more than a check that the file is there. The record is read while the
  // program writes it: a line not yet whole is not looked at.
  auto came_to_file = [&](bool renamed_counts, bool looks_count = true) {
    for (const std::string& line : testing_support::ReadLines(log, true)) {
      if (backup >= -1) {
        if (line == "r " + path) return true;
        continue;
      }
      if (line == "r " + path || line == "w " + path) return true;
      if (looks_count && no_file && (line == "d " + path || line == "stat " + path)) return true;
      if (renamed_counts && line.rfind("rename ", 0) == 0 &&
          (line.find(" " + path + " ") != std::string::npos ||
           (line.size() > path.size() &&
            line.compare(line.size() - path.size() - 1, std::string::npos, " " + path) == 0))) {
        return true;
      }
    }
    return false;
  };
  // The game that runs until asked to end: asked once it came to the file, or after seconds of
  // play without it, seconds of its own (a busy machine that keeps it from the processors gives it
  // more).
  const bool runs_on = argv.size() == 1;
  double played_s = 0;
  if (runs_on) {
    run.own_s = &played_s;
    run.terminate_when = [&came_to_file, &played_s] { return came_to_file(true) || played_s > 5; };
  }
  testing_support::WatchedResult r = testing_support::RunWatched(run);
  // A file the start does not come to is met further on instead, in place of the start's run, so
  // that the checks below are of the run that read it: the census's run of the player that comes
  // to it (the configuration's voices, the second sound archive, the ending movie), or the tour.
  // Under a sanitizer only the variants whose bytes reach a reader go on: a FIFO, device, folder,
  // huge or forbidden file is refused at its open, which the ordinary build's row checks for every
  // file, and going on costs seconds a row.
  const bool bytes_read =
      variant.variant == Variant::kEmpty || variant.variant == Variant::kGarbage || variant.variant == Variant::kEio;
  // A backup's run is its reader's by the folder's order.
  const bool goes_on = argv[1] == "play" && backup < -1 && !came_to_file(true, false) && (!kSanitized || bytes_read);
  const census::PlayRun* way = census::PlayRunFor(census::ReadFixture(), file.root, file.path);
  std::string way_name;
  if (goes_on) {
    // What the start left is checked as the run that goes on will be; the folders it starts from
    // are then its own.
    const std::map<std::string, std::string> after_start = kept();
    for (const auto& [p, bytes] : before) {
      auto it = after_start.find(p);
      EXPECT_TRUE(it != after_start.end() && it->second == bytes) << p << " changed or went at the start";
    }
  }
  if (goes_on && way != nullptr) {
    way_name = "the census's run \"" + way->name + "\"";
    if (way->useima) {
      fs::remove(install + "/Morvane.ini");
      census::WriteSettings(kGame, install + "/Morvane.ini", true);
    }
    if (file.root == "temp") {
      // The run's save folder as it asks, then the file in the way once more.
      fs::remove_all(save, ec);
      ASSERT_TRUE(census::PrepareSaves(kGame, save, way->saves, env));
      ASSERT_TRUE(put_in_the_way());
    } else {
      ASSERT_TRUE(census::PrepareSaves(kGame, save, way->saves, env));
    }
    run.argv = census::PlayArguments(*way, install, save, tour);
  } else if (goes_on) {
    way_name = "the tour";
    run.argv = {argv[0], argv[1], argv[2], "--save-dir", save, "--input", tour};
  }
  if (goes_on) {
    before = kept();
    fs::remove(log);
    r = testing_support::RunWatched(run);
  }
  // The run the row's lines name.
  const std::string run_name = goes_on        ? way_name
                               : backup >= -1 ? "the recovery past the files before it"
                                              : "the program's own run";
  std::string output;
  testing_support::ReadFile(run.output_file, &output);
  SCOPED_TRACE(path + " as " + variant.name + (goes_on ? " on " + way_name : "") + "; the program said:\n" +
               output.substr(0, 2000));

  EXPECT_FALSE(r.hung) << "still running after " << run.wall_limit_s << " s, besides " << r.kept_from_processors_s
                       << " s it stood ready to run";
  EXPECT_LT(r.cpu_s, kCpuLimitS) << "processor time";
  EXPECT_LT(r.max_rss_kb, kRssLimitKb) << "peak memory, KB";
  EXPECT_LT(r.status, 128) << "ended by a signal";
  if (runs_on) {
    EXPECT_TRUE(r.terminated) << "the game ended by itself";
  }
  // The most one open of the file read (a settings file is read afresh for each key), and whether
  // the program came to the file at all.
  uint64_t read = 0;
  // A file only renamed was not read: there is nothing to name.
  // A command of the tool that walks a folder of inputs looks at each entry as a listing: its
  // look at the file is no use of it.
  const bool opened = came_to_file(false, file.root != "tool"), reached = came_to_file(true);
  // Where the run meets the file by an open, the signal comes there, not at an earlier look.
  const bool met_by_open = came_to_file(true, false);
  for (const std::string& line : testing_support::ReadLines(log)) {
    if (line.rfind("read " + path + " ", 0) == 0)
      read = std::max<uint64_t>(read, std::stoull(line.substr(line.rfind(' ') + 1)));
  }
  EXPECT_LE(read, std::max<uint64_t>(real.size(), 64 << 10) + kReadSlack) << "bytes read through one open of the file";
  const std::string name = path.substr(path.rfind('/') + 1);
  // A command of the tool that could not take its input says so in its exit status.
  if (file.root == "tool" && variant.must_name) {
    EXPECT_NE(r.status, 0) << "exit status";
  }
  bool named = output.find(name) != std::string::npos;
  if (named_in_trace) {
    named = false;
    for (const std::string& line : testing_support::ReadLines(run.output_file)) {
      named = named || (line.rfind("INFO: SysSave backup - ", 0) == 0 && line.find(name + ": ") != std::string::npos);
    }
  }
  if (variant.must_name && !named) {
    if (opened) {
      ADD_FAILURE() << "nothing printed or shown names " << name
                    << (named_in_trace ? " (in the trace: \"INFO: SysSave backup - ... " + name + ": why\")" : "");
    }
  }
  // A file the program replaces (the census has it rename its writer's temporary over the file)
  // and began to write in this run: something in its place is moved aside or written over, never
  // a reason to lose what the run saves.
  const bool in_the_way = variant.variant == Variant::kFifo || variant.variant == Variant::kZero ||
                          variant.variant == Variant::kUrandom || variant.variant == Variant::kFolder;
  if (in_the_way && Replaces(file) && WroteTemporaryOf(testing_support::ReadLines(log), path)) {
    struct stat st;
    EXPECT_TRUE(::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        << "the program began to write " << name << " and left the thing in its place";
  }
  // What a mend promises beyond a bounded end, checked as the outcome itself: the player goes on
  // past a cursor file it cannot use, and past anything in the system data's place, which it takes
  // for a damaged file (its box, the tool's status 1), moves to the first backup and writes anew.
  if (file.root == "working") {
    EXPECT_EQ(r.status, 0) << "the game did not go on past " << name;
  }
  if (file.root == "temp" && file.path == "system.dat" && in_the_way) {
    EXPECT_EQ(r.status, 1) << "the tool's status does not tell of the box";
    EXPECT_NE(output.find(": SystemData\u304c\u7834\u640d\u3057\u3066\u3044\u307e\u3059"), std::string::npos)
        << "no box of a damaged file";
    EXPECT_NE(output.find("\nframes "), std::string::npos)
        << "the game did not go on past what is in " << name << "'s place";
    struct stat st, aside;
    EXPECT_TRUE(::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        << name << " was not written anew";
    const std::string first_backup = save + "/system.da0";
    EXPECT_TRUE(::lstat(first_backup.c_str(), &aside) == 0 &&
                (variant.variant == Variant::kFifo     ? S_ISFIFO(aside.st_mode)
                 : variant.variant == Variant::kFolder ? S_ISDIR(aside.st_mode)
                                                       : S_ISLNK(aside.st_mode)))
        << "what was in " << name << "'s place is not kept as system.da0";
  }
  const std::map<std::string, std::string> after = kept();
  for (const auto& [p, bytes] : before) {
    auto it = after.find(p);
    EXPECT_TRUE(it != after.end() && it->second == bytes) << p << " changed or went";
  }

  // What the player gets from a recovery past a backup it cannot use: the box of the damaged
  // system.dat (the player's exit status 1), and the next backup's state, the last good one, or
  // with none left the defaults; the game keeps what it loaded in the system.dat it writes. Where
  // the next quick save goes tells the two apart: the first play's quick save set it, the
  // defaults have none (-1).
  if (backup >= -1) {
    if (!reached) {
      give_permissions_back();
      FAIL() << "the loader did not read " << name << " as " << variant.name << ", though system.dat"
             << (backup >= 0 ? ", system.da_ and the backups before it" : "") << " could not serve";
    }
    EXPECT_EQ(r.status, 1) << "the player's exit status: the box of the damaged system.dat";
    const bool next_good = backup + 1 < kBackups;
    const std::string good_index = DumpedSetting(good, dir.path(), "quick_save_index");
    ASSERT_NE(good_index, "-1") << "the last good state has no quick save: nothing tells it from the defaults";
    std::string kept_state;
    ASSERT_TRUE(testing_support::ReadFile(save + "/system.dat", &kept_state)) << "the game wrote no system.dat";
    EXPECT_EQ(DumpedSetting(kept_state, dir.path(), "quick_save_index"), next_good ? good_index : "-1")
        << (next_good ? "the game did not go on from the next backup, the last good state"
                      : "the game did not start on its defaults, with no good backup left");
  }

  if (!reached) {
    give_permissions_back();
    if (file.root == "tool") GTEST_SKIP() << name << " as " << variant.name << ": the command never comes to this file";
    GTEST_SKIP() << name << " as " << variant.name << ": no run of the row comes to this file (the start"
                 << (kSanitized && !bytes_read
                         ? "; under a sanitizer only the variants whose bytes reach a reader go on to it, and the "
                           "ordinary build's row does"
                         : (way != nullptr ? ", the census's run \"" + way->name + "\"" : std::string(", the tour")))
                 << ")";
  }

  // Under a sanitizer the row ends here: that pass looks at how the bad bytes are read, and the
  // ordinary build's row sends the signal at the file (the way out under a sanitizer is the
  // TerminationSignals tests').
  if (kSanitized) {
    std::printf("row %s as %s: came to the file on %s\n", name.c_str(), variant.name, run_name.c_str());
    give_permissions_back();
    return;
  }

  // SIGTERM once the program is at the file (the shim's log of the run has it): the run that came
  // to it, played on without an end, with the trace on for the game's account of its way out.
  testing_support::WatchedRun endless = run;
  endless.env["MORVANE_TRACE"] = "1";
  const auto input = std::find(endless.argv.begin(), endless.argv.end(), "--input");
  if (input != endless.argv.end()) {
    std::string script;
    testing_support::ReadFile(input[1], &script);
    script.erase(script.rfind('+'));  // the input without its end
    dir.Write("endless.txt", script);
    input[1] = dir.File("endless.txt");
  }
  const bool player = endless.argv.size() > 1 && endless.argv[1] == "play";
  if (player) {
    const auto frames = std::find(endless.argv.begin(), endless.argv.end(), "--frames");
    if (frames != endless.argv.end()) endless.argv.erase(frames, frames + 2);
    endless.argv.insert(endless.argv.end(), {"--frames", "100000000"});
  }
  const double give_up_s = run.wall_limit_s / 2;
  ASSERT_TRUE(put_in_the_way());
  fs::remove(log);
  const auto start = std::chrono::steady_clock::now();
  bool at_file = false;
  double at_s = -1;  // when the run came to the file
  double own_s = 0;  // as the run's limit counts it: not the time a busy machine kept it waiting
  endless.own_s = &own_s;
  endless.terminate_when = [&] {
    at_file = came_to_file(true, !met_by_open);
    if (at_file && at_s < 0) at_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return at_file || own_s > give_up_s;
  };
  const testing_support::WatchedResult t = testing_support::RunWatched(endless);
  const testing_support::EndOnRequest account = testing_support::EndOnRequestAccount(endless.output_file);
  if (t.terminated) {
    EXPECT_TRUE(at_file) << "the endless run did not come to " << name << " within " << give_up_s << " s of its own";
    EXPECT_FALSE(t.hung) << "still running " << endless.wall_limit_s << " s after the start, besides "
                         << t.kept_from_processors_s << " s it stood ready to run";
    EXPECT_LT(t.end_after_term_s, kTermLimitS) << "hang guard: from SIGTERM to the end, s";
    if ((player || runs_on) && account.frames >= 0) {
      // The game took the request and went straight out.
      EXPECT_LE(account.frames, 1) << "frames the game ran after taking the request";
      EXPECT_EQ(account.writes, 0) << "writes the game began after taking the request, before its exit write";
    } else {
      // A command that does not watch the signal, or the game before it does (early in its
      // start-up), ends by the signal itself, unless it was ending on its own: a command that
      // refused its input, a start-up that stopped at the file with its box (exit status 1).
      EXPECT_TRUE(t.status == 128 + SIGTERM || (t.status > 0 && t.status < 128) ||
                  (!player && !runs_on && t.status == 0))
          << "neither the game's account of taking the request nor an end by the signal: " << Describe(t.status);
    }
    std::printf(
        "row %s as %s: came to the file on %s; SIGTERM there, %.2f s after the start, ended it in %.3f s "
        "(%s; frames after the request %lld, writes %lld)\n",
        name.c_str(), variant.name, run_name.c_str(), at_s, t.end_after_term_s, Describe(t.status).c_str(),
        account.frames, account.writes);
  } else {
    // Asked of the shim's log now: the run may have ended before the first look at it.
    at_file = came_to_file(true);
    std::printf(
        "row %s as %s: came to the file on %s; the endless run ended by itself (%s) %s, before SIGTERM "
        "could be sent\n",
        name.c_str(), variant.name, run_name.c_str(), Describe(t.status).c_str(),
        at_file ? "once at the file" : "without coming to the file");
  }
  give_permissions_back();
}

INSTANTIATE_TEST_SUITE_P(Census, HostileFiles, testing::ValuesIn(Rows()), RowName);

}  // namespace
