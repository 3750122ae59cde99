// morvane-tool install: the registration an installer makes, which start-up then finds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/app/morvane.h"
#include "tests/support/frame_harness.h"
#include "tests/support/tool_path.h"

using testing_support::FrameHarness;

namespace {

int RunTool(const FrameHarness& h, const std::string& args) {
  const std::string command = std::string("XDG_CONFIG_HOME='") + h.ConfigHome() + "' '" +
                              testing_support::MorvaneToolPath() + "' " + args + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return (status & 0x7F) == 0 ? (status >> 8) & 0xFF : -1;
}

}  // namespace

TEST(InstallTool, RegistersTheFolderThatStartUpThenUses) {
  FrameHarness h;
  EXPECT_EQ(RunTool(h, "install '" + h.InstallFolder() + "/.'"), 0);
  ASSERT_TRUE(h.StartUnregistered());
  EXPECT_EQ(h.App().Scenario().ini_config.install_folder, h.InstallFolder());
}

TEST(InstallTool, RefusesWhatIsNotAFolder) {
  FrameHarness h;
  const std::string file = h.WriteInstallFile("Morvane.ini", "[general]\n");
  EXPECT_EQ(RunTool(h, "install '" + file + "'"), 1);
  EXPECT_EQ(RunTool(h, "install '" + h.Root() + "/missing'"), 1);
  EXPECT_EQ(RunTool(h, "install"), 2);
  EXPECT_FALSE(h.StartUnregistered());
}
