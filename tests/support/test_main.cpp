// The test executables' entry point. The tests of an executable run one after another in one
// process: after each, the application object and the platform layer go back to where a new
// process starts. ctest still starts one process per test, so that one test's crash or hang
// cannot take the others along.
#include <gtest/gtest.h>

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
  listeners.Append(new LabelCheck);
  listeners.Append(new ProcessReset);
  return RUN_ALL_TESTS();
}
