// morvane-tool fpk: pack, list, extract and cat as people and scripts use them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/system/file.h"
#include "tests/base/fpk_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"

using testing_support::TempDir;

namespace {

// Outcome of one tool run. Status is 0 or 1 only, and out and err are the full stdout and stderr.
struct Result {
  int status;
  std::string out;
  std::string err;
};

class FpkTool : public testing::Test {
 protected:
  // Runs the tool through the shell. Only the executable and the two redirect paths are
  // single-quoted, so args are split and interpreted by the shell; callers quote a backslashed
  // member name themselves. The same stdout and stderr files in the temp folder are reused on
  // every call.
  Result Tool(const std::string& args) {
    std::string exe = testing_support::MorvaneToolPath();
    std::string out = dir_.File("stdout"), err = dir_.File("stderr");
    std::string command = "'" + exe + "' fpk " + args + " >'" + out + "' 2>'" + err + "'";
    int raw = std::system(command.c_str());
    Result r;
    // The raw value from std::system encodes the exit status in a platform-dependent way, so any
    // nonzero value becomes 1 and callers compare only against 0.
    r.status = raw == 0 ? 0 : 1;
    testing_support::ReadFile(out.c_str(), &r.out);
    testing_support::ReadFile(err.c_str(), &r.err);
    return r;
  }

  std::string Slurp(const std::string& path) {
    std::string s;
    EXPECT_TRUE(testing_support::ReadFile(path.c_str(), &s)) << path;
    return s;
  }

  TempDir dir_;
};

// Splits text into lines and each line into tab-separated fields. A trailing empty field after a
// final tab is not kept, because getline stops at end of input.
std::vector<std::vector<std::string>> Lines(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream f(line);
    std::string field;
    while (std::getline(f, field, '\t')) fields.push_back(field);
    lines.push_back(fields);
  }
  return lines;
}

// For each option set, packs a folder plus a lone file into the same archive path. It then checks
// the list columns, the bytes that extract writes, and the output of cat.
TEST_F(FpkTool, PackListExtractAndCatAgree) {
  const std::string text = fpk_test::MixedData(300000, 4);
  const std::string noise = fpk_test::RandomData(5000, 5);
  dir_.Write("in/script.txt", text);
  dir_.Write("in/noise.bin", noise);
  dir_.Write("in/sub/empty", "");
  dir_.Write("in/sub/tag.bin", "RLE0 in a stored file");
  dir_.Write("single.dat", "one file");

  // The packing names that list must print in column 4 for script.txt and noise.bin under these
  // options.
  struct Case {
    const char* options;
    const char* script_packing;
    const char* noise_packing;
  };
  const Case cases[] = {
      {"", "ZLC2", "stored"},
      {"--layout=compact", "ZLC2", "stored"},
      {"--plain --packing=rle0", "RLE0", "RLE0"},
      {"--packing=stored --packing-of=SCRIPT.TXT=zlc2", "ZLC2", "stored"},
      {"--key=0x1234 --packing-of=noise.bin=rle0", "ZLC2", "RLE0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    std::string archive = dir_.File("out.fpk");
    Result packed =
        Tool(std::string("pack ") + c.options + " " + archive + " " + dir_.File("in") + " " + dir_.File("single.dat"));
    ASSERT_EQ(packed.status, 0) << packed.err;

    Result list = Tool("list " + archive);
    ASSERT_EQ(list.status, 0) << list.err;
    std::map<std::string, std::vector<std::string>> by_name;
    // Each list line must carry five fields: name, offset, packed size, size and packing. Columns
    // 1 and 2 are checked against the archive length below, and columns 3 and 4 by name.
    for (const auto& fields : Lines(list.out)) {
      ASSERT_EQ(fields.size(), 5u);
      by_name[fields[0]] = fields;
    }
    // Five members: the folder's four files, named relative to the folder with '\' separators,
    // plus single.dat under its base name.
    ASSERT_EQ(by_name.size(), 5u) << list.out;
    EXPECT_EQ(by_name["script.txt"][3], "300000");
    // In the fourth case, --packing-of=SCRIPT.TXT changes script.txt, so override names match
    // members without regard to case.
    EXPECT_EQ(by_name["script.txt"][4], c.script_packing);
    EXPECT_EQ(by_name["noise.bin"][4], c.noise_packing);
    EXPECT_EQ(by_name["sub\\empty"][3], "0");
    EXPECT_EQ(by_name["single.dat"][3], "8");
    EXPECT_NE(by_name["sub\\tag.bin"][4], "stored");  // a stored tag would be misread
    std::string raw = Slurp(archive);
    for (const auto& [name, fields] : by_name) {
      // Offset and packed size point at the member's bytes inside the file.
      EXPECT_LE(std::stoull(fields[1]) + std::stoull(fields[2]), raw.size()) << name;
    }

    std::string out_dir = dir_.File("x");
    // Clears output from the previous case, so that a file a later extract fails to write cannot
    // pass on stale bytes.
    std::filesystem::remove_all(out_dir);
    Result extracted = Tool("extract " + archive + " " + out_dir);
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_TRUE(Slurp(out_dir + "/script.txt") == text);
    EXPECT_TRUE(Slurp(out_dir + "/noise.bin") == noise);
    EXPECT_EQ(Slurp(out_dir + "/sub/empty"), "");
    EXPECT_EQ(Slurp(out_dir + "/sub/tag.bin"), "RLE0 in a stored file");
    EXPECT_EQ(Slurp(out_dir + "/single.dat"), "one file");

    // The upper-case name still finds script.txt.
    Result cat = Tool("cat " + archive + " SCRIPT.TXT");
    ASSERT_EQ(cat.status, 0) << cat.err;
    EXPECT_TRUE(cat.out == text);
    // The inner single quotes stop the shell from consuming the backslash in the member name.
    Result cat_sub = Tool("cat " + archive + " 'sub\\tag.bin'");
    EXPECT_EQ(cat_sub.out, "RLE0 in a stored file");
  }
}

// With the same fixed key and the same input, two packs must give byte-identical archives.
TEST_F(FpkTool, AFixedKeyGivesTheSameArchiveTwice) {
  dir_.Write("in/a", "alpha");
  dir_.Write("in/b", "beta");
  ASSERT_EQ(Tool("pack --key=77 " + dir_.File("1.fpk") + " " + dir_.File("in")).status, 0);
  ASSERT_EQ(Tool("pack --key=77 " + dir_.File("2.fpk") + " " + dir_.File("in")).status, 0);
  EXPECT_EQ(Slurp(dir_.File("1.fpk")), Slurp(dir_.File("2.fpk")));
}

TEST_F(FpkTool, RefusesBadRequestsWithAClearMessage) {
  dir_.Write("long/abcdefghijklmnopqrstuvwxyz.txt", "x");
  dir_.Write("case/Read.me", "1");
  dir_.Write("case/READ.ME", "2");
  dir_.Write("ok/file", "fine");
  const std::string out = dir_.File("out.fpk");
  struct Case {
    std::string args;
    const char* message;
  };
  // Each bad request must exit nonzero, print the given text on stderr and leave no out.fpk
  // behind. The long name is 26 letters plus ".txt", 30 bytes.
  const Case cases[] = {
      {"pack " + out + " " + dir_.File("long"), "longer than 23 bytes"},
      {"pack " + out + " " + dir_.File("case"), "differ only in letter case"},
      {"pack --packing=zip " + out + " " + dir_.File("ok"), "unknown packing"},
      {"pack --layout=40 " + out + " " + dir_.File("ok"), "unknown layout"},
      {"pack --key=x " + out + " " + dir_.File("ok"), "bad key"},
      {"pack --packing-of=nothing=zlc2 " + out + " " + dir_.File("ok"), "names no member"},
      {"pack " + out + " " + dir_.File("missing"), "cannot read"},
      {"pack " + out, "usage"},
      {"list " + dir_.File("missing.fpk"), "cannot read archive"},
      {"frobnicate", "unknown fpk command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = Tool(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // After every refusal, a good pack works. Asking cat for an absent member must fail and write
  // nothing to stdout.
  ASSERT_EQ(Tool("pack " + out + " " + dir_.File("ok")).status, 0);
  Result missing = Tool("cat " + out + " nothing");
  EXPECT_NE(missing.status, 0);
  EXPECT_EQ(missing.out, "");
}

// Member names come from outside: extract never writes outside its folder.
TEST_F(FpkTool, ExtractKeepsMembersInsideTheFolder) {
  using fpk_test::NameField;
  // Names that climb with "..", an absolute path, a name that climbs through a subfolder, and one
  // ordinary member.
  const char* names[] = {"..\\escape", "/abs", "a\\..\\..\\b", "good\\file"};
  std::string body;
  std::vector<fpk_test::RawEntry> entries;
  for (const char* n : names) {
    // The offsets assume 4 leading bytes and 32 per entry before the body, so the members start at
    // 132, 136, 140 and 144, each 4 bytes of "data".
    entries.push_back({static_cast<uint32_t>(4 + 4 * 32 + body.size()), 4, NameField(n)});
    body += "data";
  }
  std::string archive = dir_.Write("evil.fpk", fpk_test::CompactArchive(4, entries, body));
  std::string target = dir_.File("deep/out");
  Result r = Tool("extract " + archive + " " + target);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("would leave the folder"), std::string::npos) << r.err;
  // The ordinary member is still extracted, with '\' turned into a subfolder, even though the run
  // as a whole fails.
  EXPECT_EQ(Slurp(target + "/good/file"), "data");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("deep/escape")));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("b")));
  EXPECT_FALSE(std::filesystem::exists("/abs"));
}

}  // namespace
