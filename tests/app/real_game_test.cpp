// The real `morvane` binary on an X server of its own, as a person plays it: it starts, keeps
// presenting frames while the pointer moves and keys are pressed, and ends cleanly when its
// window is closed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/frame_harness.h"
#include "tests/support/game_process.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watched_run.h"
#include "tests/support/x_client.h"
#include "tests/support/x_display.h"

using testing_support::FrameHarness;
using testing_support::GameProcess;
using testing_support::OwnClock;
using testing_support::XClient;
using testing_support::XvfbServer;

namespace {

constexpr char kGameTitle[] = "Version: 1.0.0.0";
// The caption of the quit confirmation, as its box shows it.
constexpr char kConfirmCaption[] = "\xE7\xA2\xBA\xE8\xAA\x8D";
// The caption of the error boxes (the small data set has no voices, so the logo's greeting, the
// title's call and the quit's spoken question each report one).
constexpr char kErrorCaption[] = "\xE3\x82\xB7\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xA0\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC";

using Clock = std::chrono::steady_clock;
// The game reports every tenth frame presented, a sixth of a second at sixty frames a second; a
// frozen loop shows as no report for ten times that of the game's own time (the time the game or
// the X server it waits on stood ready to run while others had the processors left out).
constexpr double kCheckS = 1.7;

// The waits below are hang guards in the game's own time: a busy machine that keeps it or its X
// server from the processors slows what it shows without hanging it.
unsigned long WaitForWindow(XClient& x, const std::string& title, GameProcess& game, int ms) {
  OwnClock own = game.Clock();
  while (own.Seconds() * 1000 < ms && game.Running()) {
    if (unsigned long w = x.FindWindow(title)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// Waits for the confirmation box, answering the error boxes that come before it with Enter.
unsigned long WaitForConfirmation(XClient& x, GameProcess& game) {
  OwnClock own = game.Clock();
  while (own.Seconds() < 10 && game.Running()) {
    if (unsigned long box = x.FindWindow(kConfirmCaption)) return box;
    if (unsigned long error = x.FindWindow(kErrorCaption)) {
      x.PressKey(error, "Return");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// Waits (at most 10 s) until the game has presented `frames` frames: its loop runs.
void WaitForFrames(GameProcess& game, unsigned long frames) {
  OwnClock own = game.Clock();
  while (testing_support::LastFramesPresented(game.ErrorOutput()) < frames && own.Seconds() < 10 && game.Running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string Describe(int status) {
  if (status == -1) return "still running";
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

class RealGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    ASSERT_TRUE(server_.Start(1024, 768)) << "Xvfb did not start";
    h_.RegisterInstall(h_.InstallFolder());
    ::setenv("MORVANE_FRAME_REPORT", "1", 1);
    // The frames presented tell that the loop runs; a still screen would present none.
    ::setenv("MORVANE_DRAW_EVERY_FRAME", "1", 1);
  }

  FrameHarness h_;
  XvfbServer server_;
};

TEST_F(RealGame, RunsWithInputKeepsPresentingAndClosesCleanly) {
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    GameProcess game(h_.StartFolder(), h_.Root() + "/stderr.txt");
    game.DrawsOn(server_.pid());
    ASSERT_TRUE(game.started());
    XClient x(server_.display());
    ASSERT_TRUE(x.connected());
    unsigned long window = WaitForWindow(x, kGameTitle, game, 30000);
    ASSERT_NE(window, 0u) << Describe(game.Wait(0)) << "\n" << game.ErrorOutput();

    // Start-up goes on for a while after the window shows (longer in the sanitizer builds).
    const auto started = Clock::now();
    while (testing_support::LastFramesPresented(game.ErrorOutput()) == 0 && game.Running() &&
           Clock::now() - started < std::chrono::seconds(30)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // Two checks' worth of a person's pointer and keys; the frames keep coming all along.
    static constexpr const char* kKeys[] = {"Down", "Up", "Left", "Right", "Shift_L", "Control_L"};
    OwnClock own = game.Clock();
    double next_check = kCheckS;
    unsigned long frames = 0;
    int checks = 0;
    for (int step = 0; checks < 2 && own.Seconds() < 30 * kCheckS; ++step) {
      // The logo's greeting and the title's call have no voice in the small data set: their
      // error boxes hold the game until answered, which is no freeze of the loop.
      if (unsigned long error = x.FindWindow(kErrorCaption)) {
        x.PressKey(error, "Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        next_check = own.Seconds() + kCheckS;
        continue;
      }
      x.MovePointer(window, (step * 37) % 800, (step * 53) % 600);
      if (step % 3 == 0) x.PressKey(window, kKeys[step / 3 % 6]);
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
      if (own.Seconds() >= next_check) {
        const unsigned long now = testing_support::LastFramesPresented(game.ErrorOutput());
        ASSERT_GT(now, frames) << "no frame presented for " << kCheckS << " s of the game's own time\n"
                               << game.ErrorOutput();
        frames = now;
        next_check += kCheckS;
        ++checks;
      }
      ASSERT_TRUE(game.Running()) << Describe(game.Wait(0)) << "\n" << game.ErrorOutput();
    }
    ASSERT_EQ(checks, 2) << "boxes kept coming\n" << game.ErrorOutput();
    EXPECT_GE(frames, 30u);

    // Closing asks first; the answer OK ends the game. (The display library may have made the
    // window anew when it first drew into it.)
    window = x.FindWindow(kGameTitle);
    x.RequestClose(window);
    const unsigned long box = WaitForConfirmation(x, game);
    ASSERT_NE(box, 0u) << Describe(game.Wait(0)) << "\n" << game.ErrorOutput();
    // The display library gives a new window the keyboard a little after it shows: a key pressed
    // before that reaches the game's window and the box never sees it. A person presses again.
    int status = -1;
    for (int press = 0; press < 10 && status == -1; ++press) {
      x.PressKey(box, "Return");
      status = game.Wait(1000);
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status) << "\n" << game.ErrorOutput();
  }
}

// SIGTERM (logout, kill) and SIGINT (Ctrl+C in a terminal) end the game without a question, and
// what the exit writes is written.
TEST_F(RealGame, EndsOnTerminationSignalsWritingItsData) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    const std::filesystem::path system_dat = h_.DataHome() + "/HOLLYWICK/TOBIRUNA/system.dat";
    std::filesystem::remove(system_dat);
    GameProcess game(h_.StartFolder(), h_.Root() + "/stderr.txt");
    game.DrawsOn(server_.pid());
    XClient x(server_.display());
    ASSERT_NE(WaitForWindow(x, kGameTitle, game, 30000), 0u) << game.ErrorOutput();
    WaitForFrames(game, 20);
    game.Signal(signal);
    const int status = game.Wait(10000);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status) << "\n" << game.ErrorOutput();
    EXPECT_TRUE(std::filesystem::exists(system_dat));
  }
}

// A settings file of gigabytes (sparse: a damaged disk, a mistaken copy) is passed over at once and
// named, the game runs on its defaults, and SIGTERM still ends it within half a second.
TEST_F(RealGame, AHugeSettingsFileIsPassedOverAndSigtermStillEndsTheGameAtOnce) {
  const std::string settings = h_.InstallFolder() + "/Morvane.ini";
  std::ofstream(settings, std::ios::app).close();
  std::filesystem::resize_file(settings, 3ull << 30);
  GameProcess game(h_.StartFolder(), h_.Root() + "/stderr.txt");
  game.DrawsOn(server_.pid());
  XClient x(server_.display());
  ASSERT_NE(WaitForWindow(x, kGameTitle, game, 30000), 0u) << game.ErrorOutput();
  WaitForFrames(game, 20);
  EXPECT_NE(game.ErrorOutput().find(settings + " passed over: it is larger than"), std::string::npos)
      << game.ErrorOutput();
  game.Signal(SIGTERM);
  double seconds = 0;
  const int status = game.Wait(10000, &seconds);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status) << "\n" << game.ErrorOutput();
  EXPECT_LT(seconds, testing_support::kTerminationLimitS) << "from SIGTERM to the end, in the game's own time";
}

// SIGTERM at any moment of start-up ends the game within seconds: early, by the signal itself;
// once the run loop can take it, cleanly.
TEST_F(RealGame, EndsOnSigtermAtAnyMomentOfStartUp) {
  for (int delay_ms : {0, 20, 60, 150, 300, 600, 1200}) {
    SCOPED_TRACE("SIGTERM after " + std::to_string(delay_ms) + " ms");
    GameProcess game(h_.StartFolder(), h_.Root() + "/stderr.txt");
    game.DrawsOn(server_.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    game.Signal(SIGTERM);
    const int status = game.Wait(8000);
    ASSERT_NE(status, -1) << game.ErrorOutput();
    EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 0) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM))
        << Describe(status) << "\n"
        << game.ErrorOutput();
  }
}

// A question on screen does not hold the end back: SIGTERM while the quit box is up still ends
// the game cleanly.
TEST_F(RealGame, EndsOnSigtermWhileItsQuestionIsOnScreen) {
  GameProcess game(h_.StartFolder(), h_.Root() + "/stderr.txt");
  game.DrawsOn(server_.pid());
  XClient x(server_.display());
  ASSERT_NE(WaitForWindow(x, kGameTitle, game, 30000), 0u) << game.ErrorOutput();
  WaitForFrames(game, 20);
  x.RequestClose(x.FindWindow(kGameTitle));
  ASSERT_NE(WaitForConfirmation(x, game), 0u) << game.ErrorOutput();
  game.Signal(SIGTERM);
  const int status = game.Wait(10000);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status) << "\n" << game.ErrorOutput();
}

// A file-size limit smaller than the system data makes its write fail as a full disk does: the
// box says so, the game goes on and ends normally, and the file of the last run stays whole with
// no half-written copy beside it.
TEST_F(RealGame, AFileSizeLimitFailsTheWriteWithItsBoxAndKeepsTheFileWhole) {
  const std::filesystem::path folder = h_.DataHome() + "/HOLLYWICK/TOBIRUNA";
  const auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  {
    GameProcess game(h_.StartFolder(), h_.Root() + "/stderr.txt");
    game.DrawsOn(server_.pid());
    XClient x(server_.display());
    ASSERT_NE(WaitForWindow(x, kGameTitle, game, 30000), 0u) << game.ErrorOutput();
    game.Signal(SIGTERM);
    ASSERT_EQ(game.Wait(10000), 0) << game.ErrorOutput();
  }
  const std::string before = read(folder / "system.dat");
  ASSERT_GT(before.size(), 16u * 1024) << "the data must outgrow the limit";

  // The limit is inherited by the game; the test's own process has it only while starting it.
  rlimit saved = {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 16 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  GameProcess game(h_.StartFolder(), h_.Root() + "/stderr2.txt");
  game.DrawsOn(server_.pid());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  XClient x(server_.display());
  bool signalled = false;
  OwnClock own = game.Clock();
  while (game.Running() && own.Seconds() < 30) {
    // Boxes hold the game until answered: the write's, and the small data set's missing voices.
    if (unsigned long error = x.FindWindow(kErrorCaption)) {
      x.PressKey(error, "Return");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!signalled && x.FindWindow(kGameTitle) != 0 && testing_support::LastFramesPresented(game.ErrorOutput()) > 0) {
      game.Signal(SIGTERM);
      signalled = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const int status = game.Wait(5000);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status) << "\n" << game.ErrorOutput();
  EXPECT_NE(game.ErrorOutput().find("SystemData\xE3\x81\xAE\xE6\x9B\xB8\xE3\x81\x8D\xE5\x87\xBA\xE3\x81\x97\xE3\x81\xAB"
                                    "\xE5\xA4\xB1\xE6\x95\x97\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F"),
            std::string::npos)
      << game.ErrorOutput();
  EXPECT_TRUE(read(folder / "system.dat") == before) << "the last run's file is as it was";
  EXPECT_EQ(testing_support::WriterTemporaries(folder.string()), std::vector<std::string>{});
}
