// The test executables' entry point. The tests of an executable run one after another in one
// process: after each, the application object and the platform layer go back to where a new
// process starts. ctest still starts one process per test, so that one test's crash or hang
// cannot take the others along.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "game/screen_table.h"
#include "tests/support/process_reset.h"
#include "tests/support/program_starts.h"
#include "tests/support/thread_starts.h"

namespace {

class ProcessReset : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { testing_support::ResetProcessState(); }
};

// The labels choose what a run takes (`./test --quick` leaves real displays out, only `threads`
// runs again under ThreadSanitizer); they are given by name (tests/labels.cmake), and here each
// test is held to what it did: one that started threads, an X server or another program without
// the label for it fails, naming the label. ctest hands each test its labels in
// MORVANE_TEST_LABELS; a run by hand, without it, checks nothing.
class LabelCheck : public testing::EmptyTestEventListener {
  struct Done {
    int64_t threads;
    testing_support::ProgramStarts programs;
  };
  static Done Now() { return {testing_support::ThreadsStarted(), testing_support::ProgramsStarted()}; }

  void OnTestStart(const testing::TestInfo&) override { before_ = Now(); }
  void OnTestEnd(const testing::TestInfo& test) override {
    const char* labels = std::getenv("MORVANE_TEST_LABELS");
    if (labels == nullptr) return;
    std::set<std::string> carried;
    std::istringstream list(labels);
    for (std::string label; std::getline(list, label, ',');) carried.insert(label);
    const Done after = Now();
    const struct {
      const char* label;
      int64_t before, after;
      const char* what;
    } earned[] = {
        {"threads", before_.threads, after.threads, "starts threads"},
        {"real-display", before_.programs.x_servers, after.programs.x_servers, "starts an X server"},
        {"process", before_.programs.others, after.programs.others, "starts a program"},
    };
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    for (const auto& e : earned) {
      if (e.before < 0) continue;  // not counted in this build
      const bool did = e.after > e.before;
      if (did && carried.count(e.label) == 0) {
        ADD_FAILURE() << name << " " << e.what << " but has no `" << e.label
                      << "` label: name it so that the rule for it in tests/labels.cmake takes it"
                      << (e.label == std::string("process") ? " (the last program: " + after.programs.last + ")" : "");
      } else if (!did && carried.count(e.label) != 0 && test.result()->Passed()) {
        std::printf("note: %s carries the `%s` label but did not do what earns it (it %s)\n", name.c_str(), e.label,
                    e.what);
      }
    }
  }
  Done before_{};
};

// What each test cost, for the check that a test in the quick loop is not as costly as a slow one
// (scripts/test_times.py --slow-check): its processor time, user and system, of this process's
// threads and of every program it started and waited for, as the kernel counts them, and its
// wall time. A crowded machine stretches the wall time by however long the test's processes
// waited for a processor, unevenly from test to test; the processor time barely moves. ./test
// names the file in MORVANE_TEST_COSTS; each test appends its line with one write, so that the
// tests ctest runs side by side never mix their lines.
class CostRecord : public testing::EmptyTestEventListener {
  struct Spent {
    double processor = 0;
    std::chrono::steady_clock::time_point at;
  };
  static double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }
  static Spent Now() {
    Spent spent;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
      rusage usage{};
      if (getrusage(who, &usage) == 0) spent.processor += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    }
    spent.at = std::chrono::steady_clock::now();
    return spent;
  }

  void OnTestStart(const testing::TestInfo&) override { before_ = Now(); }
  void OnTestEnd(const testing::TestInfo& test) override {
    const char* path = std::getenv("MORVANE_TEST_COSTS");
    if (path == nullptr || *path == '\0') return;
    const Spent after = Now();
    const double wall = std::chrono::duration<double>(after.at - before_.at).count();
    char line[1024];
    const int length = std::snprintf(line, sizeof line, "%s.%s\t%.3f\t%.3f\n", test.test_suite_name(), test.name(),
                                     after.processor - before_.processor, wall);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof line) return;
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return;
    if (write(fd, line, static_cast<size_t>(length)) != length) {
      std::fprintf(stderr, "note: the cost of %s.%s was not recorded in %s\n", test.test_suite_name(), test.name(),
                   path);
    }
    close(fd);
  }
  Spent before_{};
};

}  // namespace

int main(int argc, char** argv) {
  InstallGameScreens();
  // Headless unless told otherwise, as ctest runs them: a test never meets the developer's display.
  // Nor can it open a window there: the only display it finds is an X server it starts itself,
  // which the `real-display` check sees.
  setenv("MORVANE_HEADLESS", "1", 0);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  testing::InitGoogleTest(&argc, argv);
  testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
  // Test ends reach the listeners last appended first: the check comes after the reset (which
  // ends the render thread) and before the printer writes the test's result line.
  // The cost is taken after the reset too, which ends the engine's threads.
  listeners.Append(new CostRecord);
  listeners.Append(new LabelCheck);
  listeners.Append(new ProcessReset);
  return RUN_ALL_TESTS();
}
