#include "tests/support/thread_activity.h"

#include <filesystem>
#include <fstream>

namespace testing_support {
namespace {

int64_t SwitchesIn(const std::filesystem::path& status_file) {
  std::ifstream in(status_file);
  int64_t total = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      total += std::stoll(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

std::string NameOf(const std::filesystem::path& task) {
  std::ifstream in(task / "comm");
  std::string name;
  std::getline(in, name);
  return name;
}

}  // namespace

int64_t OwnThreadSwitches() {
  return SwitchesIn("/proc/thread-self/status");
}

int64_t NamedThreadSwitches(const std::string& name) {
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
    if (NameOf(task.path()).rfind(name, 0) == 0) ++count;
  }
  return count;
}

}  // namespace testing_support
