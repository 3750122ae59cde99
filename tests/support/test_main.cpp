// The test executables' entry point. The tests of an executable run one after another in one
// process: after each, the application object and the platform layer go back to where a new
// process starts. ctest still starts one process per test, so that one test's crash or hang
// cannot take the others along.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "game/screen_table.h"
#include "tests/support/process_reset.h"
#include "tests/support/thread_starts.h"

namespace {

class ProcessReset : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { testing_support::ResetProcessState(); }
};

// Only the tests labelled `threads` run again under ThreadSanitizer, and the labels follow the
// tests' names (tests/labels.cmake): a test that starts a thread under a name the rule misses
// fails here instead of silently leaving that pass. ctest hands each test its labels in
// MORVANE_TEST_LABELS; a run by hand, without it, checks nothing.
class ThreadLabelCheck : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { started_ = testing_support::ThreadsStarted(); }
  void OnTestEnd(const testing::TestInfo& test) override {
    const char* labels = std::getenv("MORVANE_TEST_LABELS");
    if (labels == nullptr || started_ < 0 || testing_support::ThreadsStarted() <= started_) return;
    std::istringstream list(labels);
    for (std::string label; std::getline(list, label, ',');) {
      if (label == "threads") return;
    }
    ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                  << " starts threads but has no `threads` label, so ThreadSanitizer never runs it: "
                     "name it so that the threads rule in tests/labels.cmake takes it";
  }
  int64_t started_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  InstallGameScreens();
  // Headless unless told otherwise, as ctest runs them: a test never meets the developer's display.
  setenv("MORVANE_HEADLESS", "1", 0);
  testing::InitGoogleTest(&argc, argv);
  testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
  // Test ends reach the listeners last appended first: the check comes after the reset (which
  // ends the render thread) and before the printer writes the test's result line.
  listeners.Append(new ThreadLabelCheck);
  listeners.Append(new ProcessReset);
  return RUN_ALL_TESTS();
}
