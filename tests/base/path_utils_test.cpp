/*
 * Tests the path and string helpers, which all write into a caller's buffer or vector. Each one
 * returns the buffer on success, or nullptr or 0 on failure with the buffer untouched. Paths use
 * '\' or '/'. A double-byte character whose second byte is '\' must be kept whole and never read
 * as a separator. Folder creation is tested against a real temp folder, with the file fault hook
 * making the disk fail.
 */
#include "base/path_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/system/file.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kHyou = "\x95\x5C";  // a double-byte character whose second byte is '\'

TEST(PathUtils, PathJoin) {
  struct Case {
    const char* directory;
    const char* file;
    std::string expected;
  };
  const std::string ends_in_backslash = std::string("x") + kHyou + "\\";
  // Exactly one '\' is placed between the parts, whether either side already has one. An empty or
  // null directory gives the file alone, and a null file leaves the trailing separator.
  const Case cases[] = {
      {"C:\\Game", "data.fpk", "C:\\Game\\data.fpk"},
      {"C:\\Game\\", "data.fpk", "C:\\Game\\data.fpk"},
      {"C:\\Game\\", "\\data.fpk", "C:\\Game\\data.fpk"},
      {"C:\\Game", "\\data.fpk", "C:\\Game\\data.fpk"},
      {"", "data.fpk", "data.fpk"},
      {nullptr, "data.fpk", "data.fpk"},
      {"C:\\Game", nullptr, "C:\\Game\\"},
      {"C:\\Game", "HOLLYWICK\\TOBIRUNA", "C:\\Game\\HOLLYWICK\\TOBIRUNA"},
      // The directory ends in a character whose second byte is '\': it is kept whole.
      {kHyou, "a.txt", std::string(kHyou) + "\\a.txt"},
      {ends_in_backslash.c_str(), "a", std::string("x") + kHyou + "\\a"},
  };
  for (const Case& c : cases) {
    char out[260];
    SCOPED_TRACE(c.expected);
    ASSERT_EQ(PathJoin(out, sizeof out, c.directory, c.file), out);
    EXPECT_EQ(std::string(out), c.expected);
  }
  EXPECT_EQ(PathJoin(nullptr, 10, "a", "b"), nullptr);
}

TEST(PathUtils, PathJoinRefusesAResultThatDoesNotFit) {
  char out[8] = "intact";
  // "abc\def" is 7 characters plus the terminator, 8 bytes, so size 7 is refused and the old
  // contents stay.
  EXPECT_EQ(PathJoin(out, 7, "abc", "def"), nullptr);  // "abc\def" needs 8 bytes
  EXPECT_STREQ(out, "intact");
  EXPECT_EQ(PathJoin(out, 8, "abc", "def"), out);
  EXPECT_STREQ(out, "abc\\def");
  // Size 0 cannot hold even a terminator. Size 1 holds the empty result, since an empty directory
  // adds no separator.
  EXPECT_EQ(PathJoin(out, 0, "", ""), nullptr);
  EXPECT_EQ(PathJoin(out, 1, "", ""), out);
  EXPECT_STREQ(out, "");
}

TEST(PathUtils, PathJoinIntoItsOwnDirectory) {
  char folder[64] = "C:\\Game\\";
  // The directory and the output are the same buffer, and the join still comes out right.
  ASSERT_EQ(PathJoin(folder, sizeof folder, folder, "SAVE"), folder);
  EXPECT_STREQ(folder, "C:\\Game\\SAVE");
}

TEST(PathUtils, GetFileExtension) {
  struct Case {
    std::string path;
    std::string expected;
  };
  // The extension runs from the last '.' that comes after the last separator. A dot inside a
  // folder name gives "", and a trailing dot gives ".".
  const Case cases[] = {
      {"bgm\\track01.ogg", ".ogg"},
      {"movie.fpk", ".fpk"},
      {"archive.tar.gz", ".gz"},
      {"folder.d\\file", ""},
      {"folder.d/file", ""},
      {"C:name", ""},
      {"noext", ""},
      {"trailing.", "."},
      {"", ""},
      {std::string("a.") + kHyou + "\\b", ""},  // the '\' inside the character is not a separator
      {std::string("x\\") + kHyou + ".WAV", ".WAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char out[16];
    ASSERT_EQ(GetFileExtension(c.path.c_str(), out, sizeof out), out);
    EXPECT_EQ(std::string(out), c.expected);
  }
  // ".ogg" needs 5 bytes with its terminator, so a 4-byte buffer is refused.
  char small[4];
  EXPECT_EQ(GetFileExtension("a.ogg", small, sizeof small), nullptr);
  EXPECT_EQ(GetFileExtension("a.ogg", nullptr, 10), nullptr);
  char out[8];
  // A null path gives an empty extension, not a failure.
  EXPECT_EQ(GetFileExtension(nullptr, out, sizeof out), out);
  EXPECT_STREQ(out, "");
}

TEST(PathUtils, CreateDirectoryTree) {
  testing_support::TempDir temp;
  std::string nested = temp.path() + "\\HOLLYWICK\\TOBIRUNA\\deep";
  EXPECT_TRUE(CreateDirectoryTree(nested.c_str()));
  EXPECT_TRUE(plat::FolderExists(nested.c_str()));
  EXPECT_TRUE(plat::FolderExists((temp.path() + "/HOLLYWICK").c_str()));
  EXPECT_TRUE(CreateDirectoryTree(nested.c_str()));  // exists already

  std::string with_slashes = temp.path() + "/a/b/c";
  EXPECT_TRUE(CreateDirectoryTree(with_slashes.c_str()));
  EXPECT_TRUE(plat::FolderExists(with_slashes.c_str()));

  // An empty or null path is refused rather than treated as the current folder.
  EXPECT_FALSE(CreateDirectoryTree(""));
  EXPECT_FALSE(CreateDirectoryTree(nullptr));

  // A parent that is a file cannot hold folders.
  std::string file = temp.Write("plain-file", "x");
  EXPECT_FALSE(CreateDirectoryTree((file + "\\sub\\dir").c_str()));
}

TEST(PathUtils, CreateDirectoryTreeReportsAFailingDisk) {
  testing_support::TempDir temp;
  // The hook makes every folder creation fail. The call must report false, and the check after
  // removing the hook shows that nothing was made.
  plat::SetFileFaultHook([](plat::FileOp op, const char*, void*) { return op == plat::FileOp::kCreateFolder; },
                         nullptr);
  EXPECT_FALSE(CreateDirectoryTree((temp.path() + "\\x\\y").c_str()));
  plat::SetFileFaultHook(nullptr, nullptr);
  EXPECT_FALSE(plat::FolderExists((temp.path() + "/x").c_str()));
}

TEST(PathUtils, SplitString) {
  struct Case {
    std::string text;
    char separator;
    std::vector<std::pair<int32_t, int32_t>> spans;
  };
  // Spans are offset and length pairs, one per field, counting separators plus one. Empty text
  // still gives one empty field, and a trailing separator gives a trailing empty field at the
  // text's end.
  const Case cases[] = {
      {"a,,b", ',', {{0, 1}, {2, 0}, {3, 1}}},
      {"", ',', {{0, 0}}},
      {"abc", ',', {{0, 3}}},
      {"a,", ',', {{0, 1}, {2, 0}}},
      {",", ',', {{0, 0}, {1, 0}}},
      {"12345678-1234-1234-1234-123456789abc", '-', {{0, 8}, {9, 4}, {14, 4}, {19, 4}, {24, 12}}},
      // '\' as the second byte of a character never splits.
      {std::string("x") + kHyou + "\\y", '\\', {{0, 3}, {4, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Prefilled, so the test shows that SplitString replaces the vector's contents rather than
    // appending.
    std::vector<StringSpan> spans = {{9, 9}};  // cleared first
    EXPECT_EQ(SplitString(c.text.c_str(), c.separator, &spans), static_cast<int32_t>(c.spans.size()));
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const StringSpan& s : spans) got.emplace_back(s.offset, s.length);
    EXPECT_EQ(got, c.spans);
  }
  std::vector<StringSpan> spans = {{1, 1}};
  // Null text empties the vector and returns 0. A null vector also returns 0.
  EXPECT_EQ(SplitString(nullptr, ',', &spans), 0);
  EXPECT_TRUE(spans.empty());
  EXPECT_EQ(SplitString("a,b", ',', nullptr), 0);
}

TEST(PathUtils, CopyField) {
  const char* text = "alpha,beta,";
  std::vector<StringSpan> spans;
  ASSERT_EQ(SplitString(text, ',', &spans), 3);
  char out[8];
  // The span's bytes are copied and then terminated. "alpha" needs 6 of the 8 bytes.
  EXPECT_EQ(CopyField(out, sizeof out, text, spans[0]), out);
  EXPECT_STREQ(out, "alpha");
  EXPECT_EQ(CopyField(out, sizeof out, text, spans[1]), out);
  EXPECT_STREQ(out, "beta");
  EXPECT_EQ(CopyField(out, sizeof out, text, spans[2]), out);
  EXPECT_STREQ(out, "");

  struct Bad {
    StringSpan span;
    size_t size;
  };
  // Each bad span or size must return nullptr without writing. The text is 11 bytes long, so a
  // span starting at 9 with length 4 ends past it.
  const Bad bad[] = {
      {{0, 5}, 5},   // no room for the terminator
      {{-1, 2}, 8},  // negative offset
      {{0, -1}, 8},  // negative length
      {{9, 4}, 8},   // runs past the end of the text
      {{20, 0}, 8},  // starts past the end of the text
  };
  for (const Bad& b : bad) {
    char small[8] = "intact";
    EXPECT_EQ(CopyField(small, b.size, text, b.span), nullptr);
    EXPECT_STREQ(small, "intact");
  }
  EXPECT_EQ(CopyField(nullptr, 8, text, spans[0]), nullptr);
  EXPECT_EQ(CopyField(out, sizeof out, nullptr, spans[0]), nullptr);
}

}  // namespace
