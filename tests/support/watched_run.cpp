/*
 * Starts a program as a child with a chosen environment and redirected output, then polls it until
 * it exits, is killed at the limit, or has been signalled on request. KeptFromProcessors reads
 * each thread's schedstat wait under /proc and keeps the highest seen per thread, so an ended
 * thread still counts. OwnClock and the hang guard subtract the largest per-thread wait from wall
 * time, so a busy machine is not taken for a hang. The exit status, rusage processor time and peak
 * memory are reported afterwards.
 */
#include "tests/support/watched_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "tests/support/build_dirs.h"

namespace testing_support {

std::string FileShimPath() {
  return std::string(BinaryDir()) + "/tests/libmorvane_file_shim.so";
}

const KeptFromProcessors::Figures& KeptFromProcessors::Look() {
  const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
  if (DIR* d = ::opendir(tasks.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      // Skips the . and .. entries; every other entry is a thread id.
      if (e->d_name[0] == '.') continue;
      // The second figure: nanoseconds spent ready to run, waiting for a processor.
      std::ifstream in(tasks + "/" + e->d_name + "/schedstat");
      // schedstat holds time run, then time waited; a thread gone before the open fails the read
      // and keeps its old figure.
      unsigned long long ran = 0, waited = 0;
      if (in >> ran >> waited) {
        double& kept = waited_[std::stoll(e->d_name)];
        // Only ever raises a thread's figure, and a thread no longer listed keeps the last one
        // read.
        kept = std::max(kept, static_cast<double>(waited) / 1e9);
      }
    }
    ::closedir(d);
  }
  return waited_;
}

double KeptFromProcessors::Seconds(const Figures& mark) {
  double most = 0;
  for (const auto& [task, kept] : Look()) {
    const auto before = mark.find(task);
    // A thread missing from the mark counts from zero: mark {7: 0.5}, now {7: 0.9, 9: 0.3} gives
    // max(0.4, 0.3) = 0.4.
    most = std::max(most, kept - (before != mark.end() ? before->second : 0));
  }
  return most;
}

OwnClock::OwnClock(const std::vector<int>& pids) {
  for (const int pid : pids) {
    kept_.emplace_back(pid);
    // Each program's figures at construction are the mark its later waits are measured from.
    at_start_.push_back(kept_.back().Look());
  }
  start_ = std::chrono::steady_clock::now();
}

double OwnClock::Seconds() {
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  double kept = 0;
  for (size_t i = 0; i < kept_.size(); ++i) kept = std::max(kept, kept_[i].Seconds(at_start_[i]));
  // Wall time less the single largest wait over all programs: 10 s gone with waits of 2 s and 3 s
  // gives 7 s.
  return wall - kept;
}

WatchedResult RunWatched(const WatchedRun& run) {
  WatchedResult result;
  std::vector<std::string> env_text;
  // Copies the test's environment except LD_PRELOAD and any name the run sets itself, so no name
  // appears twice.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (run.env.count(name) == 0 && name != "LD_PRELOAD") env_text.push_back(entry);
  }
  for (const auto& [name, value] : run.env) env_text.push_back(name + "=" + value);
  if (run.preload) env_text.push_back("LD_PRELOAD=" + FileShimPath());
  std::vector<char*> envp, argv;
  // These pointers point into env_text and args, which must stay alive until execve.
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = run.argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = run.output_file.empty() ? "/dev/null" : run.output_file;

  const pid_t pid = ::fork();
  // A failed fork returns status -1 with terminated false.
  if (pid < 0) return result;
  if (pid == 0) {
    // O_CLOEXEC closes this descriptor at exec while the dup2 copies on 1 and 2 stay open.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    const int in = ::open("/dev/null", O_RDONLY);
    if (in >= 0) ::dup2(in, 0);
    // Exit 126 when the folder cannot be entered, 127 below when execve fails.
    if (!run.folder.empty() && ::chdir(run.folder.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  Clock::time_point term_sent, second_sent;
  bool second = false;
  int status = 0;
  rusage usage{};
  KeptFromProcessors kept(pid);
  // Each thread's figure when a signal went, for the time from it to the end.
  KeptFromProcessors::Figures kept_at_term, kept_at_second;
  double kept_since_term = 0, kept_since_second = 0;
  for (;;) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    const auto now = Clock::now();
    // A busy machine that keeps the program from the processors does not make it hang: the time
    // it stood ready to run is left out (looked at once the limit is passed, or when the caller
    // asks for the run's own time: an idle machine's run never pays for it otherwise).
    const double wall = std::chrono::duration<double>(now - start).count();
    if (wall > run.wall_limit_s || run.own_s != nullptr || result.terminated)
      result.kept_from_processors_s = kept.Seconds();
    // The waits since a signal, each thread's own (every millisecond from the signal on: a wait
    // is counted once it ends, and the program's last moments are in the last look).
    if (result.terminated) kept_since_term = kept.Seconds(kept_at_term);
    if (second) kept_since_second = kept.Seconds(kept_at_second);
    if (run.own_s != nullptr) *run.own_s = wall - result.kept_from_processors_s;
    // The signal goes once, at the first true answer; the figures taken then mark where the waits
    // since the signal start.
    if (!result.terminated && run.terminate_when && run.terminate_when()) {
      ::kill(pid, run.signal);
      result.terminated = true;
      term_sent = Clock::now();
      kept_at_term = kept.Look();
    }
    if (result.terminated && !second && run.second_signal_after_s >= 0 &&
        std::chrono::duration<double>(Clock::now() - term_sent).count() >= run.second_signal_after_s) {
      ::kill(pid, run.signal);
      second = true;
      second_sent = Clock::now();
      kept_at_second = kept.Look();
    }
    // The hang test uses own time: 70 s of wall clock with 15 s kept from processors is 55 s,
    // under a 60 s limit.
    if (wall - result.kept_from_processors_s > run.wall_limit_s) {
      ::kill(pid, SIGKILL);
      result.hung = true;
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    // Polls every millisecond after the signal so the end is timed closely, every 10 ms before it.
    std::this_thread::sleep_for(std::chrono::milliseconds(result.terminated ? 1 : 10));
  }
  const auto end = Clock::now();
  if (result.terminated) {
    result.end_after_term_s = std::chrono::duration<double>(end - term_sent).count() - kept_since_term;
  }
  if (second) {
    result.end_after_second_s = std::chrono::duration<double>(end - second_sent).count() - kept_since_second;
  }
  // A death by signal N maps to 128 + N, so SIGKILL gives 137; anything else gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  result.cpu_s = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  result.max_rss_kb = usage.ru_maxrss;
  return result;
}

std::vector<std::string> ReadLines(const std::string& path, bool complete_only) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (complete_only && in.eof()) break;  // no newline after it
    lines.push_back(line);
  }
  return lines;
}

EndOnRequest EndOnRequestAccount(const std::string& output_file) {
  EndOnRequest account;
  for (const std::string& line : ReadLines(output_file)) {
    const size_t at = line.find("INFO: ended on request: ");
    if (at == std::string::npos) continue;
    long long frames = -1, writes = -1, in_all = -1;
    // Frames and writes must both parse; a missing third field stays -1, and the last matching
    // line wins.
    if (std::sscanf(line.c_str() + at,
                    "INFO: ended on request: %lld frames and %lld writes after it, then the exit write (%lld frames",
                    &frames, &writes, &in_all) >= 2) {
      account = {frames, writes, in_all};
    }
  }
  return account;
}

}  // namespace testing_support
