// Start-up: its failures with their exact texts, and what a successful start leaves behind.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "base/reg_profile.h"
#include "engine/app/morvane.h"
#include "engine/data/resource_table.h"
#include "engine/data/save_texts.h"
#include "platform/system/codepage.h"
#include "platform/system/file.h"
#include "platform/system/instance_lock.h"
#include "tests/support/build_dirs.h"
#include "tests/support/frame_harness.h"
#include "tests/support/scenario_data.h"
#include "tests/support/temp_dir.h"

using testing_support::FrameHarness;
using testing_support::Sjis;

namespace {

struct ExpectedBox {
  const char* text;
  const char* caption;
};

void ExpectBoxes(const FrameHarness& h, std::initializer_list<ExpectedBox> expected) {
  auto boxes = h.Boxes();
  ASSERT_EQ(boxes.size(), expected.size());
  size_t i = 0;
  for (const ExpectedBox& e : expected) {
    EXPECT_EQ(boxes[i].text, Sjis(e.text)) << "box " << i;
    EXPECT_EQ(boxes[i].caption, Sjis(e.caption)) << "box " << i;
    ++i;
  }
}

// A listening-less Unix socket bound at `path`, left there when the socket is closed.
bool MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

}  // namespace

TEST(StartUp, WithoutAnInstallFolderItTellsTheUserAndStops) {
  FrameHarness h;
  EXPECT_FALSE(h.StartUnregistered());
  ExpectBoxes(
      h, {{"「トビルナ」が正しくインストールされていません\nインストールしてから実行してください", "システムエラー"},
          {"アプリケーション初期化が失敗", "システムエラー"}});
  EXPECT_EQ(h.Window(), 0u);
  EXPECT_FALSE(h.App().IsFrameTimerRunning());
}

TEST(StartUp, ARegisteredFolderThatIsGoneCountsAsNotInstalled) {
  FrameHarness h;
  h.RegisterInstall(h.Root() + "/no-such-folder");
  EXPECT_FALSE(h.Start());
  ExpectBoxes(
      h, {{"「トビルナ」が正しくインストールされていません\nインストールしてから実行してください", "システムエラー"},
          {"アプリケーション初期化が失敗", "システムエラー"}});
}

// An install folder whose path is longer than the game's paths take (3.5 KB here, named with
// --install) is told as such, naming it, not as a missing installation.
TEST(StartUp, AnInstallFolderTooLongSaysSoAndNamesIt) {
  FrameHarness h;
  std::string folder = h.Root();
  while (folder.size() < 3500) folder += "/" + std::string(200, 'd');
  std::filesystem::create_directories(folder);
  h.App().SetInstallFolderOverride(folder);
  EXPECT_FALSE(h.StartUnregistered());
  const std::string told = "インストール先のフォルダのパスが長すぎます(259 バイトまで)\nフォルダ: " + folder;
  ExpectBoxes(h, {{told.c_str(), "システムエラー"}, {"アプリケーション初期化が失敗", "システムエラー"}});
  h.App().SetInstallFolderOverride("");
}

TEST(StartUp, ASecondCopyIsRefusedBeforeAnythingElse) {
  FrameHarness h;
  plat::InstanceLock first;
  ASSERT_EQ(first.Acquire("tobiruna"), plat::InstanceLock::Result::kAcquired);
  EXPECT_FALSE(h.Start());
  ExpectBoxes(h, {{"トビルナ\nは既に実行されています\n複数起動することはできません", "多重起動エラー"}});
  EXPECT_EQ(h.Window(), 0u);
  first.Release();
}

// Something else in the lock file's place stops the start with a box naming the file and why, in
// the box's language (a socket's "no such device or address" too); nothing is made or changed
// through a link, whether it leads nowhere or to a file that is there.
TEST(StartUp, ALockFileThatIsNoFileOfItsOwnIsRefusedAndNothingIsWrittenThroughIt) {
  enum class Thing { kFolder, kLinkToAFileToBe, kLinkToAFile, kLinkIntoNoFolder, kSocket };
  struct Row {
    const char* name;
    Thing thing;
    const char* reason;  // UTF-8; a link's "%s" is its target
  };
  const Row rows[] = {
      {"a folder", Thing::kFolder, "フォルダです"},
      {"a link to a file not there yet", Thing::kLinkToAFileToBe, "シンボリックリンクです(リンク先: %s)"},
      {"a link to a file that is there", Thing::kLinkToAFile, "シンボリックリンクです(リンク先: %s)"},
      {"a link into a folder that is not there", Thing::kLinkIntoNoFolder, "シンボリックリンクです(リンク先: %s)"},
      {"a socket", Thing::kSocket, "開くことのできない種類のファイルです(ソケットなど)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FrameHarness h;
    const std::string lock_file = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tobiruna.lock";
    std::string target;
    if (row.thing == Thing::kFolder) {
      std::filesystem::create_directory(lock_file);
    } else if (row.thing == Thing::kSocket) {
      ASSERT_TRUE(MakeSocket(lock_file));
    } else {
      target = h.Root() + (row.thing == Thing::kLinkIntoNoFolder ? "/gone/target" : "/target");
      if (row.thing == Thing::kLinkToAFile) std::ofstream(target) << "kept";
      std::filesystem::create_symlink(target, lock_file);
    }
    EXPECT_FALSE(h.Start());
    char reason[512];
    std::snprintf(reason, sizeof reason, row.reason, target.c_str());
    const std::string told = "多重起動を確かめるファイルが使えません\nファイル: " + lock_file + "\n理由: " + reason +
                             "\nこのファイルを削除してから起動し直してください";
    ExpectBoxes(h, {{told.c_str(), "起動エラー"}});
    EXPECT_EQ(h.Window(), 0u);
    std::string kept;
    switch (row.thing) {
      case Thing::kFolder:
        EXPECT_TRUE(std::filesystem::is_directory(lock_file));
        break;
      case Thing::kSocket:
        EXPECT_TRUE(std::filesystem::is_socket(lock_file));
        break;
      case Thing::kLinkToAFile:
        EXPECT_TRUE(testing_support::ReadFile(target, &kept));
        EXPECT_EQ(kept, "kept");
        break;
      case Thing::kLinkToAFileToBe:
      case Thing::kLinkIntoNoFolder:
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target))) << "made through the link";
        break;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(lock_file) || row.thing == Thing::kFolder || row.thing == Thing::kSocket);
  }
}

// Without a session folder, the lock's folder is morvane-<uid> in the temporary folder only when it
// is a folder of this user's that nobody else may enter: what another user put at that name (a
// link to a folder of theirs, their folder with a lock held in it, a file) and a folder of one's
// own that others may enter are passed over for the user's cache folder, untouched. A session
// folder another user owns or others may write in is passed over the same way. The lock still
// keeps a second copy out wherever it went.
TEST(StartUp, TheLockIsNeverMadeInAFolderAnotherUserControls) {
  constexpr uid_t kOtherUser = 4242;
  enum class At { kNothing, kOwnClosedFolder, kLinkToTheirFolder, kTheirFolderHeld, kFile, kOwnOpenFolder };
  enum class Session { kNone, kTheirs, kOwnOpen };
  enum class Lands { kTemporary, kCache };
  struct Row {
    const char* name;
    At at;
    Session session;
    Lands lands;
  };
  const Row rows[] = {
      {"nothing at the name", At::kNothing, Session::kNone, Lands::kTemporary},
      {"a folder of one's own alone", At::kOwnClosedFolder, Session::kNone, Lands::kTemporary},
      {"a link to another user's folder", At::kLinkToTheirFolder, Session::kNone, Lands::kCache},
      {"another user's folder with a held lock", At::kTheirFolderHeld, Session::kNone, Lands::kCache},
      {"another user's file", At::kFile, Session::kNone, Lands::kCache},
      {"a folder of one's own others may enter", At::kOwnOpenFolder, Session::kNone, Lands::kCache},
      {"a session folder of another user's", At::kNothing, Session::kTheirs, Lands::kTemporary},
      {"a session folder others may write in", At::kNothing, Session::kOwnOpen, Lands::kTemporary},
  };
  // Each row's temporary folder goes with its harness: the next harness is made where the test began.
  const char* first_temporary = std::getenv("TMPDIR");
  const std::string outer_temporary = first_temporary != nullptr ? first_temporary : "";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (outer_temporary.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", outer_temporary.c_str(), 1);
    }
    FrameHarness h;
    const std::string temporary = h.Root() + "/tmp", cache = h.Root() + "/cache", theirs = h.Root() + "/theirs";
    std::filesystem::create_directory(temporary);
    ASSERT_EQ(::chmod(temporary.c_str(), 01777), 0);
    std::filesystem::create_directory(theirs);
    ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);
    if (::chown(theirs.c_str(), kOtherUser, kOtherUser) != 0) {
      GTEST_SKIP() << "another user's files need the right to give files away (root)";
    }
    ::setenv("TMPDIR", temporary.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    if (row.session == Session::kTheirs) ::setenv("XDG_RUNTIME_DIR", theirs.c_str(), 1);
    if (row.session == Session::kOwnOpen) {
      const std::string open = h.Root() + "/open";
      std::filesystem::create_directory(open);
      ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
      ::setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
    }
    const std::string name = temporary + "/morvane-" + std::to_string(::getuid());
    int held = -1;
    switch (row.at) {
      case At::kNothing:
        break;
      case At::kOwnClosedFolder:
      case At::kOwnOpenFolder:
        ASSERT_EQ(::mkdir(name.c_str(), row.at == At::kOwnOpenFolder ? 0755 : 0700), 0);
        ASSERT_EQ(::chmod(name.c_str(), row.at == At::kOwnOpenFolder ? 0755 : 0700), 0);
        break;
      case At::kLinkToTheirFolder:
        std::filesystem::create_symlink(theirs, name);
        break;
      case At::kTheirFolderHeld:
        ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
        held = ::open((name + "/tobiruna.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(::chown((name + "/tobiruna.lock").c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chown(name.c_str(), kOtherUser, kOtherUser), 0);
        break;
      case At::kFile:
        std::ofstream(name) << "theirs";
        ASSERT_EQ(::chown(name.c_str(), kOtherUser, kOtherUser), 0);
        break;
    }
    const auto entries = [](const std::string& folder) {
      std::vector<std::string> names;
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
      }
      return names;
    };
    const std::vector<std::string> theirs_before = entries(theirs);
    const std::vector<std::string> name_before = entries(name);

    EXPECT_TRUE(h.Start());
    EXPECT_TRUE(h.Boxes().empty()) << (h.Boxes().empty() ? "" : plat::Cp932ToUtf8Lenient(h.Boxes()[0].text));
    const std::string folder = row.lands == Lands::kCache ? cache + "/morvane" : name;
    struct stat st {};
    EXPECT_TRUE(::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                (st.st_mode & 077) == 0)
        << "not a folder of this user's alone: " << folder;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/tobiruna.lock")) << folder;
    plat::InstanceLock second;
    EXPECT_EQ(second.Acquire("tobiruna"), plat::InstanceLock::Result::kAlreadyHeld) << "a second copy would start";
    EXPECT_EQ(entries(theirs), theirs_before) << "made in another user's folder";
    if (row.lands == Lands::kCache) {
      EXPECT_EQ(entries(name), name_before) << "made in the folder passed over";
    }
    if (row.at == At::kFile) {
      std::string kept;
      EXPECT_TRUE(testing_support::ReadFile(name, &kept));
      EXPECT_EQ(kept, "theirs");
    }
    if (held >= 0) ::close(held);
    h.App().GetMainWnd().DestroyWindow();
    h.App().CApp::ExitInstance();
  }
}

// When no folder of the user's alone can hold the lock (the temporary folder's name taken, no cache
// folder to turn to), the start stops with a box that names the lock's file, says why in the box's
// language and what would help; nothing is made at the name.
TEST(StartUp, WithoutAFolderOfTheUsersOwnForTheLockTheBoxSaysWhatWouldHelp) {
  FrameHarness h;
  const std::string temporary = h.Root() + "/tmp";
  std::filesystem::create_directory(temporary);
  const std::string name = temporary + "/morvane-" + std::to_string(::getuid());
  ASSERT_EQ(::mkdir(name.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(name.c_str(), 0777), 0);
  ::setenv("TMPDIR", temporary.c_str(), 1);
  ::unsetenv("XDG_RUNTIME_DIR");
  ::unsetenv("XDG_CACHE_HOME");
  ::unsetenv("HOME");
  EXPECT_FALSE(h.Start());
  const std::string told = "多重起動を確かめるファイルが使えません\nファイル: " + name +
                           "/tobiruna.lock\n理由: 自分だけが使えるフォルダの中にありません\n"
                           "自分だけが書き込めてロックの使えるフォルダを環境変数 XDG_RUNTIME_DIR "
                           "に指定してから起動し直してください";
  ExpectBoxes(h, {{told.c_str(), "起動エラー"}});
  EXPECT_EQ(h.Window(), 0u);
  EXPECT_FALSE(std::filesystem::exists(name + "/tobiruna.lock"));
}

void ExpectFallbackToTheDefaultUser(bool user_key_without_value) {
  FrameHarness h;
  if (user_key_without_value) {
    CRegProfile profile;
    ASSERT_TRUE(profile.Create("HOLLYWICK\\TOBIRUNA"));
    ASSERT_TRUE(profile.SetString("Other", "x"));
    profile.Close();
  }
  h.RegisterInstallForAllUsers(h.InstallFolder());
  ASSERT_TRUE(h.Start());
  EXPECT_EQ(h.App().Scenario().ini_config.install_folder, h.InstallFolder());
  EXPECT_TRUE(h.Boxes().empty());
}

TEST(StartUp, TheInstallFolderFallsBackToTheDefaultUserWithoutAUserKey) {
  ExpectFallbackToTheDefaultUser(false);
}

TEST(StartUp, TheInstallFolderFallsBackToTheDefaultUserWhenTheUserKeyLacksTheValue) {
  ExpectFallbackToTheDefaultUser(true);
}

TEST(StartUp, ASuccessfulStartOpensTheWindowAndSetsTheFirstStage) {
  FrameHarness h;
  h.SetClock(123456);
  ASSERT_TRUE(h.Start());
  EXPECT_TRUE(h.Boxes().empty());
  CMorvane& app = h.App();
  EXPECT_EQ(app.Scenario().run_start_time, 123456u);

  // An 800x600 client area, centred on the (headless 1920x1080) screen, titled with the version.
  plat::Rect client, outer;
  ASSERT_TRUE(plat::GetClientRect(h.Window(), &client));
  ASSERT_TRUE(plat::GetWindowRect(h.Window(), &outer));
  EXPECT_EQ(client.Width(), 800);
  EXPECT_EQ(client.Height(), 600);
  EXPECT_GT(outer.Width(), 800);
  EXPECT_EQ(outer.left, (1920 - outer.Width()) / 2);
  EXPECT_EQ(outer.top, (1080 - outer.Height()) / 2);
  EXPECT_EQ(plat::GetWindowTitle(h.Window()), Sjis("トビルナ Version: 1.0.0.0"));
  EXPECT_TRUE(plat::IsWindowVisible(h.Window()));
  EXPECT_EQ(plat::GetActiveWindow(), h.Window());
  EXPECT_TRUE(plat::IsInputMethodDetached(h.Window()));

  EXPECT_EQ(h.Stage(), GAMESTAGE_BOOT);
  EXPECT_TRUE(h.Stages().stage_stack.empty());
  EXPECT_EQ(h.Stages().background, kBackgroundBlack);
  EXPECT_EQ(app.GetFrameCount(), 0u);
  EXPECT_TRUE(app.IsFrameTimerRunning());
  EXPECT_EQ(app.Handoff().Switches(), (RenderSwitches{true, true, false, false, true, false}));
  // Later relative names are taken from the install folder.
  EXPECT_EQ(plat::GetCurrentFolder(), h.InstallFolder());
  EXPECT_TRUE(std::filesystem::is_directory(h.DataHome() + "/HOLLYWICK/TOBIRUNA"));
}

// The tables' archive in every form that cannot serve: the box names it and says why, in the
// game's words, under the line every such box starts with.
TEST(StartUp, AnArchiveOfTablesThatCannotBeReadIsNamedWithWhyInEveryForm) {
  const std::vector<fpk::MemberInput> tables = {{"charaid.tbl", "", fpk::Packing::kStored},
                                                {"bmp.tbl", "", fpk::Packing::kStored},
                                                {"se.tbl", "", fpk::Packing::kStored},
                                                {"bgm.tbl", "", fpk::Packing::kStored},
                                                {"movie.tbl", "", fpk::Packing::kStored}};
  const std::string archive = testing_support::ArchiveBytes(tables);
  char no_table[128];
  std::snprintf(no_table, sizeof no_table, resource_texts::kReasonNoTable, "charaid.tbl");
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::string reason;
  } cases[] = {
      {"missing", [](const std::string& path) { std::filesystem::remove(path); }, resource_texts::kReasonMissing},
      {"a folder",
       [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       },
       save_texts::kReasonFolder},
      {"cut to half", [&](const std::string& path) { std::filesystem::resize_file(path, archive.size() / 2); },
       resource_texts::kReasonNotArchive},
      {"3 GB of nothing (sparse)",
       [](const std::string& path) {
         std::filesystem::resize_file(path, 0);
         std::filesystem::resize_file(path, 3ull << 30);
       },
       resource_texts::kReasonNotArchive},
      {"without charaid.tbl",
       [&](const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::trunc)
             << testing_support::ArchiveBytes({tables.begin() + 1, tables.end()});
       },
       no_table},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameHarness h;
    c.make(h.InstallFolder() + "/data.fpk");
    EXPECT_FALSE(h.Start());
    const auto boxes = h.Boxes();
    ASSERT_FALSE(boxes.empty());
    char expected[512];
    std::snprintf(expected, sizeof expected, save_texts::kFileFailureBox, resource_texts::kFileTablesFailed, "data.fpk",
                  c.reason.c_str());
    EXPECT_EQ(boxes[0].text, expected) << plat::Cp932ToUtf8Replacing(boxes[0].text);
    h.App().CApp::ExitInstance();
  }
}

TEST(StartUp, TheProgramExitsWithAFailureStatusWhenStartUpFails) {
  FrameHarness h;
  const std::string command = "env -u DISPLAY MORVANE_HEADLESS=1 HOME='" + h.HomeFolder() + "' XDG_CONFIG_HOME='" +
                              h.ConfigHome() + "' XDG_RUNTIME_DIR='" + h.Root() + "/runtime' MORVANE_SYSTEM_CONFIG='" +
                              h.SystemConfig() + "' '" + std::string(testing_support::BinaryDir()) +
                              "/morvane' >/dev/null 2>&1";
  int status = std::system(command.c_str());
  // A normal exit with status 1 (the wait status holds it in its second byte).
  EXPECT_EQ(status & 0x7F, 0);
  EXPECT_EQ((status >> 8) & 0xFF, 1);
}
