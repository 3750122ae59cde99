/*
 * Tests for CQVString::LoadFromFile, which reads a whole file into the string, either from a plain
 * path when the archive name is empty or null, or as a named member of an archive. Each test
 * writes its fixtures into a TempDir, loads them, and checks the text, length and line count.
 * Archives come from stored_archive::Build, which can declare sizes the stored data cannot back,
 * and from fpk::BuildArchive, which packs members. Failure cases check that the call returns false
 * and that the string is left empty, including a read fault injected through
 * plat::SetFileFaultHook.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/qv_string.h"
#include "platform/system/file.h"
#include "tests/base/stored_archive.h"
#include "tests/support/temp_dir.h"
#include "tools/fpk_writer.h"

namespace {

TEST(QVStringFile, LoadsAPlainFileWhenNoArchiveIsNamed) {
  testing_support::TempDir temp;
  const std::string text = "\x83\x65\x83\x4C\x83\x58\x83\x67\r\nsecond line\n";  // Shift-JIS first line
  std::string path = temp.Write("hint.txt", text);
  // Both an empty and a null archive name mean a plain-file load. Each pass starts from
  // "previous", so leftover text would show if the load did not replace it.
  for (const char* archive : {"", static_cast<const char*>(nullptr)}) {
    CQVString s("previous");
    ASSERT_TRUE(s.LoadFromFile(path.c_str(), archive));
    EXPECT_EQ(std::string(s.GetString()), text);
    EXPECT_EQ(s.GetLength(), static_cast<int32_t>(text.size()));
    // The text holds two line breaks, the last one at the very end, and the count is 3. A final
    // break therefore still counts an empty line after it.
    EXPECT_EQ(s.GetLineCount(), 3);
  }
}

TEST(QVStringFile, FindsTheFileWithoutRegardToCase) {
  testing_support::TempDir temp;
  temp.Write("data/cg.def", "1,2,3");
  CQVString s;
  // The file was written in lower case under a forward slash, but the upper-case path with
  // backslash separators still finds it.
  ASSERT_TRUE(s.LoadFromFile((temp.path() + "\\DATA\\CG.DEF").c_str(), ""));
  EXPECT_STREQ(s.GetString(), "1,2,3");
}

TEST(QVStringFile, AnEmptyFileGivesAnEmptyString) {
  testing_support::TempDir temp;
  std::string path = temp.Write("empty.txt", "");
  CQVString s("previous");
  EXPECT_TRUE(s.LoadFromFile(path.c_str(), ""));
  EXPECT_TRUE(s.IsEmpty());
}

TEST(QVStringFile, TheTextEndsAtAnEmbeddedNul) {
  testing_support::TempDir temp;
  // The five bytes hold a NUL at index 2. Text and length stop there, so the length comes from the
  // text and not from the file size.
  std::string path = temp.Write("nul.txt", std::string("ab\0cd", 5));
  CQVString s;
  ASSERT_TRUE(s.LoadFromFile(path.c_str(), ""));
  EXPECT_STREQ(s.GetString(), "ab");
  EXPECT_EQ(s.GetLength(), 2);
}

TEST(QVStringFile, LoadsArchiveMembersAndRefusesDamagedOnes) {
  testing_support::TempDir temp;
  const std::string text = "BG01,0\r\nBG02,0\r\n";
  const auto size = static_cast<uint32_t>(text.size());
  // Each entry gives a name, the stored bytes and a declared size. neg.tbl declares a size with
  // the top bit set, big.tbl the largest positive 32-bit size, and cut.tbl 1000 bytes more than it
  // stores.
  std::string archive = temp.Write("data.fpk", stored_archive::Build({{"cg.tbl", text, size},
                                                                      {"neg.tbl", text, 0x80000000u},
                                                                      {"big.tbl", text, 0x7FFFFFFFu},
                                                                      {"cut.tbl", text.substr(0, 4), size + 1000}}));
  CQVString s;
  // The member is written as cg.tbl, so member lookup also ignores case.
  ASSERT_TRUE(s.LoadFromFile("CG.TBL", archive.c_str()));
  EXPECT_EQ(std::string(s.GetString()), text);
  // none.tbl does not exist, and the other three declare sizes their data cannot back. Each must
  // fail and also clear the string.
  for (const char* member : {"cut.tbl", "neg.tbl", "big.tbl", "none.tbl"}) {
    SCOPED_TRACE(member);
    s = "previous";
    EXPECT_FALSE(s.LoadFromFile(member, archive.c_str()));
    EXPECT_TRUE(s.IsEmpty());
  }
}

TEST(QVStringFile, LoadsPackedMembers) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "BG" + std::to_string(i % 37) + ",0\r\n";
  // The same 2000-line text is stored three ways, and each member must come back byte for byte
  // with its full length.
  std::vector<fpk::MemberInput> members = {{"zlc.txt", text, fpk::Packing::kZlc2},
                                           {"rle.txt", text, fpk::Packing::kRle0},
                                           {"plain.txt", text, fpk::Packing::kStored}};
  std::string bytes;
  std::string error;
  ASSERT_TRUE(fpk::BuildArchive(members, fpk::WriteOptions{}, &bytes, nullptr, &error)) << error;
  testing_support::TempDir temp;
  std::string archive = temp.Write("data.fpk", bytes);
  for (const char* member : {"zlc.txt", "RLE.TXT", "plain.txt"}) {
    SCOPED_TRACE(member);
    CQVString s;
    ASSERT_TRUE(s.LoadFromFile(member, archive.c_str()));
    EXPECT_EQ(s.GetLength(), static_cast<int32_t>(text.size()));
    EXPECT_TRUE(std::string(s.GetString()) == text);
  }
}

TEST(QVStringFile, FailuresLeaveTheStringEmpty) {
  testing_support::TempDir temp;
  std::string path = temp.Write("text.txt", std::string(200000, 'x'));
  CQVString s("previous");
  EXPECT_FALSE(s.LoadFromFile(temp.File("missing.txt").c_str(), ""));
  EXPECT_TRUE(s.IsEmpty());
  s = "previous";
  // The plain file exists, but naming a missing archive still fails, so the plain file is not used
  // as a fallback.
  EXPECT_FALSE(s.LoadFromFile(path.c_str(), temp.File("missing.fpk").c_str()));
  EXPECT_TRUE(s.IsEmpty());
  s = "previous";
  EXPECT_FALSE(s.LoadFromFile(nullptr, ""));
  EXPECT_TRUE(s.IsEmpty());

  // A read that stops short (a failing disk) is a failure, not a shorter text.
  s = "previous";
  // The hook answers true for every read operation, which makes each read fail.
  plat::SetFileFaultHook([](plat::FileOp op, const char*, void*) { return op == plat::FileOp::kRead; }, nullptr);
  EXPECT_FALSE(s.LoadFromFile(path.c_str(), ""));
  // The hook is cleared before the next load. The load that follows shows that the same file then
  // comes back whole at 200000 bytes.
  plat::SetFileFaultHook(nullptr, nullptr);
  EXPECT_TRUE(s.IsEmpty());
  ASSERT_TRUE(s.LoadFromFile(path.c_str(), ""));
  EXPECT_EQ(s.GetLength(), 200000);
}

}  // namespace
