// morvane-tool under bad inputs: every subcommand refuses what is not its input with a message
// naming the file and the right exit status, never hangs or runs out of memory, and leaves every
// file that was there before exactly as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/image/image_file.h"
#include "tests/base/fpk_fixture.h"
#include "tests/tools/tool_fixture.h"
#include "tools/fpk_writer.h"

namespace {

using tool_test::Result;
using tool_test::Snapshot;

struct Case {
  std::string args;
  int status;
  std::string message;               // expected on standard error
  std::string shell = "";            // run before the tool (a full disk)
  std::set<std::string> added = {};  // files the command may add; everything else stays as it was
};

class ToolErrors : public tool_test::ToolTest {
 protected:
  void SetUp() override {
    Shell("mkfifo fifo && mkdir folder");
    std::filesystem::resize_file(Write("big", ""), 3ull << 30);  // sparse: 3 GB that take no disk
  }

  void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.shell + " morvane-tool " + c.args);
      const Snapshot before = Take();
      const Result r = Tool(c.args, c.shell);
      EXPECT_EQ(r.status, c.status) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      ExpectKept(before, Take(), c.added);
    }
  }

  // The same inputs that are not files of the subcommand's kind, for `pattern` with {} for the input.
  std::vector<Case> NotAnInput(const std::string& pattern) {
    auto with = [&](const std::string& input) {
      std::string args = pattern;
      args.replace(args.find("{}"), 2, input);
      return args;
    };
    return {
        {with("folder"), 1, "folder is a folder"},
        {with("fifo"), 1, "fifo is not a regular file"},
        {with("/dev/zero"), 1, "/dev/zero is not a regular file"},
        {with("big"), 1, "big is too large"},
        {with("missing"), 1, "missing"},
        // A regular file whose reading fails: the system's reason is told.
        {with("/proc/self/mem"), 1, "cannot read /proc/self/mem: input/output error"},
    };
  }

  // A PNG of noise, large enough that its KG does not fit the full disk.
  std::string NoisePng(const std::string& name) {
    const std::string noise = fpk_test::RandomData(160 * 160 * 4, 9);
    std::vector<uint32_t> pixels(160 * 160);
    std::memcpy(pixels.data(), noise.data(), noise.size());
    std::string png;
    EXPECT_TRUE(plat::WritePng(160, 160, pixels.data(), &png));
    return Write(name, png);
  }
};

TEST_F(ToolErrors, Kg) {
  NoisePng("in.png");
  Write("old.kg", "the old picture");
  std::vector<Case> cases = NotAnInput("kg encode {} out.kg");
  for (Case& c : NotAnInput("kg decode {} out.png")) cases.push_back(c);
  cases.push_back({"kg encode in.png old.kg", 1, "cannot write old.kg", FullDisk()});
  cases.push_back({"kg encode in.png folder", 1, "cannot write folder: it is a folder"});
  cases.push_back({"kg decode in.png out.png", 1, "in.png is not a valid KG picture"});
  cases.push_back({"kg encode in.png", 2, "usage"});
  cases.push_back({"kg", 2, "usage"});
  RunCases(cases);
  // And it works: the old file is replaced in one step, no temporary stays behind.
  const Snapshot before = Take();
  ASSERT_EQ(Tool("kg encode in.png old.kg").status, 0);
  Snapshot after = Take();
  EXPECT_NE(after["old.kg"], before.at("old.kg"));
  after["old.kg"] = before.at("old.kg");
  ExpectKept(before, after);
}

TEST_F(ToolErrors, MovieAndWaveMake) {
  // Every bad option value is a usage error, and so is a codec its container cannot hold; none
  // leaves a file behind.
  RunCases({
      {"movie make --video wmv2 --container mpeg out.mpg", 2, "does not hold wmv2"},
      {"movie make --audio wmav2 out.mpg", 2, "does not hold wmav2"},
      {"movie make --video bogus out.mpg", 2, "unknown picture codec"},
      {"movie make --audio bogus out.mpg", 2, "unknown sound codec"},
      {"movie make --container bogus out.mpg", 2, "unknown container"},
      {"movie make --codec bogus out.mpg", 2, "usage"},
      {"movie make --size 0x0 out.mpg", 2, "usage"},
      {"movie make --size 33x32 out.mpg", 2, "usage"},
      {"movie make --fps 0 out.mpg", 2, "usage"},
      {"movie make --quality 99 out.mpg", 2, "usage"},
      {"movie make", 2, "usage"},
      {"wave make --codec bogus in.wav out.wav", 2, "unknown codec"},
  });
  // Combinations the containers hold are written.
  for (const char* args : {"--container asf --video mjpeg --audio mp2 a.wmv",
                           "--container avi --video wmv2 --audio "
                           "wmav2 a.avi",
                           "--container mov --video mpeg4 --audio mp2 a.mov"}) {
    EXPECT_EQ(Tool(std::string("movie make --frames 3 --size 64x48 ") + args).status, 0) << args;
  }
}

TEST_F(ToolErrors, Save) {
  std::vector<Case> cases = NotAnInput("save dump {}");
  cases.push_back({"save dump", 2, "usage"});
  cases.push_back({"save load x", 2, "usage"});
  RunCases(cases);
  Write("system.dat", std::string(18856, 'x'));
  Result damaged = Tool("save dump system.dat");
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.err.find("system.dat is damaged"), std::string::npos) << damaged.err;
}

TEST_F(ToolErrors, ScriptAssemble) {
  std::string source = "act A\n";
  for (int i = 0; i < 4000; ++i) source += "text: line " + std::to_string(i) + " of a long scene text\n";
  source += "scene 1/0\n  end\n";
  Write("scene.txt", source);
  Write("out/ACT_A.TXT", "the old text");
  Write("out/ACT_A.DAT", "the old table");
  Write("empty.txt", "# nothing but a comment\n");
  Write("far.txt", "act A\nscene 10000/0\n");
  Write("jump.txt", "act A\nscript 1/100\n");
  Write("title.txt", "act A\nscene 1/0 title=\"a\\q\"\n");
  Write("outside/keep", "outside the target");
  Shell("mkdir linked && ln -s ../outside/keep linked/ACT_A.DAT");
  std::vector<Case> cases = NotAnInput("script assemble -o out {}");
  cases.push_back({"script assemble -o out scene.txt", 1, "cannot write out/", FullDisk()});
  cases.push_back({"script assemble -o out empty.txt", 1, "names no act"});
  // A link planted in the folder is refused, as fpk extract refuses one, before anything is written.
  cases.push_back({"script assemble -o linked scene.txt", 1, "cannot write linked/ACT_A.DAT: it is a symbolic link"});
  cases.push_back({"script assemble -o out far.txt", 1, "far.txt: line 2: scene 10000 is outside 0..9999"});
  cases.push_back({"script assemble -o out jump.txt", 1, "jump.txt: line 2: jump 100 is outside 0..99"});
  cases.push_back({"script assemble -o out title.txt", 1, "unknown escape"});
  cases.push_back({"script assemble -o out scene.txt jump.txt", 1, "jump.txt: line 2: jump 100"});
  cases.push_back({"script assemble -o", 2, "usage"});
  cases.push_back({"script", 2, "usage"});
  cases.push_back({"script frob", 2, "unknown script command"});
  RunCases(cases);
}

TEST_F(ToolErrors, ScriptDisassemble) {
  Write("src.txt", "act A\ntext: hello\nscene 1/0 title=\"first\"\n  wait 10\n");
  ASSERT_EQ(Tool("script assemble -o scenario src.txt").status, 0);
  // A source long enough not to fit the full disk.
  std::string long_source = "act B\n";
  for (int i = 0; i < 4000; ++i) long_source += "text: line " + std::to_string(i) + " of a long scene text\n";
  Write("long.txt", long_source);
  ASSERT_EQ(Tool("script assemble -o long long.txt").status, 0);
  Write("old.txt", "the old source");
  Write("odd/ACT_A.TXT", "x");
  Write("odd/A1_0.spt", std::string(4, '\0'));
  std::vector<Case> cases = NotAnInput("script disassemble {} out.txt");
  cases[0].message = "folder: no scenario files";
  cases[1].message = "fifo is not a folder, nor a regular file";
  cases[2].message = "/dev/zero is not a folder, nor a regular file";
  // Zeros are no archive (an archive of no members is its count alone); only the count is read.
  cases[3].message = "cannot read big: it is neither a folder nor an .fpk archive";
  cases.push_back({"script disassemble long old.txt", 1, "cannot write old.txt", FullDisk()});
  cases.push_back({"script disassemble scenario folder", 1, "cannot write folder: it is a folder"});
  cases.push_back({"script disassemble scenario fifo", 1, "cannot write fifo: it is not a regular file"});
  cases.push_back({"script disassemble scenario >/dev/full", 1, "cannot write to standard output"});
  cases.push_back({"script disassemble scenario >&-", 1, "cannot write to standard output"});
  // Written, but what the source cannot carry is told and the status says so.
  cases.push_back({"script disassemble odd odd.txt", 1, "A1_0.spt: not a script name", "", {"odd.txt"}});
  cases.push_back({"script disassemble", 2, "usage"});
  RunCases(cases);
}

TEST_F(ToolErrors, FpkPack) {
  Write("x", "an input that must stay itself");
  Write("noise/data.bin", fpk_test::RandomData(200000, 3));
  Write("old.fpk", "the old archive");
  Write("wide/\xF0\x9F\x98\x80.txt", "a name Shift-JIS cannot hold");
  std::vector<Case> cases = NotAnInput("fpk pack out.fpk {}");
  cases[0].message = "folder folder holds no files";
  cases.push_back({"fpk pack x x", 1, "x is also an input"});
  cases.push_back({"fpk pack ./x x", 1, "./x is also an input"});
  cases.push_back({"fpk pack old.fpk noise", 1, "cannot write old.fpk", FullDisk()});
  cases.push_back({"fpk pack noise noise", 1, "noise is also an input"});
  cases.push_back({"fpk pack folder x", 1, "cannot write folder: it is a folder"});
  cases.push_back({"fpk pack out.fpk wide", 1, "Shift-JIS cannot hold"});
  cases.push_back({"fpk pack out.fpk x fifo", 1, "fifo is not a regular file"});
  cases.push_back({"fpk pack --layout=40 out.fpk x", 2, "unknown layout"});
  cases.push_back({"fpk pack --frob out.fpk x", 2, "unknown option"});
  cases.push_back({"fpk pack out.fpk", 2, "usage"});
  cases.push_back({"fpk", 2, "usage"});
  RunCases(cases);
}

// A compact archive with a member `damaged` that claims more bytes than its stream gives (it
// opens, and fails only part-way through) and a member `cut` that runs past the end of the file.
std::string ArchiveWithDamagedMembers(const testing_support::TempDir& dir) {
  std::string packed = fpk::EncodeZlc2(fpk_test::MixedData(100000, 7));
  packed[4] = static_cast<char>(0xFF);  // the unpacked size grows by bytes the stream never gives
  const auto good = static_cast<uint32_t>(4 + 3 * 32 + packed.size());
  std::vector<fpk_test::RawEntry> entries = {
      {4 + 3 * 32, static_cast<uint32_t>(packed.size()), fpk_test::NameField("damaged")},
      {good, 4, fpk_test::NameField("good")},
      {good, 4000, fpk_test::NameField("cut")}};
  return dir.Write("bad.fpk", fpk_test::CompactArchive(3, entries, packed + "good"));
}

TEST_F(ToolErrors, FpkExtractAndList) {
  // An archive that holds a member with its own name, extracted into its own folder.
  Write("own/own.fpk", "a member named like the archive");
  Write("own/other", "another member");
  ASSERT_EQ(Tool("fpk pack own.fpk own").status, 0);
  ArchiveWithDamagedMembers(dir_);
  Write("into/damaged", "an older file the damaged member must not replace");
  Write("into/cut", "an older file the cut member must not replace");
  // Links inside the target folder that lead out of it.
  Write("outside/keep", "outside the target");
  Write("tree/sub/member", fpk_test::RandomData(100000, 4));
  Write("tree/top", "top");
  ASSERT_EQ(Tool("fpk pack tree.fpk tree").status, 0);
  Shell("mkdir linked && ln -s ../outside linked/sub && ln -s ../outside/keep linked/top");
  Write("full/sub/member", "the old member");
  Write("names/a\x1b[2Jb", "a name with a terminal escape");
  ASSERT_EQ(Tool("fpk pack names.fpk names").status, 0);

  RunCases({
      {"fpk extract own.fpk .", 1, "own.fpk: member own.fpk would replace the archive being read", "", {"other"}},
      {"fpk extract bad.fpk into", 1, "bad.fpk: member damaged is damaged", "", {"into/good"}},
      {"fpk extract tree.fpk linked", 1, "would be written through the symbolic link linked/sub"},
      {"fpk extract tree.fpk linked", 1, "would be written through the symbolic link linked/top"},
      {"fpk extract tree.fpk full", 1, "member sub\\member: cannot write full/sub/member", FullDisk(), {"full/top"}},
      {"fpk extract bad.fpk into", 1, "bad.fpk: member cut is damaged", "", {"into/good"}},
      {"fpk list bad.fpk", 1, "bad.fpk: member cut is damaged"},
      {"fpk list fifo", 1, "cannot read archive fifo: it is not a regular file"},
      {"fpk list folder", 1, "cannot read archive folder: it is a folder"},
      {"fpk list missing", 1, "cannot read archive missing"},
      {"fpk extract fifo into", 1, "cannot read archive fifo"},
      {"fpk cat tree.fpk top >/dev/full", 1, "cannot write to standard output"},
      {"fpk list tree.fpk >/dev/full", 1, "cannot write to standard output"},
      {"fpk cat tree.fpk nothing", 1, "tree.fpk: no readable member nothing"},
      {"fpk list", 2, "usage"},
      {"fpk extract tree.fpk", 2, "usage"},
  });
  // A name with control characters reaches the terminal escaped.
  Result names = Tool("fpk list names.fpk");
  EXPECT_EQ(names.status, 0);
  EXPECT_NE(names.out.find("a\\x1B[2Jb\t"), std::string::npos) << names.out;
  EXPECT_EQ(names.out.find('\x1b'), std::string::npos);
}

TEST_F(ToolErrors, Hmp) {
  Write("old.hmp", "the old map");
  ASSERT_EQ(Tool("hmp make SAVELOAD map.hmp").status, 0);
  std::vector<Case> cases = NotAnInput("hmp show {} out.png");
  cases.push_back({"hmp make SAVELOAD old.hmp", 1, "cannot write old.hmp", FullDisk()});
  cases.push_back({"hmp make SAVELOAD folder", 1, "cannot write folder: it is a folder"});
  cases.push_back({"hmp show map.hmp fifo", 1, "cannot write fifo: it is not a regular file"});
  cases.push_back({"hmp make", 2, "morvane-tool hmp: usage: morvane-tool hmp make"});
  cases.push_back({"hmp make Bogus out.hmp", 2, "morvane-tool hmp: no button context is named 'Bogus'"});
  RunCases(cases);
}

TEST_F(ToolErrors, Install) {
  // Start-up reads the value into 260 bytes; a longer path could be registered but never found.
  std::string deep = "folder";
  while (deep.size() < 300) deep += "/a-rather-long-folder-name";
  Shell("mkdir -p '" + deep + "'");
  const std::string config = "export XDG_CONFIG_HOME=\"$PWD/config\"";
  RunCases({
      {"install '" + deep + "'", 1, "the game reads at most 259", config},
      {"install fifo", 1, "is not a folder", config},
      {"install", 2, "usage", config},
  });
}

}  // namespace
