// The real `morvane` binary started where there is no display (over ssh, in a plain console) and
// with the switches a person types: it says what is wrong and ends at once, never running unseen
// or waiting on a box nobody can see.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/instance_lock.h"
#include "tests/support/build_dirs.h"
#include "tests/support/command_run.h"
#include "tests/support/frame_harness.h"
#include "tests/support/game_process.h"

using testing_support::FrameHarness;
using testing_support::GameProcess;

namespace {

constexpr char kNoDisplay[] = "no display: set DISPLAY";
// "多重起動エラー", "正しくインストールされていません", "メインウィンドウ"
constexpr char kSecondCopyCaption[] =
    "\xE5\xA4\x9A\xE9\x87\x8D\xE8\xB5\xB7\xE5\x8B\x95\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC";
constexpr char kNotInstalled[] =
    "\xE6\xAD\xA3\xE3\x81\x97\xE3\x81\x8F\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC\xE3\x83\xAB\xE3"
    "\x81\x95\xE3\x82\x8C\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93";
constexpr char kMainWindow[] =
    "\xE3\x83\xA1\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xA6\xE3\x82\xA3\xE3\x83\xB3\xE3\x83\x89\xE3\x82\xA6";
// "多重起動を確かめるファイルが使えません"
constexpr char kLockFileUnusable[] =
    "\xE5\xA4\x9A\xE9\x87\x8D\xE8\xB5\xB7\xE5\x8B\x95\xE3\x82\x92\xE7\xA2\xBA\xE3\x81\x8B\xE3\x82\x81\xE3\x82"
    "\x8B\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\x8C\xE4\xBD\xBF\xE3\x81\x88\xE3\x81\xBE\xE3\x81"
    "\x9B\xE3\x82\x93";

// Why, as the box gives it.
constexpr char kFolderReason[] = "理由: フォルダです";
constexpr char kLinkReason[] = "理由: シンボリックリンクです(リンク先: ";

std::string Describe(int status) {
  if (status == -1) return "still running";
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

void ForgetTheDisplay() {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  // The display library then picks its own driver, as it does for a person.
  ::unsetenv("SDL_VIDEODRIVER");
}

std::string Binary() {
  return std::string(testing_support::BinaryDir()) + "/morvane";
}

}  // namespace

// Installed, not installed, a second copy, an unknown switch, the lock's file unusable: each ends
// within two seconds with a failure status, the display's absence named and its own box's text on
// standard error (the lock's file named with the reason).
TEST(NoDisplay, TheGameEndsAtOnceWithAFailureSayingWhy) {
  enum class Lock { kFree, kHeld, kFolder, kLinkToNowhere };
  struct Case {
    const char* name;
    bool installed;
    Lock lock;
    std::vector<std::string> extra_arguments;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"installed", true, Lock::kFree, {}, {kNoDisplay, kMainWindow}},
      {"not installed", false, Lock::kFree, {}, {kNoDisplay, kNotInstalled}},
      {"second copy", true, Lock::kHeld, {}, {kNoDisplay, kSecondCopyCaption}},
      {"unknown switch", true, Lock::kFree, {"--windowed"}, {"unknown switch '--windowed'", kNoDisplay, kMainWindow}},
      {"lock file a folder", true, Lock::kFolder, {}, {kLockFileUnusable, kFolderReason}},
      {"lock file a link to nowhere", true, Lock::kLinkToNowhere, {}, {kLockFileUnusable, kLinkReason}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameHarness h;
    ForgetTheDisplay();
    std::vector<std::string> arguments;
    if (c.installed) arguments = {"--install", h.InstallFolder()};
    arguments.insert(arguments.end(), c.extra_arguments.begin(), c.extra_arguments.end());
    plat::InstanceLock first;
    if (c.lock == Lock::kHeld) {
      ASSERT_EQ(first.Acquire("tobiruna"), plat::InstanceLock::Result::kAcquired);
    }
    const std::string lock_file = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tobiruna.lock";
    if (c.lock == Lock::kFolder) std::filesystem::create_directory(lock_file);
    if (c.lock == Lock::kLinkToNowhere) std::filesystem::create_symlink(h.Root() + "/gone/tobiruna.lock", lock_file);

    GameProcess game(h.StartFolder(), h.Root() + "/stderr.txt", arguments);
    ASSERT_TRUE(game.started());
    const int status = game.Wait(2000);
    const std::string said = game.ErrorOutput();
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 1) << Describe(status) << "\n" << said;
    for (const std::string& text : c.said) EXPECT_NE(said.find(text), std::string::npos) << text << "\n" << said;
    if (c.lock == Lock::kFolder || c.lock == Lock::kLinkToNowhere) {
      EXPECT_NE(said.find(lock_file + "\n"), std::string::npos) << "the lock's file is not named\n" << said;
    }
  }
}

// Locks the file system refuses (a network folder without its lock service) cannot be mended by
// deleting the lock's file: the box says why in its own language and asks for a folder where locks
// work; the system's own words go to the trace only.
TEST(NoDisplay, LocksRefusedAreToldWithWhatWouldHelp) {
  if (std::system("strace -f -o /dev/null true 2>/dev/null") != 0) GTEST_SKIP() << "strace cannot trace here";
  FrameHarness h;
  // LeakSanitizer cannot work under a tracer: a sanitizer's build leaves it out there.
  const testing_support::CommandResult run = testing_support::RunCommand(
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u MORVANE_HEADLESS MORVANE_TRACE=1 "
      "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" timeout 20 strace -f -o /dev/null -e "
      "trace=flock -e inject=flock:error=ENOLCK '" +
      Binary() + "' --install '" + h.InstallFolder() + "'");
  EXPECT_EQ(run.status, 1) << run.output;
  const std::string lock_file = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tobiruna.lock";
  const std::string told = std::string(kLockFileUnusable) + "\nファイル: " + lock_file +
                           "\n理由: ロックできません: このドライブではロックが使えません\n"
                           "自分だけが書き込めてロックの使えるフォルダを環境変数 XDG_RUNTIME_DIR "
                           "に指定してから起動し直してください";
  EXPECT_NE(run.output.find(told), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("削除"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("no locks available"), std::string::npos) << "the system's words, in the trace\n"
                                                                      << run.output;
}

// --help and -h list every switch on standard output and start nothing: no display, no install
// folder, no save folder needed or made.
TEST(CommandLine, HelpListsTheSwitchesAndStartsNothing) {
  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    FrameHarness h;
    const testing_support::CommandResult run = testing_support::RunCommand(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u MORVANE_HEADLESS timeout 5 '" + Binary() + "' " + help,
        /*with_errors=*/false);
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line : {"--install DIR", "--select-scene", "--crash-box", "-h, --help"}) {
      EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(h.DataHome() + "/HOLLYWICK")) << "the game started";
  }
}

// "--install" with nothing after it is refused, not taken as no switch at all.
TEST(CommandLine, InstallWithoutAFolderIsRefused) {
  FrameHarness h;
  const testing_support::CommandResult run = testing_support::RunCommand(
      "env -u DISPLAY -u WAYLAND_DISPLAY -u MORVANE_HEADLESS timeout 5 '" + Binary() + "' --install");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("--install needs the install folder"), std::string::npos) << run.output;
}
