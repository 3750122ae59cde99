// The test executables' entry point. The tests of an executable run one after another in one
// process: after each, the application object and the platform layer go back to where a new
// process starts. ctest still starts one process per test, so that one test's crash or hang
// cannot take the others along.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/screen_table.h"
#include "tests/support/process_reset.h"

namespace {

class ProcessReset : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { testing_support::ResetProcessState(); }
};

}  // namespace

int main(int argc, char** argv) {
  InstallGameScreens();
  // Headless unless told otherwise, as ctest runs them: a test never meets the developer's display.
  setenv("MORVANE_HEADLESS", "1", 0);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ProcessReset);
  return RUN_ALL_TESTS();
}
