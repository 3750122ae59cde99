// morvane-tool install: the registration an installer makes, which start-up then finds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/morvane.h"
#include "platform/system/codepage.h"
#include "tests/support/command_run.h"
#include "tests/support/frame_harness.h"
#include "tests/support/odd_files.h"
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

namespace {

// The user's values file of the game's key, where start-up and `install` read it.
std::string ValuesFile(const FrameHarness& h) {
  return h.ConfigHome() + "/morvane/registry/HKEY_CURRENT_USER/Software/HOLLYWICK/TOBIRUNA/.values";
}

constexpr testing_support::OddFile kInTheWay[] = {
    testing_support::OddFile::kFifo,
    testing_support::OddFile::kCharacterDevice,
    testing_support::OddFile::kLinkToZero,
    testing_support::OddFile::kHugeFile,
};

}  // namespace

// A registry file that is a FIFO, a device or a huge file neither holds start-up (no waiting, no
// reading without end): the game stops at once with a box that names the file (in place of "not
// installed"), or starts from the all-users registration when there is one.
TEST(InstallTool, AValuesFileInTheWayStopsStartUpWithItsNameAtOnce) {
  testing_support::TableRows rows;
  for (const testing_support::OddFile thing : kInTheWay) {
    for (const bool for_all_users : {false, true}) {
      const std::string row =
          std::string(testing_support::OddFileName(thing)) + (for_all_users ? " with an all-users registration" : "");
      SCOPED_TRACE(row);
      FrameHarness h;
      h.RegisterInstall(h.InstallFolder());
      if (for_all_users) h.RegisterInstallForAllUsers(h.InstallFolder());
      std::filesystem::remove(ValuesFile(h));
      if (!rows.Made(row, testing_support::MakeOddFile(thing, ValuesFile(h)))) continue;
      const auto start = std::chrono::steady_clock::now();
      const bool started = h.StartUnregistered();
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
      if (for_all_users) {
        EXPECT_TRUE(started);
        EXPECT_TRUE(h.Boxes().empty());
        h.App().GetMainWnd().DestroyWindow();
        h.App().CApp::ExitInstance();
      } else {
        EXPECT_FALSE(started);
        ASSERT_FALSE(h.Boxes().empty());  // then start-up's own failure text
        EXPECT_NE(h.Boxes()[0].text.find(ValuesFile(h)), std::string::npos) << h.Boxes()[0].text;
        EXPECT_NE(h.Boxes()[0].text.find(testing_support::Sjis("インストール情報のファイルが読み込めません")),
                  std::string::npos);
        // Why, in the box's language as every other box of the game gives it.
        const char* reason = thing == testing_support::OddFile::kHugeFile
                                 ? "1048576 バイトより大きいファイルです"
                                 : "通常のファイル(FIFO、デバイス、ソケット)ではありません";
        EXPECT_NE(h.Boxes()[0].text.find(testing_support::Sjis((std::string("\n理由: ") + reason + "\n").c_str())),
                  std::string::npos)
            << plat::Cp932ToUtf8Lenient(h.Boxes()[0].text);
      }
    }
  }
  END_TABLE_ROWS(rows);
}

namespace {

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

}  // namespace

// A values file that is there but gives no folder (damaged, emptied, one endless line, a value too
// long for a path) stops start-up with a box that names it and says why, not "not installed".
TEST(InstallTool, AValuesFileThatGivesNoFolderIsNamedWithTheReason) {
  const std::string long_value =
      "1 " + Hex("Install folder") + " " + Hex("/" + std::string(400, 'a') + std::string(1, '\0')) + "\n";
  std::string garbage(3000, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 151 + 7) & 0xFF);
  const struct {
    const char* name;
    std::string content;
    const char* reason;
  } rows[] = {
      {"garbage", garbage, "インストール先の値がありません"},
      {"empty", "", "インストール先の値がありません"},
      {"one 100 KB line", std::string(100 * 1024, 'x'), "インストール先の値がありません"},
      {"a value too long for a path", long_value, "インストール先の値が長すぎます"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FrameHarness h;
    h.RegisterInstall(h.InstallFolder());
    std::ofstream(ValuesFile(h), std::ios::binary | std::ios::trunc) << row.content;
    EXPECT_FALSE(h.StartUnregistered());
    ASSERT_FALSE(h.Boxes().empty());
    const std::string text = h.Boxes()[0].text;
    EXPECT_NE(text.find(testing_support::Sjis(("ファイル: " + ValuesFile(h)).c_str())), std::string::npos) << text;
    EXPECT_NE(text.find(testing_support::Sjis((std::string("理由: ") + row.reason).c_str())), std::string::npos)
        << text;
  }
}

// `install` over such a file fails at once, naming it, and leaves it; a link planted at the old
// fixed temporary name is not written through.
TEST(InstallTool, RefusesAValuesFileInTheWayAndNeverWritesThroughAPlantedLink) {
  testing_support::TableRows rows;
  for (const testing_support::OddFile thing : kInTheWay) {
    SCOPED_TRACE(testing_support::OddFileName(thing));
    FrameHarness h;
    h.RegisterInstall(h.InstallFolder());
    std::filesystem::remove(ValuesFile(h));
    if (!rows.Made(testing_support::OddFileName(thing), testing_support::MakeOddFile(thing, ValuesFile(h)))) continue;
    const testing_support::CommandResult r =
        testing_support::RunCommand("XDG_CONFIG_HOME='" + h.ConfigHome() + "' timeout 10 '" +
                                    testing_support::MorvaneToolPath() + "' install '" + h.InstallFolder() + "'");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(ValuesFile(h)), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(ValuesFile(h))));
  }
  FrameHarness h;
  h.RegisterInstall(h.Root());
  const std::string victim = h.Root() + "/victim.txt";
  std::ofstream(victim) << "precious";
  std::filesystem::create_symlink(victim, ValuesFile(h) + ".new");
  EXPECT_EQ(RunTool(h, "install '" + h.InstallFolder() + "'"), 0);
  std::ifstream in(victim);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "precious");
  ASSERT_TRUE(h.StartUnregistered());
  EXPECT_EQ(h.App().Scenario().ini_config.install_folder, h.InstallFolder());
  END_TABLE_ROWS(rows);
}
