// The one writer of every file: what it refuses, what it never writes through, and what it leaves
// behind when a write fails.
#include "platform/system/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool Write(const std::string& target, const std::string& bytes, plat::AtomicFileWriter* w, bool refuse_inputs = false) {
  return w->Begin(target.c_str(), refuse_inputs) && w->Write(bytes.data(), bytes.size()) && w->Commit();
}

}  // namespace

// Anything but a regular file at the target is refused before a byte is written, and again when
// it takes the name between the start and the commit; the thing stays, no temporary is left.
TEST(AtomicFiles, RefusesEveryTargetThatIsNoRegularFile) {
  using testing_support::OddFile;
  const struct {
    OddFile thing;
    plat::WriteRefusal refusal;
  } cases[] = {
      {OddFile::kFifo, plat::WriteRefusal::kNotRegular},
      {OddFile::kCharacterDevice, plat::WriteRefusal::kNotRegular},
      {OddFile::kLinkToZero, plat::WriteRefusal::kNotRegular},
      {OddFile::kLinkToFifo, plat::WriteRefusal::kNotRegular},
      {OddFile::kSocket, plat::WriteRefusal::kNotRegular},
      {OddFile::kFolder, plat::WriteRefusal::kFolder},
  };
  testing_support::TableRows rows;
  for (const auto& c : cases) {
    for (bool late : {false, true}) {
      const std::string row =
          std::string(testing_support::OddFileName(c.thing)) + (late ? ", put there after Begin" : "");
      SCOPED_TRACE(row);
      TempDir dir;
      const std::string target = dir.File("out.dat");
      plat::AtomicFileWriter w;
      if (late) {
        ASSERT_TRUE(w.Begin(target.c_str()) && w.Write("new", 3));
      }
      if (!rows.Made(row, testing_support::MakeOddFile(c.thing, target))) continue;
      std::vector<std::string> before;
      for (const std::string& name : Entries(dir.path())) {
        if (!plat::IsWriterTemporary(name)) before.push_back(name);
      }
      const bool ok = late ? w.Commit() : Write(target, "new", &w);
      EXPECT_FALSE(ok);
      EXPECT_EQ(w.refusal(), c.refusal);
      EXPECT_EQ(Entries(dir.path()), before) << "the thing stays and no temporary is left";
    }
  }
  END_TABLE_ROWS(rows);
}

// Temporaries are created exclusively under names nobody can foresee: a link planted at the old
// fixed names or at any name the writer might pick is never written through, and a link to a
// regular file at the target itself writes the file it names.
TEST(AtomicFiles, NeverWritesThroughAPlantedLink) {
  TempDir dir;
  const std::string victim = dir.Write("victim.txt", "precious");
  const std::string saves = dir.path() + "/saves";
  fs::create_directories(saves);
  for (const char* name : {".values.new", "gamesave.sav.tmp", "system.dat.tmp", "system.da0.tmp", ".out.dat",
                           ".out.dat.XXXXXX", ".out.dat.0000000000000000", "out.dat.new", "out.dat.tmp"}) {
    ASSERT_EQ(::symlink(victim.c_str(), (saves + "/" + name).c_str()), 0) << name;
  }
  const std::vector<std::string> planted = Entries(saves);
  for (const char* target : {".values", "gamesave.sav", "system.dat", "out.dat"}) {
    for (int round = 0; round < 20; ++round) {
      plat::AtomicFileWriter w;
      ASSERT_TRUE(Write(saves + "/" + target, "written " + std::to_string(round), &w)) << target;
    }
  }
  EXPECT_EQ(Read(victim), "precious");
  for (const std::string& name : planted) EXPECT_TRUE(fs::is_symlink(saves + "/" + name)) << name;
  EXPECT_EQ(Entries(saves).size(), planted.size() + 4) << "only the four targets were added";

  // The target a link to a regular file: that file gets the content, the link stays.
  const std::string real = dir.Write("real.ini", "old");
  ASSERT_EQ(::symlink(real.c_str(), dir.File("link.ini").c_str()), 0);
  plat::AtomicFileWriter w;
  ASSERT_TRUE(Write(dir.File("link.ini"), "new", &w));
  EXPECT_TRUE(fs::is_symlink(dir.File("link.ini")));
  EXPECT_EQ(Read(real), "new");
  // A link that leads nowhere is replaced itself, never followed to make a file where it points.
  ASSERT_EQ(::symlink(dir.File("nowhere/made.txt").c_str(), dir.File("dangling").c_str()), 0);
  ASSERT_TRUE(Write(dir.File("dangling"), "x", &w));
  EXPECT_FALSE(fs::is_symlink(dir.File("dangling")));
  EXPECT_FALSE(fs::exists(dir.File("nowhere")));
}

// A write that fails part-way (past the file-size limit, in a folder that takes no new file)
// leaves the old file whole and no temporary, and keeps the system's reason.
TEST(AtomicFiles, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  std::signal(SIGXFSZ, SIG_IGN);
  {
    TempDir dir;
    const std::string target = dir.Write("gamesave.sav", "old");
    rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    plat::AtomicFileWriter w;
    const bool ok = Write(target, std::string(4096, 'x'), &w);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(ok);
    EXPECT_EQ(w.failure(), EFBIG);
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"gamesave.sav"});
  }
  {
    TempDir dir;
    const std::string target = dir.Write("locked/system.dat", "old");
    fs::permissions(dir.File("locked"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Root writes into any folder: the write is tried as a user the permissions hold for.
    fs::permissions(dir.path(), fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
    std::string why;
    const bool ran = testing_support::RunUnprivileged(
        [&] {
          plat::AtomicFileWriter w;
          EXPECT_FALSE(Write(target, "new", &w));
          EXPECT_EQ(w.failure(), EACCES);
        },
        &why);
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Entries(dir.File("locked")), std::vector<std::string>{"system.dat"});
    fs::permissions(dir.File("locked"), fs::perms::owner_all, fs::perm_options::add);
    if (!ran) GTEST_SKIP() << "the read-only folder's row: " << why;
  }
}

// A file the process noted as read is never replaced by a writer that refuses inputs (the tool's
// outputs), whatever name reaches it; other writers (the game's own files) are not held by it.
TEST(AtomicFiles, RefusesToReplaceANotedInput) {
  TempDir dir;
  const std::string input = dir.Write("in.txt", "source");
  ASSERT_EQ(::symlink(input.c_str(), dir.File("alias.txt").c_str()), 0);
  ASSERT_EQ(::link(input.c_str(), dir.File("hard.txt").c_str()), 0);
  plat::NoteInputFile(input.c_str());
  for (const std::string& name : {input, dir.File("alias.txt"), dir.File("hard.txt"), dir.path() + "/./in.txt"}) {
    plat::AtomicFileWriter w;
    EXPECT_FALSE(Write(name, "out", &w, true)) << name;
    EXPECT_EQ(w.refusal(), plat::WriteRefusal::kInput) << name;
  }
  EXPECT_EQ(Read(input), "source");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"alias.txt", "hard.txt", "in.txt"}));
  plat::AtomicFileWriter game;
  EXPECT_TRUE(Write(input, "saved", &game));
  EXPECT_EQ(Read(input), "saved");
}

// The crash report's way: the old content first, then the new; an old file past the limit is left.
TEST(AtomicFiles, CopiesTheOldContentWithinItsLimit) {
  TempDir dir;
  const std::string target = dir.Write("tobidump.txt", "first\r\n");
  plat::AtomicFileWriter w;
  ASSERT_TRUE(w.Begin(target.c_str()) && w.CopyExisting(1024) && w.Write("second\r\n", 8) && w.Commit());
  EXPECT_EQ(Read(target), "first\r\nsecond\r\n");
  ASSERT_TRUE(w.Begin(target.c_str()));
  EXPECT_FALSE(w.CopyExisting(4));
  EXPECT_EQ(w.refusal(), plat::WriteRefusal::kTooLarge);
  EXPECT_EQ(Read(target), "first\r\nsecond\r\n");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"tobidump.txt"});
}

// Only the writer's own leftovers go: regular files of its exact name form whose target the
// caller claims; a link of that name (and the file behind it), a folder, near-miss names and the
// files of a folder reached through a link stay.
TEST(AtomicFiles, RemovesOnlyItsOwnStaleTemporaries) {
  TempDir dir;
  const std::string folder = dir.path();
  // A temporary a killed writer left, with the writer's own name for it.
  plat::AtomicFileWriter killed;
  ASSERT_TRUE(killed.Begin((folder + "/A0001_00.spt").c_str()));
  const std::string stale = fs::path(killed.temporary()).filename().string();
  ASSERT_TRUE(plat::IsWriterTemporary(stale));
  killed.Abandon();
  dir.Write(stale, "half a scene");
  dir.Write(".ACT_A.DAT.0123456789abcdef", "stale too");
  dir.Write("outside", "the file a link names");
  const std::vector<std::string> kept = {
      ".A0002_00.spt.0123456789ABCDEF",  // capitals: not the writer's digits
      ".A0002_00.spt.0123456789abcde",   // 15 digits
      "..0123456789abcdef",              // no target name
      "A0002_00.spt.0123456789abcdef",   // not hidden
      ".notes.txt.0123456789abcdef",     // a target the caller does not claim
  };
  for (const std::string& name : kept) dir.Write(name, "kept");
  ASSERT_EQ(::symlink((folder + "/outside").c_str(), (folder + "/.A0003_00.spt.0123456789abcdef").c_str()), 0);
  ASSERT_EQ(::mkdir((folder + "/.A0004_00.spt.0123456789abcdef").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(folder.c_str(), (folder + "-link").c_str()), 0);

  auto scenario = [](std::string_view target) { return target.front() == 'A'; };
  EXPECT_EQ(plat::RemoveStaleTemporaries((folder + "-link").c_str(), scenario), 0u) << "went through a link";
  EXPECT_EQ(plat::RemoveStaleTemporaries(folder.c_str(), scenario), 2u);
  ::unlink((folder + "-link").c_str());
  const std::vector<std::string> left = Entries(folder);
  EXPECT_EQ(std::count(left.begin(), left.end(), stale), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), ".ACT_A.DAT.0123456789abcdef"), 0);
  for (const std::string& name : kept) EXPECT_EQ(std::count(left.begin(), left.end(), name), 1) << name;
  EXPECT_EQ(Read(folder + "/outside"), "the file a link names");
  EXPECT_TRUE(fs::is_symlink(folder + "/.A0003_00.spt.0123456789abcdef"));
  EXPECT_TRUE(fs::is_directory(folder + "/.A0004_00.spt.0123456789abcdef"));
}
namespace {

// A writer killed before Commit leaves its temporary; the start-up clean-up takes exactly such
// files away: the writer's own name pattern, regular files only, and never what a link names.
TEST(AtomicFiles, StaleTemporariesOfTheWriterAreRemovedAndNothingElse) {
  TempDir dir;
  const std::string target = dir.Write("gamesave.sav", "old");
  // A real writer's temporary, left by a process that ends without finishing or abandoning it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* writer = new plat::AtomicFileWriter;
    const bool begun = writer->Begin(target.c_str()) && writer->Write("half", 4);
    ::_exit(begun ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (plat::IsWriterTemporary(entry.path().filename().string())) left.push_back(entry.path().filename());
  }
  ASSERT_EQ(left.size(), 1u) << "the killed writer left no temporary of its pattern";

  TempDir outside;
  const std::string victim = outside.Write("victim", "keep");
  fs::create_symlink(victim, dir.File(".system.dat.0123456789abcdef"));
  fs::create_directories(dir.File(".system.da1.0123456789abcdef/inside"));
  const char* kept[] = {"gamesave.sav",
                        ".gamesave.sav.0123456789ABCDEF",
                        ".gamesave.sav.0123456789abcdeg",
                        ".gamesave.sav.0123456789abcde",
                        "gamesave.sav.0123456789abcdef",
                        "..0123456789abcdef"};
  for (const char* name : kept) dir.Write(name, "x");
  dir.Write(".system.dat.fedcba9876543210", "also stale");

  auto save_files = [](std::string_view name) { return name == "gamesave.sav" || name.substr(0, 9) == "system.da"; };
  EXPECT_EQ(plat::RemoveStaleTemporaries(dir.path().c_str(), save_files), 2u);
  EXPECT_FALSE(fs::exists(dir.File(left[0])));
  EXPECT_FALSE(fs::exists(dir.File(".system.dat.fedcba9876543210")));
  for (const char* name : kept) EXPECT_TRUE(fs::exists(dir.File(name))) << name;
  EXPECT_TRUE(fs::is_symlink(dir.File(".system.dat.0123456789abcdef")));
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_TRUE(fs::is_directory(dir.File(".system.da1.0123456789abcdef/inside")));
  // A folder given through a link is not walked.
  const std::string linked = dir.File("linked");
  fs::create_symlink(outside.path(), linked);
  outside.Write(".victim.0123456789abcdef", "x");
  EXPECT_EQ(plat::RemoveStaleTemporaries(linked.c_str(), [](std::string_view) { return true; }), 0u);
  EXPECT_TRUE(fs::exists(outside.File(".victim.0123456789abcdef")));
}

}  // namespace
