// Start-up with a data file that is a FIFO: the game treats it as a file it cannot read instead of
// waiting forever for a writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/app/morvane.h"
#include "engine/data/save_texts.h"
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

// Taken as a damaged file, never read or written into: the damaged file's box names it, it is
// moved to the first backup, as the old file always is, and a new file takes its name.
TEST(FifoDataFiles, SystemDataIsTakenAsDamagedAndMovedToTheFirstBackup) {
  FrameHarness h;
  const std::string folder = h.DataHome() + "/HOLLYWICK/TOBIRUNA";
  StartWithAFifo(h, folder, "system.dat");
  EXPECT_TRUE(std::filesystem::is_fifo(folder + "/system.da0"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/system.dat"));
  ASSERT_EQ(h.Boxes().size(), 1u);
  EXPECT_EQ(h.Boxes()[0].text.find(save_texts::kSysDamaged), 0u) << h.Boxes()[0].text;
  EXPECT_NE(h.Boxes()[0].text.find(folder + "/system.dat"), std::string::npos) << h.Boxes()[0].text;
}

// Every cursor file a FIFO: each is passed over and named on standard error, once each, not only
// the last one read.
TEST(FifoDataFiles, EachCursorFilePassedOverIsNamedOnce) {
  FrameHarness h;
  std::filesystem::create_directories(h.StartFolder());
  const char* const names[] = {"cur_norm.cur", "cur_press.cur", "cross.cur"};
  for (const char* name : names) {
    ASSERT_TRUE(testing_support::MakeOddFile(testing_support::OddFile::kFifo, h.StartFolder() + "/" + name));
  }
  testing::internal::CaptureStderr();
  const bool started = h.Start();
  h.Step(2);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started);
  for (const char* name : names) {
    const std::string line = h.StartFolder() + "/" + name + " passed over: ";
    const size_t first = said.find(line);
    EXPECT_NE(first, std::string::npos) << name << " is not named in:\n" << said;
    if (first != std::string::npos) {
      EXPECT_EQ(said.find(line, first + 1), std::string::npos) << name << " twice:\n" << said;
    }
  }
}
