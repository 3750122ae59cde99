// morvane-tool's outputs: every subcommand that writes refuses a target that is not a regular file
// or is one of its own inputs, whatever the name, and a write stopped by the file-size limit is
// told with its reason, leaves no temporary file and fails with status 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/image/image_file.h"
#include "tests/base/fpk_fixture.h"
#include "tests/support/odd_files.h"
#include "tests/support/scenario_data.h"
#include "tests/support/wave_fixture.h"
#include "tests/tools/tool_fixture.h"

namespace {

namespace fs = std::filesystem;
using tool_test::Result;
using tool_test::Snapshot;

// A subcommand that writes: its command line with {} for the output, where the output lands
// ({} for the output itself, or a file inside it), and the input a same-file output would destroy.
struct Writer {
  std::string args;
  std::string target;
  std::string input;  // empty: the subcommand reads no file
};

std::string With(std::string pattern, const std::string& value) {
  for (size_t at; (at = pattern.find("{}")) != std::string::npos;) pattern.replace(at, 2, value);
  return pattern;
}

class ToolOutputs : public tool_test::ToolTest {
 protected:
  void SetUp() override {
    const std::vector<uint32_t> pixels(8 * 8, 0x80FF4020);
    std::string png;
    ASSERT_TRUE(plat::WritePng(8, 8, pixels.data(), &png));
    Write("in.png", png);
    std::vector<int16_t> tone(4000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>((i % 50) * 600 - 15000);
    Write("in.wav", testing_support::PcmWave(1, 22050, 16, testing_support::Samples16(tone)));
    Write("src.txt", "act A\ntext: hello\nscene 1/0 title=\"first\"\n  wait 10\n");
    Write("m", "the only member");
    testing_support::WriteSmallGame(dir_);
    ASSERT_EQ(Tool("kg encode in.png in.kg").status, 0);
    ASSERT_EQ(Tool("hmp make SAVELOAD map.hmp").status, 0);
    ASSERT_EQ(Tool("script assemble -o scenario src.txt").status, 0);
    ASSERT_EQ(Tool("fpk pack one.fpk m").status, 0);
  }

  static std::vector<Writer> Writers() {
    return {
        {"kg encode in.png {}", "{}", "in.png"},
        {"kg decode in.kg {}", "{}", "in.kg"},
        {"fpk pack {} in.png", "{}", "in.png"},
        {"fpk extract one.fpk {}", "{}/m", "one.fpk"},
        {"hmp make SAVELOAD {}", "{}", ""},
        {"hmp show map.hmp {}", "{}", "map.hmp"},
        {"script assemble -o {} src.txt", "{}/ACT_A.DAT", "src.txt"},
        {"script disassemble scenario {}", "{}", "scenario/ACT_A.TXT"},
        {"movie make --container mpeg --size 64x48 --frames 2 {}", "{}", ""},
        {"wave make --codec ima in.wav {}", "{}", "in.wav"},
        {"play game --frames 2 --shot 1:{}", "{}", "game/data.fpk"},
    };
  }

  // A character device in the scratch folder (the numbers of the null device); false where this
  // process may not make one.
  bool MakeDevice(const std::string& name) const {
    return testing_support::MakeOddFile(testing_support::OddFile::kCharacterDevice, File(name));
  }
};

// A FIFO, a device, a folder, a link to a device and a second name of the input in the output's
// place: each is refused with status 1 and the path named, and stays what it was.
TEST_F(ToolOutputs, EveryWriterRefusesWhatIsNoFileAndItsOwnInput) {
  testing_support::TableRows rows;
  const bool devices = rows.Made("the device rows", MakeDevice("probe"));
  if (devices) fs::remove(File("probe"));
  enum class Kind { kFifo, kDevice, kFolder, kLinkToDevice, kSameFile };
  const struct {
    Kind kind;
    const char* name;
    const char* message;
  } kinds[] = {
      {Kind::kFifo, "fifo", "is not a regular file"},
      {Kind::kDevice, "device", "is not a regular file"},
      {Kind::kFolder, "folder", "is a folder"},
      {Kind::kLinkToDevice, "link", ""},
      {Kind::kSameFile, "same", ""},
  };
  const std::vector<Writer> writers = Writers();
  for (size_t w = 0; w < writers.size(); ++w) {
    for (const auto& k : kinds) {
      if (k.kind == Kind::kDevice && !devices) continue;
      if (k.kind == Kind::kSameFile && writers[w].input.empty()) continue;
      const std::string out = "out" + std::to_string(w) + "-" + k.name;
      const std::string target = With(writers[w].target, out);
      SCOPED_TRACE("morvane-tool " + With(writers[w].args, out) + " with " + target + " a " + k.name);
      fs::create_directories(File(target).substr(0, File(target).rfind('/')));
      switch (k.kind) {
        case Kind::kFifo:
          ASSERT_TRUE(testing_support::MakeOddFile(testing_support::OddFile::kFifo, File(target)));
          break;
        case Kind::kDevice:
          ASSERT_TRUE(MakeDevice(target));
          break;
        case Kind::kFolder:
          ASSERT_TRUE(testing_support::MakeOddFile(testing_support::OddFile::kFolder, File(target)));
          break;
        case Kind::kLinkToDevice:
          // To a device of the scratch folder (a FIFO where none can be made), never to the system's.
          if (!fs::exists(File("node"))) {
            ASSERT_TRUE(devices ? MakeDevice("node")
                                : testing_support::MakeOddFile(testing_support::OddFile::kFifo, File("node")));
          }
          fs::create_symlink(File("node"), File(target));
          break;
        case Kind::kSameFile:
          fs::create_hard_link(File(writers[w].input), File(target));
          break;
      }
      const Snapshot before = Take();
      const Result r = Tool(With(writers[w].args, out));
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find(target), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
      ExpectKept(before, Take());
      const fs::file_status status = fs::status(File(target));
      if (k.kind == Kind::kFifo) {
        EXPECT_TRUE(fs::is_fifo(status));
      } else if (k.kind == Kind::kDevice) {
        EXPECT_TRUE(fs::is_character_file(status));
      } else if (k.kind == Kind::kLinkToDevice) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(File(target))));
      }
    }
  }
  END_TABLE_ROWS(rows);
}

// The same file under the same name, or the same name written another way.
TEST_F(ToolOutputs, AnOutputNamedLikeItsInputIsRefused) {
  for (const char* args : {"kg encode in.png in.png", "kg decode in.kg ./in.kg", "hmp show map.hmp map.hmp",
                           "wave make --codec ima in.wav in.wav", "script disassemble scenario scenario/ACT_A.TXT",
                           "script assemble -o . ACT_A.DAT"}) {
    SCOPED_TRACE(args);
    if (std::strstr(args, "ACT_A.DAT") != nullptr && !fs::exists(File("ACT_A.DAT"))) {
      fs::copy_file(File("src.txt"), File("ACT_A.DAT"));
    }
    const Snapshot before = Take();
    const Result r = Tool(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("it is the input"), std::string::npos) << r.err;
    ExpectKept(before, Take());
  }
}

// Under `ulimit -f` every write that outgrows the limit fails as on a full disk: the reason on
// standard error, status 1, no temporary left and the old file kept.
TEST_F(ToolOutputs, AFileSizeLimitFailsTheWriteWithItsReason) {
  const std::string noise = fpk_test::RandomData(200000, 5);
  std::vector<uint32_t> pixels(160 * 160);
  std::memcpy(pixels.data(), noise.data(), pixels.size() * 4);
  std::string png;
  ASSERT_TRUE(plat::WritePng(160, 160, pixels.data(), &png));
  Write("noise.png", png);
  Write("noise/data.bin", noise);
  ASSERT_EQ(Tool("fpk pack noise.fpk noise").status, 0);
  ASSERT_EQ(Tool("kg encode noise.png noise.kg").status, 0);
  std::vector<int16_t> samples(noise.size() / 2);
  std::memcpy(samples.data(), noise.data(), samples.size() * 2);
  Write("long.wav", testing_support::PcmWave(1, 22050, 16, testing_support::Samples16(samples)));
  std::string source = "act B\n";
  for (int i = 0; i < 2000; ++i) source += "text: line " + std::to_string(i) + " of a long scene text\n";
  Write("long.txt", source + "scene 1/0\n  end\n");
  ASSERT_EQ(Tool("script assemble -o long long.txt").status, 0);
  Write("old", "the old file");
  fs::create_directories(File("saves"));

  const struct {
    std::string args;
    std::set<std::string> added;
  } cases[] = {
      {"kg encode noise.png old", {}},
      {"kg decode noise.kg old", {}},
      {"fpk pack old noise", {}},
      {"fpk extract noise.fpk extracted", {"extracted"}},
      {"fpk cat noise.fpk data.bin >cat.bin", {"cat.bin"}},
      {"hmp make SAVELOAD old", {}},
      {"script assemble -o . long.txt", {}},
      {"script disassemble long old", {}},
      {"movie make --container mpeg --size 320x240 --frames 30 --quality 1 old", {}},
      {"wave make --codec pcm long.wav old", {}},
      // The save folder's lock files (the run's hold on it and the writers' turn) are made before
      // the writes they guard.
      {"play game --save-dir saves --frames 3", {"saves/.morvane.hold", "saves/.morvane.lock"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("ulimit -f 32; morvane-tool " + c.args);
    const Snapshot before = Take();
    // The limit is set in the tool's own shell before it starts, the signal left as it comes.
    const Result r = Tool(c.args, "ulimit -f 32");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("file too large"), std::string::npos) << r.err;
    ExpectKept(before, Take(), c.added);
  }
}

// A scenario of more scenes than the usual limit of open files takes is written whole, and nothing
// is left beside it.
TEST_F(ToolOutputs, ScriptAssembleWritesMoreScenesThanFilesMayBeOpen) {
  std::string source = "act C\ntext: hello\n";
  for (int scene = 0; scene < 1100; ++scene) source += "scene " + std::to_string(scene * 9) + "/0\n  wait 1\n";
  Write("many.txt", source);
  const Result r = Tool("script assemble -o many many.txt", "ulimit -n 1024");
  ASSERT_EQ(r.status, 0) << r.err;
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(File("many"))) {
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 1102u) << "ACT_C.DAT, ACT_C.TXT and a script a scene";
  EXPECT_TRUE(fs::exists(File("many/C9891_00.spt")));
}

// Every command and sub-command answers --help on standard output with status 0.
TEST_F(ToolOutputs, EveryCommandAnswersHelp) {
  for (const char* args : {"--help",
                           "help",
                           "fpk --help",
                           "fpk pack --help",
                           "fpk list --help",
                           "fpk extract --help",
                           "fpk cat --help",
                           "kg --help",
                           "kg encode --help",
                           "kg decode --help",
                           "hmp --help",
                           "hmp make --help",
                           "hmp show --help",
                           "install --help",
                           "movie --help",
                           "movie make --help",
                           "wave --help",
                           "wave make --help",
                           "play --help",
                           "save --help",
                           "save dump --help",
                           "script --help",
                           "script assemble --help",
                           "script disassemble --help"}) {
    SCOPED_TRACE(args);
    const Result r = Tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("usage: morvane-tool"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
  const Result bare = Tool("");
  EXPECT_EQ(bare.status, 2);
  EXPECT_NE(bare.err.find("usage"), std::string::npos);
}

// movie make takes what the game plays, and names the option at fault.
TEST_F(ToolOutputs, MovieMakeNamesTheOptionAtFault) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--size 2050x2048 out.mpg", "--size"},
      {"--size 2048x4096 out.mpg", "--size"},
      {"--size 33x32 out.mpg", "--size"},
      {"--size 64 out.mpg", "--size"},
      {"--fps 0 out.mpg", "--fps"},
      {"--fps 29 out.mpg", "--fps: mpeg1video takes 24, 25, 30, 50 or 60 (got 29)"},
      {"--fps 12 --container avi --video mpeg1video out.avi", "--fps: mpeg1video"},
      {"m.bogus", "--container is needed: m.bogus does not end in .mpg"},
      {"movie", "--container is needed"},
      {"--frames 0 out.mpg", "--frames"},
      {"--seconds x out.mpg", "--seconds"},
      {"--quality 99 out.mpg", "--quality"},
      {"--codec mp2 out.mpg", "--codec"},
      {"out.mpg --size", "--size needs a value"},
      {"a.mpg b.mpg", "b.mpg"},
      {"", "OUT is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("movie make ") + c.args);
    const Snapshot before = Take();
    const Result r = Tool(std::string("movie make ") + c.args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    ExpectKept(before, Take());
  }
}

}  // namespace
