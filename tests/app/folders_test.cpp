// The save folder: the per-user data folder, then the documents folder, then the start folder,
// then "SAVE" in the install folder; a folder that cannot be made or written is passed over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/app/morvane.h"
#include "platform/system/file.h"
#include "platform/system/instance_lock.h"
#include "tests/support/frame_harness.h"

using testing_support::FrameHarness;

namespace {

// Puts a plain file where a folder would have to be made, so it cannot be.
void Block(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << "x";
}

}  // namespace

TEST(SaveFolder, FallsDownTheOrderWhenAFolderCannotBeUsed) {
  struct Case {
    const char* name;
    bool block_data, block_documents, block_start, no_home;
    const char* expected;  // under the harness root
  } cases[] = {
      {"data folder", false, false, false, false, "data/HOLLYWICK/TOBIRUNA"},
      {"documents", true, false, false, false, "home/Documents/HOLLYWICK/TOBIRUNA"},
      {"start folder", true, true, false, false, "start/HOLLYWICK/TOBIRUNA"},
      {"install folder", true, true, true, false, "install/SAVE"},
      {"no home at all", false, false, false, true, "start/HOLLYWICK/TOBIRUNA"},
  };
  for (const Case& c : cases) {
    FrameHarness h;
    if (c.block_data) Block(h.DataHome() + "/HOLLYWICK");
    if (c.block_documents) Block(h.HomeFolder() + "/Documents/HOLLYWICK");
    if (c.block_start) Block(h.StartFolder() + "/HOLLYWICK");
    h.RegisterInstall(h.InstallFolder());
    if (c.no_home) {
      ::unsetenv("HOME");
      ::unsetenv("XDG_DATA_HOME");
    }
    ASSERT_TRUE(h.Start()) << c.name;
    const std::string expected = h.Root() + "/" + c.expected;
    EXPECT_EQ(h.App().Scenario().ini_config.save_folder, expected) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(expected)) << c.name;
    EXPECT_TRUE(h.Boxes().empty()) << c.name;
    h.App().GetMainWnd().DestroyWindow();
    h.App().CApp::ExitInstance();
  }
}

TEST(SaveFolder, TheDocumentsFolderComesFromTheUserDirectoriesFile) {
  FrameHarness h;
  Block(h.DataHome() + "/HOLLYWICK");
  std::filesystem::create_directories(h.ConfigHome());
  std::ofstream(h.ConfigHome() + "/user-dirs.dirs") << "# written by the desktop\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  ASSERT_TRUE(h.Start());
  EXPECT_EQ(h.App().Scenario().ini_config.save_folder, h.HomeFolder() + "/Papers/HOLLYWICK/TOBIRUNA");
}

// The user-directories file in any hostile form (a FIFO with no writer, a device, a sparse file
// of gigabytes, a folder) is passed over at once, named on standard error, and the save folder
// stays in the data folder; it is never waited on or read without end.
class UserDirectoriesInTheWay : public testing::TestWithParam<const char*> {};

TEST_P(UserDirectoriesInTheWay, IsPassedOverAndNamed) {
  {
    const char* form = GetParam();
    FrameHarness h;
    std::filesystem::create_directories(h.ConfigHome());
    const std::string file = h.ConfigHome() + "/user-dirs.dirs";
    if (std::string(form) == "fifo") {
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    }
    if (std::string(form) == "device") std::filesystem::create_symlink("/dev/zero", file);
    if (std::string(form) == "sparse") {
      std::ofstream(file).close();
      std::filesystem::resize_file(file, 4ull << 30);
    }
    if (std::string(form) == "folder") std::filesystem::create_directories(file + "/inside");
    testing::internal::CaptureStderr();
    const bool started = h.Start();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);
    EXPECT_NE(said.find(file + " passed over: "), std::string::npos) << said;
    EXPECT_EQ(h.App().Scenario().ini_config.save_folder, h.DataHome() + "/HOLLYWICK/TOBIRUNA");
  }
}

INSTANTIATE_TEST_SUITE_P(SaveFolder, UserDirectoriesInTheWay, testing::Values("fifo", "device", "sparse", "folder"));

TEST(SaveFolder, AnExistingFolderIsFoundWithoutRegardToCase) {
  FrameHarness h;
  std::filesystem::create_directories(h.DataHome() + "/hollywick/Tobiruna");
  ASSERT_TRUE(h.Start());
  EXPECT_EQ(plat::MapPath(h.App().Scenario().ini_config.save_folder.c_str()), h.DataHome() + "/hollywick/Tobiruna");
  EXPECT_FALSE(std::filesystem::exists(h.DataHome() + "/HOLLYWICK"));
}

// A save folder that holds the player's files but takes no new ones is not left for another one
// (which would start on defaults and hide the saves): the box names it and start-up stops. An
// empty one that takes no files is still passed over.
TEST(SaveFolder, AFolderHoldingSavesThatCannotBeWrittenStopsStartUpWithItsName) {
  for (const bool holds_saves : {true, false}) {
    FrameHarness h;
    const std::string data_folder = h.DataHome() + "/HOLLYWICK/TOBIRUNA";
    std::filesystem::create_directories(data_folder);
    if (holds_saves) std::ofstream(data_folder + "/system.dat") << "the player's data";
    static std::string locked;
    locked = data_folder + "/";
    plat::SetFileFaultHook([](plat::FileOp op, const char* path,
                              void*) { return op == plat::FileOp::kOpen && std::string(path).rfind(locked, 0) == 0; },
                           nullptr);
    h.RegisterInstall(h.InstallFolder());
    const bool started = h.Start();
    plat::SetFileFaultHook(nullptr, nullptr);
    if (holds_saves) {
      EXPECT_FALSE(started);
      ASSERT_FALSE(h.Boxes().empty());
      EXPECT_NE(h.Boxes()[0].text.find(data_folder), std::string::npos) << h.Boxes()[0].text;
      EXPECT_NE(h.Boxes()[0].text.find(testing_support::Sjis("セーブフォルダに書き込めません")), std::string::npos);
      std::ifstream in(data_folder + "/system.dat");
      std::string kept;
      std::getline(in, kept);
      EXPECT_EQ(kept, "the player's data");
    } else {
      ASSERT_TRUE(started);
      EXPECT_EQ(h.App().Scenario().ini_config.save_folder, h.HomeFolder() + "/Documents/HOLLYWICK/TOBIRUNA");
      h.App().GetMainWnd().DestroyWindow();
      h.App().CApp::ExitInstance();
    }
  }
}

// Start-up clears what a write of the game's own files left in the save folder, and nothing else:
// a file of the writer's temporary form is the user's when its target is not one of the game's
// files as the writer names it there (the folder may be any folder): the game's name, or the
// name under which the folder holds that file in another case, never a case variant of its own
// making. Nothing at all is cleared while another process of the game (a headless run, with a
// lock of its own) is at work in the folder. The game holds its save folder for the run.
TEST(SaveFolder, StartClearsOnlyTheGamesOwnLeftoversAndOnlyInAFolderNoOtherProcessHolds) {
  const struct {
    const char* name;
    bool games;  // the temporary of a file the game writes there
  } files[] = {
      {".notes.0123456789abcdef", false},
      {".thesis.tex.deadbeefcafef00d", false},
      {".gamesave.sav.bak.0123456789abcdef", false},
      {".system.dat~.0123456789abcdef", false},
      {".system.da10.0123456789abcdef", false},
      {".system.d.0123456789abcdef", false},
      {".Morvane.ini.0123456789abcdef", false},
      {".SYSTEM.DAT.fedcba9876543210", false},
      {".System.da3.0123456789abcdef", false},
      {".gamesave.SAV.0123456789abcdef", false},
      // The folder holds the slot file as "GameSave.sav": the game writes through that name.
      {".GameSave.sav.0123456789abcdef", true},
      {".system.dat.0123456789abcdef", true},
      {".system.da0.0123456789abcdef", true},
      {".system.da9.0123456789abcdef", true},
      {".system.da_.0123456789abcdef", true},
      {".gamesave.sav.0123456789abcdef", true},
      {".tobidump.txt.0123456789abcdef", true},
  };
  for (const bool held_elsewhere : {false, true}) {
    SCOPED_TRACE(held_elsewhere ? "another process holds the folder" : "the folder is free");
    FrameHarness h;
    const std::string folder = h.DataHome() + "/HOLLYWICK/TOBIRUNA";
    std::filesystem::create_directories(folder);
    for (const auto& f : files) std::ofstream(folder + "/" + f.name) << "the user's";
    std::ofstream(folder + "/GameSave.sav") << "slots";
    // Another process of the game: a hold of its own on the folder's hold file.
    const int other =
        ::open((folder + "/" + plat::kFolderHoldFile).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    if (held_elsewhere) {
      ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
    }
    ASSERT_TRUE(h.Start());
    ASSERT_EQ(h.App().Scenario().ini_config.save_folder, folder);
    for (const auto& f : files) {
      EXPECT_EQ(std::filesystem::exists(folder + "/" + f.name), !f.games || held_elsewhere) << f.name;
    }
    if (!held_elsewhere) {
      EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the running game does not hold its save folder";
    }
    ::close(other);
    h.App().GetMainWnd().DestroyWindow();
    h.App().CApp::ExitInstance();
  }
}
