// The real `morvane` binary asked to end (SIGTERM) where its main thread never comes back to take
// the request: blocked in a library at start-up, or behind the crash report's box. One signal ends
// it, by that signal, and the box's process with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/crash_report.h"
#include "tests/support/build_dirs.h"
#include "tests/support/frame_harness.h"
#include "tests/support/game_process.h"
#include "tests/support/sanitizers.h"
#include "tests/support/x_client.h"
#include "tests/support/x_display.h"

using testing_support::FrameHarness;
using testing_support::GameProcess;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Far above the 2 s a request may take (10 s in a sanitizer's build): only a run that hangs comes
// near it.
constexpr int kHangGuardMs = testing_support::kSanitized ? 100000 : 20000;

std::string Binary() {
  return std::string(testing_support::BinaryDir()) + "/morvane";
}

std::string Describe(int status) {
  if (status == -1) return "still running";
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The game headless, as the test's environment has it, standard error into a file.
class HeadlessGame {
 public:
  HeadlessGame(const std::string& folder, const std::string& stderr_file, const std::vector<std::string>& arguments)
      : stderr_file_(stderr_file) {
    const std::string binary = Binary();
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ != 0) return;
    const int fd = ::open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) ::dup2(fd, 2);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
    }
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("MORVANE_HEADLESS", "1", 1);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  ~HeadlessGame() {
    if (pid_ > 0 && status_ == -1) {
      ::kill(pid_, SIGKILL);
      Wait(5000);
    }
  }
  pid_t pid() const { return pid_; }
  // The wait status, or -1 when it still runs after ms.
  int Wait(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (status_ == -1) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        break;
      }
      if (Clock::now() >= until) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
  }
  std::string ErrorOutput() const { return ReadText(stderr_file_); }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string stderr_file_;
};

// The children of a process (from /proc), and whether a process still runs: one that ended and
// waits for its parent to collect it (a zombie) runs no more.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadText(e.path().string() + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent) {
      children.push_back(static_cast<pid_t>(std::stoi(name)));
    }
  }
  return children;
}

bool StillRuns(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  char state = 0;
  return std::sscanf(stat.c_str() + close + 1, " %c", &state) == 1 && state != 'Z' && state != 'X';
}

}  // namespace

// The font library's settings file a FIFO that nobody ever writes to: start-up blocks inside the
// library reading it. SIGTERM ends the game by SIGTERM, saying on standard error that the request
// was not served and the exit write was given up.
TEST(HeldEnd, ASignalEndsTheGameHeldInALibraryAtStartUp) {
  FrameHarness h;
  const std::string fifo = h.ConfigHome() + "/fontconfig/fonts.conf";
  fs::create_directories(h.ConfigHome() + "/fontconfig");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  h.RegisterInstall(h.InstallFolder());
  HeadlessGame game(h.StartFolder(), h.Root() + "/stderr.txt", {"--install", h.InstallFolder()});
  ASSERT_GT(game.pid(), 0);

  // The game has the FIFO open once a writer can open it; the writer then stays and writes
  // nothing, so the library's read waits for ever.
  int writer = -1;
  const auto until = Clock::now() + std::chrono::milliseconds(kHangGuardMs);
  while (writer < 0 && Clock::now() < until && game.Wait(0) == -1) {
    writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(writer, 0) << "the game never read " << fifo << "; " << Describe(game.Wait(0)) << "\n"
                       << game.ErrorOutput();

  const auto sent = Clock::now();
  ::kill(game.pid(), SIGTERM);
  const int status = game.Wait(kHangGuardMs);
  const double took = std::chrono::duration<double>(Clock::now() - sent).count();
  ::close(writer);
  std::printf("signal to end %.3f s\n", took);
  const std::string said = game.ErrorOutput();
  EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << Describe(status) << "\n" << said;
  EXPECT_NE(said.find(testing_support::kSanitized ? "morvane: SIGTERM not served within 10 s"
                                                  : "morvane: SIGTERM not served within 2 s"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("its exit write given up"), std::string::npos) << said;
}

// A fatal fault on the main thread of the game on a display: the crash box comes up, drawn by a
// process of its own. SIGTERM then ends the game by SIGTERM and the box's process with it.
TEST(CrashBoxDisplay, ASignalEndsTheGameAndItsBox) {
  if (!testing_support::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
  FrameHarness h;
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.Start(1024, 768)) << "Xvfb did not start";
  h.RegisterInstall(h.InstallFolder());
  ::setenv("MORVANE_FRAME_REPORT", "1", 1);
  GameProcess game(h.StartFolder(), h.Root() + "/stderr.txt");
  ::unsetenv("MORVANE_FRAME_REPORT");
  ASSERT_TRUE(game.started());
  // Its run loop presents frames.
  const auto until = Clock::now() + std::chrono::milliseconds(kHangGuardMs);
  while (testing_support::LastFramesPresented(game.ErrorOutput()) == 0 && game.Running() && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GT(testing_support::LastFramesPresented(game.ErrorOutput()), 0u) << game.ErrorOutput();

  // The fault, on the main thread (its thread number is the process's).
  pid_t game_pid = 0;
  for (pid_t child : ChildrenOf(::getpid())) {
    if (ReadText("/proc/" + std::to_string(child) + "/cmdline").rfind(Binary() + '\0', 0) == 0) game_pid = child;
  }
  ASSERT_GT(game_pid, 0);
  ASSERT_EQ(::syscall(SYS_tgkill, game_pid, game_pid, SIGSEGV), 0);

  testing_support::XClient x(server.display());
  ASSERT_TRUE(x.connected());
  // "例外処理"
  const std::string caption = "\xE4\xBE\x8B\xE5\xA4\x96\xE5\x87\xA6\xE7\x90\x86";
  pid_t box = 0;
  while (Clock::now() < until && game.Running()) {
    const std::vector<pid_t> children = ChildrenOf(game_pid);
    if (children.size() == 1 && x.FindWindow(caption) != 0) {
      box = children[0];
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GT(box, 0) << "no crash box; " << Describe(game.Wait(0)) << "\n" << game.ErrorOutput();
  EXPECT_NE(ReadText("/proc/" + std::to_string(box) + "/cmdline").find(kCrashBoxSwitch), std::string::npos);

  const auto sent = Clock::now();
  game.Signal(SIGTERM);
  const int status = game.Wait(kHangGuardMs);
  const double took = std::chrono::duration<double>(Clock::now() - sent).count();
  std::printf("signal to end %.3f s\n", took);
  EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << Describe(status) << "\n"
                                                                                  << game.ErrorOutput();
  // The box's process ends with the game (at once, or as soon as the kernel tells it its parent
  // went).
  const auto box_until = Clock::now() + std::chrono::seconds(5);
  while (StillRuns(box) && Clock::now() < box_until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(StillRuns(box)) << "the crash box's process " << box << " outlived the game";
  if (StillRuns(box)) ::kill(box, SIGKILL);
}
