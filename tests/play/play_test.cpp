// The headless player: its options and input script, its run of a small installed game, and the
// exit statuses of `morvane-tool play`.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/headless_player.h"
#include "engine/data/system_data.h"
#include "platform/image/image_file.h"
#include "platform/input/scancode_table.h"
#include "platform/system/file.h"
#include "platform/system/instance_lock.h"
#include "tests/support/command_run.h"
#include "tests/support/frame_harness.h"
#include "tests/support/scenario_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"
#include "tests/support/watched_run.h"
#include "tools/tool_io.h"

namespace {

using headless_player::InputEvent;
using testing_support::CommandResult;
using testing_support::TempDir;
using testing_support::WriteSmallGame;

CommandResult RunPlay(const std::string& args) {
  CommandResult run{0, {}};
  run.output = testing_support::RunTool("play " + args, &run.status, true);
  return run;
}

TEST(PlayInput, ParsesEveryEventAndSkipsCommentsAndBlankLines) {
  headless_player::Options o;
  std::string error;
  ASSERT_TRUE(
      headless_player::ParseInput("# a comment\n\n10 click 400 300\n11 rclick 1 2  # trailing\n"
                                  "12 move -5 7\n13 wheel -2\n14 key Return\n15 down Escape\n16 up F5\n",
                                  &o, &error))
      << error;
  ASSERT_EQ(o.input.size(), 7u);
  std::vector<InputEvent::Kind> kinds;
  for (const auto& [frame, e] : o.input) kinds.push_back(e.kind);
  EXPECT_EQ(kinds,
            (std::vector<InputEvent::Kind>{InputEvent::Kind::kClick, InputEvent::Kind::kRightClick,
                                           InputEvent::Kind::kMove, InputEvent::Kind::kWheel, InputEvent::Kind::kKey,
                                           InputEvent::Kind::kDown, InputEvent::Kind::kUp}));
  const InputEvent& click = o.input.find(10)->second;
  EXPECT_EQ(click.x, 400);
  EXPECT_EQ(click.y, 300);
  EXPECT_EQ(o.input.find(13)->second.x, -2);
  EXPECT_GT(o.input.find(14)->second.scancode, 0);
}

TEST(PlayInput, RefusesBadLinesWithTheirNumber) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"1 click 10\n", "line 1"},
      {"\n# ok\nx click 1 2\n", "line 3"},
      {"-4 key Return\n", "line 1"},
      {"1 key NoSuchKey\n", "line 1"},
      {"1 jump 3\n", "line 1"},
      {"1 click 1 2\n2 wheel\n", "line 2"},
      {"7\n", "line 1"},
      {"1 move 1 2 3\n", "line 1"},
      // Waits, and the frames that follow them.
      {"1 click 1 2\nwait\n", "line 2"},
      {"wait stage\n", "line 1"},
      {"wait stage x\n", "line 1"},
      {"wait stage -1\n", "line 1"},
      {"wait stage 99999\n", "line 1"},
      {"wait stage 3 1 2\n", "line 1"},
      {"wait page 5\n", "line 1"},
      {"wait choice now\n", "line 1"},
      {"wait movie\n", "line 1"},
      {"wait page within\n", "line 1"},
      {"wait page within 0\n", "line 1"},
      {"wait page within x\n", "line 1"},
      {"wait page within 99999999999999\n", "line 1"},
      {"5 wait page\n", "line 1"},
      {"+5 wait page\n", "line 1"},
      {"wait page\n20 click 1 2\n", "line 2"},
      {"wait page\n+ click 1 2\n", "line 2"},
      {"wait page\n+-3 click 1 2\n", "line 2"},
      {"wait page\n++3 click 1 2\n", "line 2"},
      {"wait page\n+3\n", "line 2"},
      {"wait page\n+3 jump\n", "line 2"},
      {"99999999999999999999 click 1 2\n", "line 1"},
      {"1 shot\n", "line 1"},
      {"1 shot a.png b.png\n", "line 1"},
      {"1 end now\n", "line 1"},
  };
  for (const auto& c : cases) {
    headless_player::Options o;
    std::string error;
    EXPECT_FALSE(headless_player::ParseInput(c.text, &o, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.line, 0), 0u) << c.text << " -> " << error;
  }
}

// A key whose name holds a space (Ctrl, held, skips text) is written quoted or with '_' for the
// space; an unclosed quote or a bare space is a bad line.
TEST(PlayInput, KeyNamesWithASpaceAreQuotedOrUnderscored) {
  const struct {
    const char* line;
    const char* key;  // the name it stands for, or null when the line is refused
  } cases[] = {
      {"1 down \"Left Ctrl\"\n", "Left Ctrl"},
      {"1 down Left_Ctrl\n", "Left Ctrl"},
      {"1 up \"Right Shift\"  # let go\n", "Right Shift"},
      {"1 key \"Space\"\n", "Space"},
      {"1 key Keypad_Enter\n", "Keypad Enter"},
      {"1 down Left Ctrl\n", nullptr},
      {"1 down \"Left Ctrl\n", nullptr},
      {"1 down \"Left\" Ctrl\"\n", nullptr},
      {"1 down \"\"\n", nullptr},
      {"1 down \"No Such Key\"\n", nullptr},
  };
  for (const auto& c : cases) {
    headless_player::Options o;
    std::string error;
    const bool parsed = headless_player::ParseInput(c.line, &o, &error);
    if (c.key == nullptr) {
      EXPECT_FALSE(parsed) << c.line;
      EXPECT_EQ(error.rfind("line 1", 0), 0u) << c.line << " -> " << error;
      continue;
    }
    ASSERT_TRUE(parsed) << c.line << " -> " << error;
    ASSERT_EQ(o.input.size(), 1u) << c.line;
    EXPECT_EQ(o.input.begin()->second.scancode, plat::ScancodeFromName(c.key)) << c.line;
    EXPECT_GT(o.input.begin()->second.scancode, 0) << c.line;
  }
}

// Events before the first wait keep their frames; those after a wait count from it; shots and
// the end go where the run looks for them.
TEST(PlayInput, WaitsHoldTheEventsThatFollowThem) {
  headless_player::Options o;
  std::string error;
  ASSERT_TRUE(
      headless_player::ParseInput("3 move 1 2\n+4 key Return\n9 shot first.png\n"
                                  "wait stage 3 110  # the title menu\n+0 click 566 327\n"
                                  "wait page within 600\n+20 click 300 500\n+21 shot page.png\n+30 end\n"
                                  "wait choice\nwait stage 24\n",
                                  &o, &error))
      << error;
  ASSERT_EQ(o.input.size(), 2u);
  EXPECT_EQ(o.input.count(3), 1u);
  EXPECT_EQ(o.input.count(4), 1u);
  EXPECT_EQ(o.shots, (std::multimap<int64_t, std::string>{{9, "first.png"}}));
  EXPECT_EQ(o.frames, -1);

  using Kind = headless_player::Wait::Kind;
  ASSERT_EQ(o.waits.size(), 4u);
  const headless_player::Wait& title = o.waits[0].wait;
  EXPECT_EQ(title.kind, Kind::kStage);
  EXPECT_EQ(title.stage, 3);
  EXPECT_EQ(title.sub_state, 110);
  EXPECT_EQ(title.within, headless_player::Wait::kDefaultWithin);
  EXPECT_EQ(title.line, 4);
  ASSERT_EQ(o.waits[0].input.size(), 1u);
  EXPECT_EQ(o.waits[0].input.begin()->first, 0);
  EXPECT_EQ(o.waits[0].input.begin()->second.kind, InputEvent::Kind::kClick);

  EXPECT_EQ(o.waits[1].wait.kind, Kind::kPage);
  EXPECT_EQ(o.waits[1].wait.within, 600);
  std::vector<std::pair<int64_t, InputEvent::Kind>> after_page;
  for (const auto& [frame, e] : o.waits[1].input) after_page.emplace_back(frame, e.kind);
  EXPECT_EQ(after_page,
            (std::vector<std::pair<int64_t, InputEvent::Kind>>{
                {20, InputEvent::Kind::kClick}, {21, InputEvent::Kind::kShot}, {30, InputEvent::Kind::kEnd}}));
  EXPECT_EQ(o.waits[1].input.find(21)->second.file, "page.png");

  EXPECT_EQ(o.waits[2].wait.kind, Kind::kChoice);
  EXPECT_TRUE(o.waits[2].input.empty());
  EXPECT_EQ(o.waits[3].wait.stage, 24);
  EXPECT_EQ(o.waits[3].wait.sub_state, -1);
  EXPECT_EQ(headless_player::Describe(o.waits[0].wait), "stage 3 in sub-state 110");
  EXPECT_EQ(headless_player::Describe(o.waits[1].wait), "a page waiting for the reader");

  // An end before the first wait is the frame count; the earliest one counts.
  headless_player::Options ended;
  ASSERT_TRUE(headless_player::ParseInput("40 end\n30 end\n", &ended, &error)) << error;
  EXPECT_EQ(ended.frames, 30);
}

TEST(PlayInput, DatesMustBeRealDays) {
  headless_player::Options o;
  EXPECT_TRUE(headless_player::ParseDate("2028-02-29", &o));
  EXPECT_EQ(o.year * 10000 + o.month * 100 + o.day, 20280229);
  for (const char* bad : {"2027-02-29", "2026-13-01", "2026-4-1", "2026-04-31", "20260401", "2026-04-01x", ""}) {
    EXPECT_FALSE(headless_player::ParseDate(bad, &o)) << bad;
  }
}

// The start-up, the frames and the teardown, in this process as the tool runs them.
TEST(PlayRun, StartsTheGameRunsItsFramesAndShowsThePresentedFrame) {
  TempDir dir;
  WriteSmallGame(dir);
  headless_player::Options o;
  o.install_folder = dir.File("game");
  o.save_folder = dir.File("saves");
  o.frames = 4;
  o.shots.emplace(2, dir.File("two.png"));
  o.write_file = [](const std::string& path, const std::string& bytes, std::string* error) {
    return tool::WriteOutput(path, bytes, error);
  };
  FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  const int status = headless_player::Play(o, out);
  std::rewind(out);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  std::fclose(out);

  // The boot passes to the logo stage, which this game leaves empty; no box was shown.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text, "frames 4 stage 2 scene -/-/-\n");

  std::string png;
  ASSERT_TRUE(testing_support::ReadFile(dir.File("two.png").c_str(), &png));
  plat::DecodedImage image;
  ASSERT_EQ(plat::DecodeImageFromMemory(png.data(), png.size(), &image), plat::kGfxOk);
  EXPECT_EQ(image.info.width, 800u);
  EXPECT_EQ(image.info.height, 600u);
  // The system data went into the save folder named, not into a per-user one.
  EXPECT_TRUE(std::filesystem::exists(dir.File("saves/system.dat")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("game/SAVE")));
}

TEST(PlayTool, ExitStatusesAndOutput) {
  TempDir dir;
  WriteSmallGame(dir);
  std::filesystem::create_directories(dir.File("empty"));
  dir.Write("bad.txt", "0 move 1 1\n# fine\n2 click 5\n");
  dir.Write("good.txt", "0 move 1 1\n1 key Space\n");
  const std::string game = dir.File("game");

  CommandResult run = RunPlay(game + " --frames 3 --input " + dir.File("good.txt"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "frames 3 stage 2 scene -/-/-\n");

  run = RunPlay(dir.File("empty") + " --frames 3");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("box 0: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("frames 0 stage 0"), std::string::npos) << run.output;

  run = RunPlay(game + " --input " + dir.File("bad.txt"));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("line 3"), std::string::npos) << run.output;

  for (const std::string& args : {std::string(""), game + " --frames x", game + " --date 2026-02-30",
                                  game + " --answer maybe", game + " --shot 5", game + " --wat", game + " " + game}) {
    EXPECT_EQ(RunPlay(args).status, 2) << args;
  }
  // A call that is right, naming what cannot be read: a failure of the input, as for every command.
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  const struct {
    std::string args, said;
  } unreadable[] = {
      {dir.File("missing"), "is not a folder"},
      {dir.File("good.txt"), "is not a folder"},
      {game + " --input " + dir.File("missing"), "cannot read " + dir.File("missing")},
      {game + " --input " + dir.File("fifo"), "is not a regular file"},
      {game + " --input " + dir.File("empty"), "is a folder"},
  };
  for (const auto& u : unreadable) {
    run = RunPlay(u.args);
    EXPECT_EQ(run.status, 1) << u.args << "\n" << run.output;
    EXPECT_NE(run.output.find(u.said), std::string::npos) << u.args << "\n" << run.output;
    EXPECT_EQ(run.output.find("usage"), std::string::npos) << u.args << "\n" << run.output;
  }
}

// Each run keeps its lock and temporary saves in a folder of its own under the temporary folder,
// which a run ended by a signal or killed leaves behind. A run clears those whose run is gone (its
// lock free): only this user's own folders of that name, no link, nothing a run at work holds,
// nothing it cannot tell.
TEST(PlayTool, ARunClearsTheFoldersOfRunsThatAreGoneAndNoOther) {
  namespace fs = std::filesystem;
  TempDir dir;
  WriteSmallGame(dir);
  const std::string tmp = dir.File("tmp");
  fs::create_directories(tmp);
  auto plant = [&](const std::string& name, bool lock_file) {
    fs::create_directories(tmp + "/" + name + "/saves");
    dir.Write("tmp/" + name + "/saves/system.dat", "a run's");
    if (lock_file) dir.Write("tmp/" + name + "/.morvane-play.lock", "");
    return tmp + "/" + name;
  };
  // A run killed for real: its folder is there after it.
  const std::string running = dir.File("running.png");
  dir.Write("wait.txt", "1 shot " + running + "\nwait choice within 1000000000\n");
  testing_support::WatchedRun killed;
  killed.argv = {testing_support::MorvaneToolPath(), "play", dir.File("game"), "--input", dir.File("wait.txt")};
  killed.env = {{"TMPDIR", tmp}};
  killed.preload = false;
  killed.signal = SIGKILL;
  killed.terminate_when = [&] { return fs::exists(running); };
  killed.wall_limit_s = 20;
  ASSERT_TRUE(testing_support::RunWatched(killed).terminated);
  auto run_folders = [&] {
    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::directory_iterator(tmp)) {
      if (e.path().filename().string().rfind("morvane-play-run-", 0) == 0) found.push_back(e.path().string());
    }
    return found;
  };
  const std::vector<std::string> left = run_folders();
  ASSERT_EQ(left.size(), 1u) << "the killed run left no folder";

  const std::string gone = plant("morvane-play-run-1", true);
  const std::string held = plant("morvane-play-run-2", true);
  const std::string unmarked = plant("morvane-play-run-3", false);
  const std::string elsewhere = plant("elsewhere", true);
  fs::create_directory_symlink(elsewhere, tmp + "/morvane-play-run-4");
  const std::string linked_lock = plant("morvane-play-run-5", false);
  fs::create_symlink(dir.File("free.lock"), linked_lock + "/.morvane-play.lock");
  dir.Write("free.lock", "");
  const std::string not_a_run = plant("morvane-play-run-6x", true);
  // Another user's.
  const std::string theirs = plant("morvane-play-run-7", true);
  const bool chowned = ::chown(theirs.c_str(), 65534, 65534) == 0 &&
                       ::chown((theirs + "/.morvane-play.lock").c_str(), 65534, 65534) == 0;
  // A run at work: its lock held.
  const int lock = ::open((held + "/.morvane-play.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

  ::setenv("TMPDIR", tmp.c_str(), 1);
  const CommandResult run = RunPlay(dir.File("game") + " --frames 3");
  ::unsetenv("TMPDIR");
  ::close(lock);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(fs::exists(left[0])) << "the killed run's folder";
  EXPECT_FALSE(fs::exists(gone)) << "a gone run's folder";
  for (const std::string& kept : {held, unmarked, elsewhere, elsewhere + "/saves/system.dat", not_a_run,
                                  linked_lock + "/saves/system.dat", dir.File("free.lock")}) {
    EXPECT_TRUE(fs::exists(kept)) << kept;
  }
  EXPECT_TRUE(fs::is_symlink(tmp + "/morvane-play-run-4"));
  if (chowned) {
    EXPECT_TRUE(fs::exists(theirs + "/saves/system.dat")) << "another user's folder";
  } else {
    std::printf("another user's folder not tried: it cannot be given to another user here\n");
  }
  // And the run's own folder went with it.
  EXPECT_EQ(run_folders().size(), chowned ? 6u : 5u);
}

// A shot the tool cannot write is the tool's own failure, told with the file and the reason; it is
// never passed off as a file of the game's.
TEST(PlayTool, AShotThatCannotBeWrittenIsToldAsTheToolsOwnFailure) {
  TempDir dir;
  WriteSmallGame(dir);
  const std::string shot = dir.File("no-such-folder/saved.png");
  const CommandResult run = RunPlay(dir.File("game") + " --frames 3 --shot 1:" + shot);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("morvane-tool play: no shot of frame 1 in " + shot + ": cannot write " + shot),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("no such file or directory"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("the game could not write"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("a file of the game"), std::string::npos) << run.output;
}

// --save-dir takes any folder: a run clears there only what a write of the game's own files left,
// and nothing while a game at work there holds the folder (the run's own lock lives elsewhere, so
// it cannot tell).
TEST(PlayTool, ClearsOnlyTheGamesLeftoversAndNothingInAFolderAGameHolds) {
  TempDir dir;
  WriteSmallGame(dir);
  const char* const users[] = {".notes.0123456789abcdef", ".thesis.tex.deadbeefcafef00d",
                               ".gamesave.sav.old.0123456789abcdef"};
  const char* const games[] = {".system.dat.0123456789abcdef", ".gamesave.sav.fedcba9876543210",
                               ".system.da3.0123456789abcdef"};
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "a game holds the folder" : "no game holds the folder");
    const std::string saves = dir.File(held ? "held" : "free");
    std::filesystem::create_directories(saves);
    for (const char* name : users) dir.Write(std::string(held ? "held/" : "free/") + name, "the user's");
    for (const char* name : games) dir.Write(std::string(held ? "held/" : "free/") + name, "half a save");
    // What a running game holds: the folder's hold file.
    const int game =
        ::open((saves + "/" + plat::kFolderHoldFile).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    ASSERT_GE(game, 0);
    if (held) {
      ASSERT_EQ(::flock(game, LOCK_SH | LOCK_NB), 0);
    }
    const CommandResult run = RunPlay(dir.File("game") + " --frames 3 --save-dir " + saves);
    ::close(game);
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* name : users) EXPECT_TRUE(std::filesystem::exists(saves + "/" + name)) << name;
    for (const char* name : games) EXPECT_EQ(std::filesystem::exists(saves + "/" + name), held) << name;
  }
}

// The play time a file of the save folder holds (its state, as these runs leave it), -1 when it
// is missing or does not read.
int32_t PlayTimeIn(const std::string& path) {
  std::string bytes;
  if (!testing_support::ReadFile(path.c_str(), &bytes)) return -1;
  SettingsBlock settings;
  auto cells = std::make_unique<PersistentCellArray>();
  if (DecodeSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &settings, *cells) !=
      SystemDataStatus::kOk) {
    return -1;
  }
  return settings.play_time;
}

// Two runs at once on one save folder whose backups are all taken, again and again: each writes
// the system data at its start and at its end, in turns, so both end well, nothing is refused,
// all ten backups are there, and the states they hold are the newest ones in order: the saves
// pushed out only the oldest, none in between.
TEST(PlayTool, TwoRunsAtOnceOnOneSaveFolderLoseNoStateAndRefuseNothing) {
  TempDir dir;
  WriteSmallGame(dir);
  const std::string seed = dir.File("seed");
  std::filesystem::create_directories(seed);
  for (int32_t mark = 1; mark <= 12; ++mark) {
    SettingsBlock settings;
    SetDefaultSettingsBlock(&settings, "", "");
    settings.play_time = mark;
    auto cells = std::make_unique<PersistentCellArray>();
    ASSERT_TRUE(SaveSystemDataFile(seed, nullptr, settings, *cells, 0));
  }
  const std::string tool = testing_support::MorvaneToolPath();
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string saves = dir.File("saves" + std::to_string(round));
    std::filesystem::copy(seed, saves);
    auto run = [&](const std::string& name) {
      return "('" + tool + "' play '" + dir.File("game") + "' --frames 3 --save-dir '" + saves + "' >'" +
             dir.File(name + ".out") + "' 2>&1; echo $? >'" + dir.File(name + ".status") + "')";
    };
    const CommandResult both = testing_support::RunCommand(run("a") + " & " + run("b") + "; wait");
    ASSERT_EQ(both.status, 0) << both.output;
    for (const char* name : {"a", "b"}) {
      std::string status, output;
      testing_support::ReadFile(dir.File(std::string(name) + ".status").c_str(), &status);
      testing_support::ReadFile(dir.File(std::string(name) + ".out").c_str(), &output);
      EXPECT_EQ(status, "0\n") << name << ": " << output;
      EXPECT_EQ(output, "frames 3 stage 2 scene -/-/-\n") << name;
    }
    // Newest first: the file, then its ten backups. The runs' saves carry the state loaded (12,
    // and the seconds they ran), the older states follow one by one.
    std::vector<int32_t> chain = {PlayTimeIn(saves + "/system.dat")};
    for (int n = 0; n < kSystemBackupCount; ++n) chain.push_back(PlayTimeIn(saves + "/" + SystemBackupName(n)));
    int32_t older = 12;
    for (size_t i = 1; i < chain.size(); ++i) {
      ASSERT_GE(chain[i], 1) << "backup " << i - 1 << " is missing or damaged";
      if (chain[i] >= 12) {
        EXPECT_EQ(older, 12) << "backup " << i - 1 << " is newer than the one before it";
        continue;
      }
      EXPECT_EQ(chain[i], older - 1) << "backup " << i - 1 << ": the state between was lost";
      older = chain[i];
    }
    EXPECT_LE(older, 9) << "fewer saves than the four of two runs were kept";
  }
}

// With the development trace on, the game runs and ends as it does without, its lines added on
// standard error up to the last one, which the application object's destructor writes.
TEST(PlayTool, TheTraceAddsLinesAndChangesNothingElse) {
  TempDir dir;
  WriteSmallGame(dir);
  ::setenv("MORVANE_TRACE", "1", 1);
  const CommandResult run = RunPlay(dir.File("game") + " --frames 3");
  ::unsetenv("MORVANE_TRACE");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("frames 3 stage 2 scene -/-/-\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("CButtonManager::Clear"), std::string::npos) << run.output;
}

// A wait met lets the script go on from it; one not met ends the run with status 3 and names
// what it waited for and where the game stood.
TEST(PlayTool, WaitsGoOnWhenMetAndFailNamingWhatTheyWaitedFor) {
  TempDir dir;
  WriteSmallGame(dir);
  const std::string game = dir.File("game");
  // This game stands in the logo stage (2) from its first frames; a wait with nothing before it
  // looks at once, so the second one is met on the same frame.
  dir.Write("met.txt", "wait stage 2\nwait stage 2 within 1\n+0 shot " + dir.File("met.png") + "\n+1 end\n");
  CommandResult run = RunPlay(game + " --input " + dir.File("met.txt"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "frames 2 stage 2 scene -/-/-\n");
  EXPECT_TRUE(std::filesystem::exists(dir.File("met.png")));

  // The click at frame 1 is let go at 2; from there the wait looks at ten frames.
  dir.Write("page.txt", "1 click 5 5\nwait page within 10\n+0 shot " + dir.File("never.png") + "\n");
  run = RunPlay(game + " --input " + dir.File("page.txt"));
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_NE(run.output.find("line 2: waited 10 frames for a page waiting for the reader; at frame 12 the game "
                            "shows stage 2"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("frames 12 stage 2 scene -/-/-\n"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(dir.File("never.png")));

  // A run cut short by --frames while a wait runs has not played its script either.
  dir.Write("choice.txt", "# nothing before it\nwait choice\n");
  run = RunPlay(game + " --frames 5 --input " + dir.File("choice.txt"));
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_NE(run.output.find("line 2: the run ended while waiting for a choice taking clicks"), std::string::npos)
      << run.output;

  run = RunPlay("--help");
  EXPECT_EQ(run.status, 0);
  for (const char* word : {"wait stage N", "wait page", "wait choice", "within N", "+N EVENT", "shot FILE.png"}) {
    EXPECT_NE(run.output.find(word), std::string::npos) << word;
  }
}

// SIGTERM, SIGINT or SIGHUP while a wait of the script runs: the run is stopped, not let down. It
// ends as the game's quit does and answers 128 + the signal's number, as a shell reports a program
// the signal ended, with no wait named unmet; --help says so.
TEST(PlayTool, AStopRequestEndsTheRunWithAStatusOfItsOwn) {
  TempDir dir;
  WriteSmallGame(dir);
  // The shot tells that the game runs its frames; the wait that follows is never met.
  const std::string running = dir.File("running.png");
  dir.Write("wait.txt", "1 shot " + running + "\nwait choice within 1000000000\n");
  struct Case {
    const char* name;
    int signal;
  } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::WatchedRun run;
    run.argv = {testing_support::MorvaneToolPath(), "play", dir.File("game"), "--input", dir.File("wait.txt")};
    run.preload = false;
    run.output_file = dir.File("out.txt");
    run.signal = c.signal;
    std::filesystem::remove(running);
    run.terminate_when = [&] { return std::filesystem::exists(running); };
    run.wall_limit_s = 20;
    const testing_support::WatchedResult r = testing_support::RunWatched(run);
    std::string output;
    for (const std::string& line : testing_support::ReadLines(run.output_file)) output += line + "\n";
    ASSERT_TRUE(r.terminated) << output;
    EXPECT_EQ(r.status, 128 + c.signal) << output;
    EXPECT_NE(output.find("asked to end at frame "), std::string::npos) << output;
    EXPECT_EQ(output.find("while waiting"), std::string::npos) << output;
  }
  const CommandResult help = RunPlay("--help");
  EXPECT_NE(help.output.find("128 + N when signal N asked the game to end"), std::string::npos) << help.output;
}

}  // namespace

namespace {

// The install folder named on the command line takes the place of the registered one.
TEST(InstallFolderOption, TakesPrecedenceOverTheRegistry) {
  testing_support::FrameHarness h;
  TempDir other;
  h.RegisterInstall(other.path());  // a registered folder with nothing in it
  h.App().SetInstallFolderOverride(h.InstallFolder());
  ASSERT_TRUE(h.StartUnregistered());
  EXPECT_EQ(h.App().Scenario().ini_config.install_folder, h.InstallFolder());
  EXPECT_TRUE(h.Boxes().empty());
}

}  // namespace
