// Direct-access mode (plain files by path) and the reader's states: what each operation does
// before Create, with an archive but no member, after Delete, and when a reader is reused.
#include <gtest/gtest.h>

#include "platform/system/file.h"
#include "tests/base/fpk_fixture.h"

using fpk_test::ReadAll;
using fpk_test::WriteArchive;
using testing_support::TempDir;

namespace {

TEST(FpkDirect, ReadsPlainFilesFoundWithoutRegardToCase) {
  TempDir dir;
  const std::string data = fpk_test::MixedData(150000, 3);
  dir.Write("Data/Scene01.TXT", data);
  dir.Write("other.bin", "second file");
  for (const char* path : {static_cast<const char*>(nullptr), ""}) {
    CFPK reader;
    ASSERT_TRUE(reader.Create(path));
    EXPECT_TRUE(reader.IsDirectAccess());
    const std::string wanted = dir.path() + "\\DATA\\scene01.txt";
    ASSERT_TRUE(reader.Open(wanted.c_str()));
    EXPECT_EQ(reader.GetFileSize(), 150000);
    EXPECT_EQ(reader.GetFilePosition(), 0);
    EXPECT_TRUE(ReadAll(reader, 4000) == data);
    EXPECT_EQ(reader.GetFilePosition(), 150000);

    EXPECT_TRUE(reader.Seek(0, 10));
    char buf[5];
    ASSERT_EQ(reader.Read(buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), data.substr(10, 5));
    EXPECT_TRUE(reader.Seek(1, -5));
    EXPECT_EQ(reader.GetFilePosition(), 10);
    EXPECT_TRUE(reader.Seek(2, -1));
    ASSERT_EQ(reader.Read(buf, 5), 1);
    EXPECT_EQ(buf[0], data.back());
    EXPECT_FALSE(reader.Seek(0, -1));
    EXPECT_FALSE(reader.Seek(3, 0));

    // Opening another file closes the first.
    ASSERT_TRUE(reader.Open(dir.File("OTHER.BIN").c_str()));
    EXPECT_EQ(ReadAll(reader, 3), "second file");
    EXPECT_FALSE(reader.Open(dir.File("missing.bin").c_str()));
    EXPECT_EQ(reader.GetFileSize(), 0);
    EXPECT_EQ(reader.Read(buf, 5), 0);
    EXPECT_FALSE(reader.Seek(0, 0));
    EXPECT_EQ(reader.GetFilePosition(), -1);
  }
}

TEST(FpkLifecycle, OperationsWithoutAnArchiveOrMemberFailQuietly) {
  TempDir dir;
  std::string path = WriteArchive(dir, "a.fpk", {{"one", "first"}, {"two", "second"}}, {});
  char buf[8];
  CFPK reader;
  // Empty.
  EXPECT_FALSE(reader.Open("one"));
  EXPECT_EQ(reader.Read(buf, 8), 0);
  EXPECT_FALSE(reader.Seek(0, 0));
  EXPECT_EQ(reader.GetFileSize(), 0);
  EXPECT_EQ(reader.GetFilePosition(), -1);
  reader.Close();
  reader.Delete();
  // An archive without a member.
  ASSERT_TRUE(reader.Create(path.c_str()));
  EXPECT_EQ(reader.Read(buf, 8), 0);
  EXPECT_FALSE(reader.Seek(0, 0));
  EXPECT_EQ(reader.GetFileSize(), 0);
  EXPECT_EQ(reader.GetFilePosition(), -1);
  // A failed Open leaves no member open, not even the one before.
  ASSERT_TRUE(reader.Open("one"));
  EXPECT_FALSE(reader.Open("three"));
  EXPECT_EQ(reader.Read(buf, 8), 0);
  EXPECT_EQ(reader.GetFileSize(), 0);
  EXPECT_FALSE(reader.Open(nullptr));
  // Odd read arguments.
  ASSERT_TRUE(reader.Open("two"));
  EXPECT_EQ(reader.Read(buf, -1), 0);
  EXPECT_EQ(reader.Read(nullptr, 5), 0);
  EXPECT_EQ(reader.GetFilePosition(), 0);
  // Delete with a member open closes it; the reader can then hold another archive.
  reader.Delete();
  EXPECT_EQ(reader.GetMemberCount(), 0);
  EXPECT_FALSE(reader.Open("two"));
  std::string other = WriteArchive(dir, "b.fpk", {{"three", "third"}}, {fpk::Layout::kCompact, false, {}});
  ASSERT_TRUE(reader.Create(other.c_str()));
  ASSERT_TRUE(reader.Open("three"));
  // Create on a reader that holds an archive replaces it.
  ASSERT_TRUE(reader.Create(path.c_str()));
  EXPECT_FALSE(reader.Open("three"));
  ASSERT_TRUE(reader.Open("two"));
  EXPECT_EQ(ReadAll(reader, 8), "second");
  // Leaving direct-access mode for an archive, and back.
  ASSERT_TRUE(reader.Create(nullptr));
  EXPECT_TRUE(reader.IsDirectAccess());
  EXPECT_FALSE(reader.Open("two"));
  ASSERT_TRUE(reader.Create(path.c_str()));
  EXPECT_FALSE(reader.IsDirectAccess());
  ASSERT_TRUE(reader.Open("one"));
  EXPECT_EQ(ReadAll(reader, 8), "first");
}

TEST(FpkLifecycle, ArchivesAreFoundRelativeToTheCurrentFolderWithoutRegardToCase) {
  TempDir dir;
  WriteArchive(dir, "Sub/Data.fpk", {{"x", "found"}}, {});
  plat::SetCurrentFolder(dir.path().c_str());
  CFPK reader;
  bool created = reader.Create("SUB\\DATA.FPK");
  plat::SetCurrentFolder(nullptr);
  ASSERT_TRUE(created);
  ASSERT_TRUE(reader.Open("X"));
  EXPECT_EQ(ReadAll(reader, 8), "found");
}

}  // namespace
