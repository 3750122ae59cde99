// Start-up with a data file that is a FIFO: the game treats it as a file it cannot read instead of
// waiting forever for a writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/app/morvane.h"
#include "tests/support/frame_harness.h"
#include "tests/support/odd_files.h"

using testing_support::FrameHarness;

namespace {

void StartWithAFifo(FrameHarness& h, const std::string& folder, const char* name) {
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(testing_support::MakeOddFile(testing_support::OddFile::kFifo, folder + "/" + name));
  ASSERT_TRUE(h.Start());
  h.Step(2);
}

}  // namespace

TEST(FifoDataFiles, SettingsFileIsTakenAsMissing) {
  FrameHarness h;
  StartWithAFifo(h, h.InstallFolder(), "Morvane.ini");
}

// Read as missing and never written into: it is moved to the first backup, as the old file always
// is, and a new file takes its name without a box.
TEST(FifoDataFiles, SystemDataIsTakenAsMissingAndMovedToTheFirstBackup) {
  FrameHarness h;
  const std::string folder = h.DataHome() + "/HOLLYWICK/TOBIRUNA";
  StartWithAFifo(h, folder, "system.dat");
  EXPECT_TRUE(std::filesystem::is_fifo(folder + "/system.da0"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/system.dat"));
  EXPECT_TRUE(h.Boxes().empty());
}
