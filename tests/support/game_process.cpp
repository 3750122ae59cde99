/*
 * Starts the game binary in a forked child, with standard input and output on /dev/null and
 * standard error in a file, then tracks that child by pid. Running polls it with waitpid and keeps
 * the first status it reaps in status_, which every later call reads back instead of waiting
 * again. Signal, Suspend, Wait and the destructor all go through Running. Wait measures the game's
 * own time through Clock, which also counts the X server named by DrawsOn.
 */
#include "tests/support/game_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/build_dirs.h"
#include "tests/support/watched_run.h"

namespace testing_support {

GameProcess::GameProcess(const std::string& folder, const std::string& stderr_file,
                         const std::vector<std::string>& arguments)
    : stderr_file_(stderr_file) {
  const std::string binary = std::string(testing_support::BinaryDir()) + "/morvane";
  // In the sanitizer build the game checks its leaks at exit: the session-bus buffer libdbus never
  // frees is not the game's (the test processes suppress it the same way).
  const std::string suppressions = stderr_file + ".lsan";
  std::ofstream(suppressions) << "leak:libdbus-1.so\n";
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  // A failed fork leaves pid_ at -1, so started() is false and Running never waits.
  if (pid < 0) return;
  if (pid == 0) {
    const int fd = open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
    }
    // The exit codes 126 (folder) and 127 (exec) reach the test as the wait status.
    if (chdir(folder.c_str()) != 0) _exit(126);
    // The game a person starts is not the tests' headless one, and it never outlives the test.
    unsetenv("MORVANE_HEADLESS");
    setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    // Kills the game if the test process dies first.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  pid_ = pid;
}

GameProcess::~GameProcess() {
  if (Running()) {
    kill(pid_, SIGKILL);
    Wait(5000);
  }
}

bool GameProcess::Running() {
  // Once a status is kept, the pid has been reaped and cannot be waited for again.
  if (pid_ <= 0 || status_ != -1) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = status;
    return false;
  }
  return true;
}

void GameProcess::Signal(int signal) {
  if (Running()) kill(pid_, signal);
}

bool GameProcess::Suspend() {
  if (!Running()) return false;
  kill(pid_, SIGSTOP);
  int status = 0;
  pid_t got;
  // WUNTRACED returns when the game stops as well as when it ends; interrupted waits are retried.
  while ((got = waitpid(pid_, &status, WUNTRACED)) == -1 && errno == EINTR) {
  }
  if (got != pid_) return false;
  if (WIFSTOPPED(status)) return true;
  status_ = status;  // it ended before it could stop
  return false;
}

void GameProcess::Resume() {
  Signal(SIGCONT);
}

OwnClock GameProcess::Clock() const {
  return server_pid_ > 0 ? OwnClock(std::vector<int>{pid_, server_pid_}) : OwnClock(pid_);
}

int GameProcess::Wait(int ms, double* own_s) {
  if (!Running()) {
    if (own_s != nullptr) *own_s = 0;
    return status_;
  }
  OwnClock clock = Clock();
  double own = 0;
  while (Running()) {
    own = clock.Seconds();
    // With ms 5000 the loop stops once the game has used 5 s of its own time, and -1 is returned
    // if it still runs.
    if (own * 1000 >= ms) break;
    // The poll is finer when own_s is asked for, so the reported time overshoots the end by less.
    std::this_thread::sleep_for(std::chrono::milliseconds(own_s != nullptr ? 1 : 10));
  }
  if (own_s != nullptr) *own_s = status_ != -1 ? clock.Seconds() : own;
  return status_;
}

std::string GameProcess::ErrorOutput() const {
  std::ifstream in(stderr_file_, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

unsigned long LastFramesPresented(const std::string& error_output) {
  static constexpr char kTag[] = "frames presented: ";
  const size_t at = error_output.rfind(kTag);
  if (at == std::string::npos) return 0;
  // sizeof kTag counts the closing null, hence the -1: "frames presented: 42" parses as 42, and a
  // tag with no digits after it gives 0.
  return std::strtoul(error_output.c_str() + at + sizeof kTag - 1, nullptr, 10);
}

}  // namespace testing_support
