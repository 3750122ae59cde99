/*
 * Reads per-thread figures for this process from Linux /proc. Voluntary context-switch counts come
 * from each task's status file, names from comm, and run state from stat. The exported functions
 * differ in which tasks they pick (the calling thread, one id, or a name prefix) and in what they
 * return when none matches.
 */
#include "tests/support/thread_activity.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace testing_support {
namespace {

int64_t SwitchesIn(const std::filesystem::path& status_file) {
  std::ifstream in(status_file);
  // A missing or unreadable file yields no lines, so the total stays 0.
  int64_t total = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
      // stoll skips the whitespace that follows the colon in the status line.
      total += std::stoll(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

std::string NameOf(const std::filesystem::path& task) {
  std::ifstream in(task / "comm");
  std::string name;
  // comm holds the name followed by a newline, which getline drops.
  std::getline(in, name);
  return name;
}

}  // namespace

int64_t OwnThreadSwitches() {
  // thread-self names the caller's own task, so no id is needed.
  return SwitchesIn("/proc/thread-self/status");
}

int OwnThreadId() {
  // The kernel thread id, the number used under /proc/self/task.
  return static_cast<int>(syscall(SYS_gettid));
}

int64_t ThreadSwitches(int tid) {
  const std::filesystem::path task = "/proc/self/task/" + std::to_string(tid);
  std::error_code error;
  // An exited thread has no task folder, hence -1.
  if (!std::filesystem::exists(task, error)) return -1;
  return SwitchesIn(task / "status");
}

bool WaitUntilAsleep(int tid, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  const std::string stat = "/proc/self/task/" + std::to_string(tid) + "/stat";
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(stat);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The state follows the name, which is in parentheses and may hold spaces.
    const size_t close = text.rfind(')');
    // In a stat line such as "1234 (my thread) S ...", the state letter is two characters past the
    // last ')'. Only S, interruptible sleep, counts as asleep.
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S') return true;
    // Polled every millisecond until the deadline; a file that cannot be read gives empty text and
    // is tried again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

int64_t NamedThreadSwitches(const std::string& name) {
  // Stays -1 until the first matching thread, then counts up from zero, so a single thread with 5
  // switches gives 5.
  int64_t total = -1;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (NameOf(task.path()).rfind(name, 0) != 0) continue;
    total = (total < 0 ? 0 : total) + SwitchesIn(task.path() / "status");
  }
  return total;
}

int CountThreads(const std::string& name) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    // An empty name matches every thread, since every string starts with it.
    if (NameOf(task.path()).rfind(name, 0) == 0) ++count;
  }
  return count;
}

}  // namespace testing_support
