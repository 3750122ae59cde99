// SIGTERM, SIGINT and SIGHUP end the game at every moment of a played route, whatever is playing or
// being written then, waiting for nothing: by the game's own account it runs at most the one frame
// that tears it down after taking the request and writes nothing but its exit write (the system
// data and the play time written as on a confirmed quit); a second signal ends it at once and no
// save file is lost. The voices of the game played last 30 seconds, so that a quit waiting for one
// shows. How long the way out takes is bench/termination.sh's figure; here it is only guarded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/fpk.h"
#include "tests/sample/game_driver.h"
#include "tests/support/build_dirs.h"
#include "tests/support/odd_files.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/sanitizers.h"
#include "tests/support/scenario_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"
#include "tests/support/watched_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

constexpr double kLimitS = testing_support::kTerminationLimitS;
constexpr int kVoiceSeconds = 30;

// A voiced page, the ending movie, a page after it. Flag 17 opens the voice messages of the extras.
constexpr char kStory[] = R"(act A
text v1: 　ミナ
text: 「おはよう！　もう起きてる？」
text v2: 映画が終わった。
scene 0/0 next=end title="合図"
  flag 17 1
  mes 2 1 %v1 2
  movie 0
  mes 0 0 %v2 1
  end
)";

// The sample with the story above and every voice (the scenario's, the greetings, the system
// voices, the voice messages) 30 seconds long.
bool WriteLongVoiceGame(const TempDir& dir, std::string* error) {
  if (!sample_test::WriteSampleWithStory(dir, kStory, error)) return false;
  const std::string voice = testing_support::MakeOggTone(22050, 1, kVoiceSeconds * 22050, 440, 0.05);
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.File("game"))) {
    const std::string name = entry.path().filename().string();
    if (name.size() != 8 || name.compare(0, 2, "CV") != 0) continue;
    CFPK archive;
    if (!archive.Create(entry.path().c_str())) {
      *error = "cannot read " + name;
      return false;
    }
    std::vector<fpk::MemberInput> members;
    for (int32_t i = 0; i < archive.GetMemberCount(); ++i) {
      const FpkDirEntry& e = archive.GetDirectory()[i];
      members.push_back({std::string(e.name, strnlen(e.name, sizeof e.name)), voice, fpk::Packing::kStored});
    }
    archive.Delete();
    dir.Write("game/" + name, testing_support::ArchiveBytes(members));
  }
  return true;
}

// A moment of the route: the input script that plays to it; its shot of "moment.png" marks it,
// and the signal follows at once.
struct Moment {
  const char* name;
  const char* script;
};

constexpr char kToTitle[] = "wait stage 3 110 within 3000\n";
constexpr char kToPage[] = "wait stage 3 110 within 3000\n+0 click 566 327\nwait page within 900\n";
constexpr char kToExtras[] = "wait stage 3 110 within 3000\n+0 click 616 407\nwait stage 3 210\n";

std::string Script(const Moment& m) {
  std::string s = m.script;
  for (const char* from : {"TITLE\n", "PAGE\n", "EXTRAS\n"}) {
    const size_t at = s.find(from);
    if (at == std::string::npos) continue;
    const char* to = std::strcmp(from, "TITLE\n") == 0  ? kToTitle
                     : std::strcmp(from, "PAGE\n") == 0 ? kToPage
                                                        : kToExtras;
    s.replace(at, std::strlen(from), to);
  }
  return s;
}

const Moment kMoments[] = {
    {"the logo's greeting", "wait stage 2\n+80 shot MOMENT\n"},
    {"the title's greeting", "TITLE\n+5 shot MOMENT\n"},
    {"a story voice", "PAGE\n+5 shot MOMENT\n"},
    // The slot is written as the answer is taken; the signal comes with the question's voice.
    {"a quick save", "PAGE\n+5 key F3\n+40 click 336 197\n+41 shot MOMENT\n"},
    {"the movie", "PAGE\n+5 click 400 300\nwait stage 24 within 600\n+30 shot MOMENT\n"},
    // Leaving the configuration writes the system data.
    {"the configuration's write", "TITLE\n+0 click 641 447\nwait stage 8 150\n+5 click 737 573\n+6 shot MOMENT\n"},
    {"the CG gallery", "EXTRAS\n+0 click 566 327\nwait stage 20\n+30 shot MOMENT\n"},
    {"the music mode", "EXTRAS\n+0 click 616 407\nwait stage 18\n+30 shot MOMENT\n"},
    {"a voice message", "EXTRAS\n+0 click 541 267\nwait stage 7\n+30 click 40 206\n+40 shot MOMENT\n"},
    {"the boss board", "TITLE\n+0 key F5\nwait stage 19 200\n+10 shot MOMENT\n"},
};

struct Signal {
  int number;
  const char* name;
};
constexpr Signal kSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

struct FileMark {
  bool exists = false;
  ino_t inode = 0;
  timespec modified = {};
};

FileMark Mark(const std::string& path) {
  FileMark m;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return m;
  m.exists = true;
  m.inode = st.st_ino;
  m.modified = st.st_mtim;
  return m;
}

bool Changed(const FileMark& before, const FileMark& after) {
  return after.exists &&
         (!before.exists || before.inode != after.inode || before.modified.tv_sec != after.modified.tv_sec ||
          before.modified.tv_nsec != after.modified.tv_nsec);
}

int DumpNumber(const std::string& file, const std::string& name, bool* ok) {
  const std::string dump = sample_test::SaveDump(file, ok);
  const std::string value = sample_test::DumpValue(dump, name);
  if (value.empty()) *ok = false;
  return value.empty() ? -1 : std::stoi(value);
}

std::string Describe(int status) {
  if (status < 0) return "did not end";
  if (status >= 128) return "killed by signal " + std::to_string(status - 128);
  return "exit status " + std::to_string(status);
}

// The number after `start` on the last line of a run's output that begins with it, or -1.
int64_t OutputNumber(const std::string& output_file, const std::string& start) {
  int64_t n = -1;
  for (const std::string& line : testing_support::ReadLines(output_file)) {
    if (line.rfind(start, 0) == 0) n = std::stoll(line.substr(start.size()));
  }
  return n;
}

// A run meant for two signals that ended before the second could be sent is played again: how
// soon a run ends is the machine's business, and the row is about the second signal.
constexpr int kTries = 3;

testing_support::WatchedResult Tried(const std::function<testing_support::WatchedResult()>& run, bool second) {
  testing_support::WatchedResult r;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    r = run();
    if (!second || r.end_after_second_s >= 0 || !r.terminated) break;
  }
  return r;
}

// The frames and writes of the game's way out, as its exit trace gives them: the frame that takes
// the request tears the game down, and the exit write is its only write.
void ExpectWaitedForNothing(const std::string& output_file, const std::string& output) {
  const testing_support::EndOnRequest account = testing_support::EndOnRequestAccount(output_file);
  EXPECT_GE(account.frames, 0) << "no account of the way out: the game did not take the request\n" << output;
  EXPECT_LE(account.frames, 1) << "frames the game ran after taking the request";
  EXPECT_EQ(account.writes, 0) << "writes the game began after taking the request, before its exit write";
}

class TerminationSignals : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(WriteLongVoiceGame(dir_, &error)) << error;
    env_ = {{"HOME", dir_.File("home")},
            {"XDG_CONFIG_HOME", dir_.File("home/.config")},
            {"XDG_DATA_HOME", dir_.File("home/.local/share")},
            {"TMPDIR", dir_.File("tmp")}};
    for (const auto& [name, folder] : env_) fs::create_directories(folder);
    env_["MORVANE_HEADLESS"] = "1";
    // The game's account of its way out is a trace line.
    env_["MORVANE_TRACE"] = "1";
  }

  TempDir dir_;
  std::map<std::string, std::string> env_;
  // A row for two signals whose run ended before the second one is not run: named, counted.
  testing_support::TableRows rows_;
};

// Played with `morvane-tool play` (the game headless, driven by an input script), from a save
// folder that holds a quick save: each moment with each signal, then with a second signal of the
// same kind 5 ms after the first.
TEST_F(TerminationSignals, EndTheGameAtEveryMomentOfTheRouteWithItsExitWrite) {
  const std::string tool = testing_support::MorvaneToolPath();
  // The seed: a quick save on the voiced page, then a quit answered yes.
  const std::string seed = dir_.File("seed");
  dir_.Write("seed.txt", std::string(kToPage) + "+5 key F3\n+40 click 336 197\n+100 key Escape\n+200 end\n");
  {
    testing_support::WatchedRun run;
    run.argv = {tool, "play", dir_.File("game"), "--save-dir", seed, "--input", dir_.File("seed.txt")};
    run.env = env_;
    run.preload = false;
    run.output_file = dir_.File("seed-out.txt");
    const testing_support::WatchedResult r = testing_support::RunWatched(run);
    ASSERT_EQ(r.status, 0) << testing_support::ReadLines(run.output_file).size() << " lines; seed run "
                           << Describe(r.status);
  }
  bool ok = false;
  const int seed_play_time = DumpNumber(seed + "/system.dat", "play_time", &ok);
  ASSERT_TRUE(ok) << "the seed's system data";
  std::string seed_slots;
  ASSERT_TRUE(testing_support::ReadFile(seed + "/gamesave.sav", &seed_slots)) << "the seed's quick save";

  for (size_t m = 0; m < std::size(kMoments); ++m) {
    const Moment& moment = kMoments[m];
    for (size_t k = 0; k < std::size(kSignals); ++k) {
      const Signal& signal = kSignals[k];
      for (bool second : {false, true}) {
        if (second && signal.number != SIGTERM) continue;
        // Under a sanitizer each moment takes one signal in turn, and a story voice a second one.
        if (testing_support::kSanitized && (second ? m != 2 : k != m % std::size(kSignals))) continue;
        const std::string row = std::string(moment.name) + ", " + signal.name + (second ? " twice" : "");
        SCOPED_TRACE(row);
        const std::string saves = dir_.File("saves");
        FileMark at_moment;
        testing_support::WatchedRun run;
        const auto play = [&] {
          fs::remove_all(saves);
          fs::copy(seed, saves);
          const std::string marker = dir_.File("moment.png");
          fs::remove(marker);
          std::string script = Script(moment);
          script.replace(script.find("MOMENT"), 6, marker);
          dir_.Write("input.txt", script);

          run = {};
          run.argv = {tool, "play", dir_.File("game"), "--save-dir", saves, "--input", dir_.File("input.txt")};
          run.env = env_;
          run.preload = false;
          run.output_file = dir_.File("out.txt");
          run.signal = signal.number;
          if (second) run.second_signal_after_s = 0.005;
          run.terminate_when = [&] {
            if (!fs::exists(marker)) return false;
            at_moment = Mark(saves + "/system.dat");
            return true;
          };
          run.wall_limit_s = 60;
          return testing_support::RunWatched(run);
        };
        const testing_support::WatchedResult r = Tried(play, second);
        std::string output;
        for (const std::string& line : testing_support::ReadLines(run.output_file)) output += line + "\n";
        ASSERT_TRUE(r.terminated) << "the route never came to the moment\n" << output;
        // The player counts its frames too: the request taken at one, the end after it.
        const int64_t frames = OutputNumber(run.output_file, "frames ");
        const int64_t asked_at = OutputNumber(run.output_file, "asked to end at frame ");
        const testing_support::EndOnRequest account = testing_support::EndOnRequestAccount(run.output_file);
        std::printf("%-26s %-7s %s signal to end %.3f s, frames after the request %lld, writes %lld\n", moment.name,
                    signal.name, second ? "twice" : "once ", second ? r.end_after_second_s : r.end_after_term_s,
                    account.frames, account.writes);
        std::fflush(stdout);
        EXPECT_LT(r.end_after_term_s, kLimitS) << "hang guard: from the signal to the end, s; " << Describe(r.status);
        if (!second) {
          EXPECT_GE(asked_at, 0) << "the game did not take the request\n" << output;
          EXPECT_LE(frames - asked_at, 1) << "the player's frames from the request to the end";
          ExpectWaitedForNothing(run.output_file, output);
        }
        if (second && !rows_.Made(row, r.end_after_second_s >= 0, "the run ended before its second signal")) {
          // Still a first signal's run: it ended as one.
          EXPECT_LE(account.frames, 1) << "frames the game ran after taking the request";
        } else if (second) {
          EXPECT_LT(r.end_after_second_s, kLimitS) << "hang guard: from the second signal to the end, s";
          // At once: by the signal itself, or by a quit that had nothing left to wait for.
          // (The player's own way out ends with the signal's status too: its account tells them apart.)
          if (account.frames < 0) {
            EXPECT_EQ(r.status, 128 + signal.number) << Describe(r.status);
          } else {
            EXPECT_LE(account.frames, 1) << Describe(r.status) << ", frames after the request";
          }
          // Ended at once, whether or not its exit write came first: what is on disk stays whole.
          DumpNumber(saves + "/system.dat", "play_time", &ok);
          EXPECT_TRUE(ok) << "the system data after the second signal";
        }
        if (!second) {
          rows_.Made(row, true);
          // The tool's status for a run the signal stopped, after the game's own way out.
          EXPECT_EQ(r.status, 128 + signal.number) << Describe(r.status) << "\n" << output;
          // The exit write: the system data written anew, with the play time of this run.
          EXPECT_TRUE(Changed(at_moment, Mark(saves + "/system.dat"))) << "system.dat was not written at the exit";
          const int play_time = DumpNumber(saves + "/system.dat", "play_time", &ok);
          EXPECT_TRUE(ok);
          EXPECT_GE(play_time, seed_play_time + frames * 16 / 1000 - 1)
              << "the play time of the run's " << frames << " frames";
        }
        // No save lost: the quick save is whole (the quick-save moment may have written it anew).
        std::string slots;
        EXPECT_TRUE(testing_support::ReadFile(saves + "/gamesave.sav", &slots));
        if (std::string(moment.name) != "a quick save") {
          EXPECT_TRUE(slots == seed_slots) << "gamesave.sav changed";
        }
        sample_test::SaveDump(saves + "/gamesave.sav", &ok);
        EXPECT_TRUE(ok) << "gamesave.sav after the signal";
      }
    }
  }
  END_TABLE_ROWS(rows_);
}

// The windowed game's own program (here headless, on its real frame timer and run loop), at the
// logo's greeting and at the title's: each signal once, then SIGTERM twice.
TEST_F(TerminationSignals, EndTheProgramDuringTheGreetingsWithItsExitWrite) {
  const std::string system_dat = dir_.File("home/.local/share/HOLLYWICK/TOBIRUNA/system.dat");
  struct When {
    const char* name;
    double after_s;  // from the start, of the program's own time
  };
  const When kWhen[] = {{"the logo's greeting", 2.0}, {"the title's greeting", 4.0}};
  for (size_t w = 0; w < std::size(kWhen); ++w) {
    const When& when = kWhen[w];
    for (size_t k = 0; k < std::size(kSignals); ++k) {
      const Signal& signal = kSignals[k];
      for (bool second : {false, true}) {
        if (second && signal.number != SIGTERM) continue;
        // Under a sanitizer: SIGTERM at the logo, SIGHUP and SIGTERM twice at the title.
        if (testing_support::kSanitized && (w == 0 ? second || k != 0 : !(second || k == 2))) continue;
        SCOPED_TRACE(std::string(when.name) + ", " + signal.name + (second ? " twice" : ""));
        FileMark at_signal;
        const auto start_game = [&] {
          fs::remove(system_dat);
          testing_support::WatchedRun run;
          run.argv = {std::string(testing_support::BinaryDir()) + "/morvane", "--install", dir_.File("game")};
          run.env = env_;
          run.preload = false;
          run.output_file = dir_.File("game-out.txt");
          run.signal = signal.number;
          if (second) run.second_signal_after_s = 0.005;
          // The moment in the program's own time: a busy machine that keeps it from the processors
          // does not bring the signal into an earlier step of its start.
          double own_s = 0;
          run.own_s = &own_s;
          run.terminate_when = [&] {
            if (own_s < when.after_s) return false;
            at_signal = Mark(system_dat);
            return true;
          };
          run.wall_limit_s = 2 * kLimitS;  // past the hang guard: a run still going then is killed
          return testing_support::RunWatched(run);
        };
        const testing_support::WatchedResult r = Tried(start_game, second);
        ASSERT_TRUE(r.terminated) << Describe(r.status);
        const std::string row = std::string(when.name) + ", " + signal.name + (second ? " twice" : "");
        std::string output;
        for (const std::string& line : testing_support::ReadLines(dir_.File("game-out.txt"))) output += line + "\n";
        const testing_support::EndOnRequest account = testing_support::EndOnRequestAccount(dir_.File("game-out.txt"));
        std::printf("%-28s %-6s %s signal to end %.3f s (the program), frames after the request %lld, writes %lld\n",
                    when.name, signal.name, second ? "twice" : "once ",
                    second ? r.end_after_second_s : r.end_after_term_s, account.frames, account.writes);
        std::fflush(stdout);
        EXPECT_LT(r.end_after_term_s, kLimitS) << "hang guard: from the signal to the end, s; " << Describe(r.status);
        if (second && rows_.Made(row, r.end_after_second_s >= 0, "the run ended before its second signal")) {
          EXPECT_LT(r.end_after_second_s, kLimitS) << "hang guard: from the second signal to the end, s";
          // (The player's own way out ends with the signal's status too: its account tells them apart.)
          if (account.frames < 0) {
            EXPECT_EQ(r.status, 128 + signal.number) << Describe(r.status);
          } else {
            EXPECT_LE(account.frames, 1) << Describe(r.status) << ", frames after the request";
          }
        } else if (second) {
          EXPECT_LE(account.frames, 1) << "frames the game ran after taking the request";
        } else {
          rows_.Made(row, true);
          ExpectWaitedForNothing(dir_.File("game-out.txt"), output);
          EXPECT_EQ(r.status, 0) << Describe(r.status);
          EXPECT_TRUE(Changed(at_signal, Mark(system_dat))) << "system.dat was not written at the exit";
          bool ok = false;
          const int play_time = DumpNumber(system_dat, "play_time", &ok);
          EXPECT_TRUE(ok) << "the system data written at the exit";
          // The frames the program counted came at most one each 16 ms: the play time holds them.
          EXPECT_GE(play_time, account.frames_in_all * 16 / 1000 - 1)
              << "the play time of the run's " << account.frames_in_all << " frames";
          EXPECT_GE(account.frames_in_all, 1) << "the program ran no frame";
        }
      }
    }
  }
  END_TABLE_ROWS(rows_);
}

}  // namespace
