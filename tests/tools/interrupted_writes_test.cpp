// script assemble killed at any moment of its writing or its renames: the next assemble finishes or
// clears what the killed one left, and fpk pack never packs a half-replaced folder or a writer's
// temporary. The kills are made by strace, at the N-th call of a system call.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/tools/tool_fixture.h"

namespace {

namespace fs = std::filesystem;
using tool_test::Result;
using tool_test::Snapshot;

constexpr char kRecord[] = ".morvane-tool-commit";

class InterruptedWrites : public tool_test::ToolTest {
 protected:
  void SetUp() override {
    // Two versions of a scenario of 20 scenes in which every file differs.
    for (const std::string version : {"old", "new"}) {
      std::string source = "act A\ntext: the " + version + " text\n";
      for (int scene = 0; scene < 20; ++scene) {
        source += "scene " + std::to_string(scene) + "/0 title=\"" + version + "\"\n  wait " +
                  std::to_string(version == "old" ? 1 : 2) + "\n";
      }
      Write(version + ".txt", source);
      ASSERT_EQ(Tool("script assemble -o " + version + " " + version + ".txt").status, 0);
    }
    old_ = Folder("old");
    new_ = Folder("new");
    ASSERT_EQ(old_.size(), 22u);
    for (const auto& [name, bytes] : old_) ASSERT_NE(bytes, new_[name]) << name;
  }

  // The entries of a folder of the scratch folder, hidden ones included.
  Snapshot Folder(const std::string& folder) const {
    Snapshot s;
    for (const auto& [name, content] : Take()) {
      if (name.rfind(folder + "/", 0) == 0) s[name.substr(folder.size() + 1)] = content;
    }
    return s;
  }

  // Runs the tool under strace, which makes the `when`-th call of `syscall` do `action`
  // ("signal=SIGKILL", "error=EIO"); the tool's exit status (128 + N for signal N).
  Result Traced(const std::string& args, const std::string& syscall, int when, const std::string& action) const {
    const std::string err = log_.File("traced-stderr");
    // The leak checker of a sanitizer build cannot run under a tracer.
    const std::string command = "cd '" + dir_.path() +
                                "' && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" timeout 20 strace "
                                "-f -o /dev/null -e trace=" +
                                syscall + " -e inject=" + syscall + ":" + action + ":when=" + std::to_string(when) +
                                " '" + testing_support::MorvaneToolPath() + "' " + args + " >/dev/null 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    Result r;
    r.status = (raw & 0x7F) == 0 ? (raw >> 8) & 0xFF : 128 + (raw & 0x7F);
    testing_support::ReadFile(err, &r.err);
    return r;
  }
  bool Killed(const std::string& args, const std::string& syscall, int when) const {
    return Traced(args, syscall, when, "signal=SIGKILL").status == 128 + SIGKILL;
  }

  static bool Traceable() { return std::system("strace -f -o /dev/null true 2>/dev/null") == 0; }

  // The names whose entry differs from `expected`'s, for a short message.
  static std::string Differing(const Snapshot& actual, const Snapshot& expected) {
    std::string names;
    for (const auto& [name, bytes] : actual) {
      if (expected.count(name) == 0 || expected.at(name) != bytes) names += " " + name;
    }
    for (const auto& [name, bytes] : expected) {
      if (actual.count(name) == 0) names += " (missing " + name + ")";
    }
    return names;
  }

  Snapshot old_, new_;
};

// At every kind of moment: while the new files are written, at the record's rename (the first), at
// the first file's, half-way and at the last.
TEST_F(InterruptedWrites, AKilledAssembleIsNeverLeftOrPackedHalfReplaced) {
  if (!Traceable()) GTEST_SKIP() << "strace cannot trace here";
  const struct {
    const char* syscall;
    int when;
  } kills[] = {{"write", 1},  {"write", 11},  {"write", 22},  {"write", 23}, {"rename", 1},
               {"rename", 2}, {"rename", 12}, {"rename", 22}, {"rename", 23}};
  for (const auto& kill : kills) {
    SCOPED_TRACE(std::string("killed at ") + kill.syscall + " " + std::to_string(kill.when));
    Shell("rm -rf out out.fpk && cp -r old out");
    if (!Killed("script assemble -o out new.txt", kill.syscall, kill.when)) {
      ADD_FAILURE() << "the tool ran to its end";
      continue;
    }
    const Snapshot left = Folder("out");
    Snapshot shown;  // what is not hidden
    for (const auto& [name, bytes] : left) {
      if (name[0] != '.') shown[name] = bytes;
    }
    // Old and new mixed only while the record says so.
    if (left.count(kRecord) == 0) {
      EXPECT_TRUE(shown == old_ || shown == new_) << "a mix and no record of it; new:" << Differing(shown, new_);
    }

    // The folder, and its files one by one as a shell's out/* names them (the hidden ones left out).
    for (const std::string inputs : {"out", "out/*"}) {
      SCOPED_TRACE("fpk pack out.fpk " + inputs);
      const Result pack = Tool("fpk pack out.fpk " + inputs);
      if (pack.status == 0) {
        EXPECT_TRUE(shown == old_ || shown == new_) << "a mix was packed; new:" << Differing(shown, new_);
        const Result list = Tool("fpk list out.fpk");
        ASSERT_EQ(list.status, 0) << list.err;
        size_t members = 0;
        for (size_t at = 0; at < list.out.size(); at = list.out.find('\n', at) + 1, ++members) {
          const std::string member = list.out.substr(at, list.out.find('\t', at) - at);
          EXPECT_FALSE(member.empty() || member[0] == '.') << "a temporary was packed: " << member;
        }
        EXPECT_EQ(members, shown.size());
      } else {
        EXPECT_NE(pack.err.find(kRecord), std::string::npos)
            << "refused without naming the unfinished replacement: " << pack.err;
        EXPECT_FALSE(fs::exists(File("out.fpk")));
      }
      Shell("rm -f out.fpk");
    }

    // The same command again: the new files, nothing else.
    const Result again = Tool("script assemble -o out new.txt");
    EXPECT_EQ(again.status, 0) << again.err;
    const Snapshot now = Folder("out");
    EXPECT_TRUE(now == new_) << "not the new files:" << Differing(now, new_);
  }
}

// A rename that fails is told with what the folder now holds: nothing replaced when it is the
// record's, else how many files are new. A folder left mixed keeps its record until an assemble
// succeeds, so fpk pack refuses it in the meantime.
TEST_F(InterruptedWrites, AFailedRenameTellsHowManyFilesWereReplacedAndKeepsTheRecord) {
  if (!Traceable()) GTEST_SKIP() << "strace cannot trace here";
  const struct {
    int when;
    const char* told;
    size_t old_files;
  } rows[] = {{1, "; nothing is replaced", 22}, {6, "; 21 of the 22 files are replaced", 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE("rename " + std::to_string(row.when) + " fails");
    Shell("rm -rf out out.fpk && cp -r old out");
    const Result r = Traced("script assemble -o out new.txt", "rename", row.when, "error=EIO");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(row.told), std::string::npos) << r.err;
    const bool mixed = row.old_files != old_.size();
    size_t old_files = 0;
    for (const auto& [name, bytes] : Folder("out")) {
      if (name == kRecord) continue;
      EXPECT_NE(name[0], '.') << name << " left behind";
      old_files += old_.count(name) != 0 && old_.at(name) == bytes;
    }
    EXPECT_EQ(old_files, row.old_files);
    EXPECT_EQ(fs::exists(File(std::string("out/") + kRecord)), mixed) << "the record tells whether the folder is mixed";
    const Result pack = Tool("fpk pack out.fpk out");
    if (mixed) {
      EXPECT_EQ(pack.status, 1) << "a mixed folder was packed";
      EXPECT_NE(pack.err.find(kRecord), std::string::npos) << pack.err;
      EXPECT_FALSE(fs::exists(File("out.fpk")));
    }
    const Result again = Tool("script assemble -o out new.txt");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Folder("out") == new_) << "not the new files:" << Differing(Folder("out"), new_);
  }
}

// A folder of two acts whose act A was left mixed by a commit that failed part-way: an assemble of
// act B alone succeeds and keeps the record, so fpk pack still refuses the folder, until act A is
// assembled whole.
TEST_F(InterruptedWrites, AnAssembleOfAnotherActKeepsTheRecordOfAMixedAct) {
  if (!Traceable()) GTEST_SKIP() << "strace cannot trace here";
  Write("b1.txt", "act B\ntext: b one\nscene 0/0 title=\"b1\"\n  wait 1\n");
  Write("b2.txt", "act B\ntext: b two\nscene 0/0 title=\"b2\"\n  wait 2\n");
  Shell("rm -rf out out.fpk && cp -r old out");
  ASSERT_EQ(Tool("script assemble -o out b1.txt").status, 0);
  // The record's rename and four of act A's: 4 of its 22 files new, the rest old.
  const Result failed = Traced("script assemble -o out new.txt", "rename", 6, "error=EIO");
  ASSERT_EQ(failed.status, 1) << failed.err;
  ASSERT_TRUE(fs::exists(File(std::string("out/") + kRecord)));

  const Result b = Tool("script assemble -o out b2.txt");
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_NE(b.err.find("left act A of out mixed"), std::string::npos) << b.err;
  EXPECT_TRUE(fs::exists(File(std::string("out/") + kRecord))) << "act A is mixed still";
  const Result pack = Tool("fpk pack out.fpk out");
  EXPECT_EQ(pack.status, 1) << "act A was packed mixed";
  EXPECT_NE(pack.err.find(kRecord), std::string::npos) << pack.err;
  EXPECT_FALSE(fs::exists(File("out.fpk")));

  // Act B once more keeps it too; act A whole ends it.
  EXPECT_EQ(Tool("script assemble -o out b1.txt").status, 0);
  EXPECT_TRUE(fs::exists(File(std::string("out/") + kRecord)));
  const Result a = Tool("script assemble -o out new.txt");
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.err, "");
  EXPECT_FALSE(fs::exists(File(std::string("out/") + kRecord)));
  Snapshot a_files = Folder("out");
  a_files.erase("ACT_B.DAT");
  a_files.erase("ACT_B.TXT");
  a_files.erase("B0000_00.spt");
  EXPECT_TRUE(a_files == new_) << "not act A's new files:" << Differing(a_files, new_);
  EXPECT_EQ(Tool("fpk pack out.fpk out").status, 0);
}

// An assemble removes the temporaries a killed run left of the acts it writes, and no other act's:
// another run may be writing those.
TEST_F(InterruptedWrites, AnAssembleRemovesTheTemporariesOfItsOwnActsOnly) {
  Write("b.txt", "act B\ntext: b\nscene 0/0 title=\"b\"\n  wait 1\n");
  Shell("rm -rf out && cp -r old out");
  const char* const kOwn[] = {".ACT_A.TXT.0123456789abcdef", ".A0003_00.spt.00000000deadbeef"};
  const char* const kOthers[] = {".ACT_B.TXT.0123456789abcdef", ".B0000_00.spt.00000000deadbeef",
                                 ".ACT_C.DAT.fedcba9876543210"};
  for (const char* name : kOwn) Write(std::string("out/") + name, "half");
  for (const char* name : kOthers) Write(std::string("out/") + name, "half");
  const Result r = Tool("script assemble -o out new.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("removed 2 temporary files"), std::string::npos) << r.err;
  for (const char* name : kOwn) EXPECT_FALSE(fs::exists(File(std::string("out/") + name))) << name;
  for (const char* name : kOthers) EXPECT_TRUE(fs::exists(File(std::string("out/") + name))) << name;
  // Act B's own run takes its own.
  const Result b = Tool("script assemble -o out b.txt");
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_FALSE(fs::exists(File("out/.ACT_B.TXT.0123456789abcdef")));
  EXPECT_FALSE(fs::exists(File("out/.B0000_00.spt.00000000deadbeef")));
  EXPECT_TRUE(fs::exists(File("out/.ACT_C.DAT.fedcba9876543210")));
}

// A rename that fails while the renames of a killed run are finished is told with what that run
// changed, and the record stays.
TEST_F(InterruptedWrites, ARenameThatFailsWhileFinishingTellsWhatWasRenamed) {
  if (!Traceable()) GTEST_SKIP() << "strace cannot trace here";
  Shell("rm -rf out out.fpk && cp -r old out");
  // The record and 10 files renamed, 12 temporaries left.
  ASSERT_TRUE(Killed("script assemble -o out new.txt", "rename", 12));
  const Result r = Traced("script assemble -o out new.txt", "rename", 3, "error=EIO");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("out/.morvane-tool-commit records"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("this run renamed 2 of its 22 files"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("nothing is written"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(File(std::string("out/") + kRecord)));
  EXPECT_EQ(Tool("fpk pack out.fpk out").status, 1);
  const Result again = Tool("script assemble -o out new.txt");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(Folder("out") == new_) << "not the new files:" << Differing(Folder("out"), new_);
}

// A record the next run cannot trust is refused by name, and nothing in the folder changes.
TEST_F(InterruptedWrites, ARecordThatCannotBeFinishedIsRefusedByName) {
  const struct {
    const char* what;
    const char* make;  // shell, in the folder
  } records[] = {
      {"a FIFO", "mkfifo .morvane-tool-commit"},
      {"a folder", "mkdir .morvane-tool-commit"},
      {"a link", "ln -s ../new.txt .morvane-tool-commit"},
      {"garbage", "printf 'garbage\\n' > .morvane-tool-commit"},
      {"a name outside the folder",
       "printf 'morvane-tool commit 1\\n.x.0123456789abcdef\\t../x\\n' > .morvane-tool-commit && touch "
       ".x.0123456789abcdef"},
      {"a temporary that is no file",
       "printf 'morvane-tool commit 1\\n.A0000_00.spt.0123456789abcdef\\tA0000_00.spt\\n' > .morvane-tool-commit && "
       "mkdir .A0000_00.spt.0123456789abcdef"},
  };
  for (const auto& record : records) {
    SCOPED_TRACE(record.what);
    Shell("rm -rf out && cp -r old out && cd out && " + std::string(record.make));
    const Snapshot before = Take();
    const Result r = Tool("script assemble -o out new.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("out/.morvane-tool-commit"), std::string::npos) << r.err;
    ExpectKept(before, Take());
  }
}

}  // namespace

namespace {

// Records no commit of the command wrote are refused whole before any rename, named, and nothing in
// the folder changes; each has a file ready to be renamed, which the check must reach first.
TEST_F(InterruptedWrites, AForgedRecordIsRefusedWholeAndChangesNothing) {
  const char* const kHeader = "echo 'morvane-tool commit 1' > .morvane-tool-commit && ";
  const struct {
    const char* what;
    const char* make;  // shell, in the folder
    const char* told;  // a part of the message: what is wrong
  } records[] = {
      {"a temporary whose name only starts with its target's (a user's file)",
       "printf '.m.0123456789abcdef\\tmysrc.txt\\n' >> .morvane-tool-commit && echo forged > .m.0123456789abcdef && "
       "echo mine > mysrc.txt",
       "mysrc.txt"},
      {"a temporary whose name only starts with its target's (a scenario file)",
       "printf '.A.0123456789abcdef\\tA0000_00.spt\\n' >> .morvane-tool-commit && echo forged > "
       ".A.0123456789abcdef",
       "is not the temporary of its target"},
      {"a target the assembler does not write",
       "printf '.notes.txt.0123456789abcdef\\tnotes.txt\\n' >> .morvane-tool-commit && echo forged > "
       ".notes.txt.0123456789abcdef && echo mine > notes.txt",
       "names a file the command does not write"},
      {"a script-like name the assembler does not write",
       "printf '.notes.spt.0123456789abcdef\\tnotes.spt\\n' >> .morvane-tool-commit && echo forged > "
       ".notes.spt.0123456789abcdef && echo mine > notes.spt",
       "notes.spt"},
      {"a good entry, then one whose temporary is a folder",
       "printf '.A0000_00.spt.0123456789abcdef\\tA0000_00.spt\\n.A0001_00.spt.0123456789abcdef\\tA0001_00.spt\\n' "
       ">> .morvane-tool-commit && cp ../new/A0000_00.spt .A0000_00.spt.0123456789abcdef && mkdir "
       ".A0001_00.spt.0123456789abcdef",
       ".A0001_00.spt.0123456789abcdef is not a regular file"},
      {"a good entry, then one the assembler does not write",
       "printf '.A0000_00.spt.0123456789abcdef\\tA0000_00.spt\\n.notes.txt.0123456789abcdef\\tnotes.txt\\n' >> "
       ".morvane-tool-commit && cp ../new/A0000_00.spt .A0000_00.spt.0123456789abcdef && echo forged > "
       ".notes.txt.0123456789abcdef && echo mine > notes.txt",
       "its entry 2"},
      {"3,000 entries naming one target",
       "awk 'BEGIN { for (i = 1; i <= 3000; ++i) printf \".ACT_A.DAT.%016x\\tACT_A.DAT\\n\", i }' >> "
       ".morvane-tool-commit && cp ../new/ACT_A.DAT .ACT_A.DAT.0000000000000001",
       "names a target that an earlier entry names"},
      {"200,000 entries (7.6 MB)",
       "awk 'BEGIN { for (i = 1; i <= 200000; ++i) { x = i % 2 ? \"DAT\" : \"TXT\"; printf "
       "\".ACT_A.%s.%016x\\tACT_A.%s\\n\", x, i, x } }' >> .morvane-tool-commit && cp ../new/ACT_A.DAT "
       ".ACT_A.DAT.0000000000000001",
       "names a target that an earlier entry names"},
      {"larger than any commit writes, every name its own (17 MB)",
       "awk 'BEGIN { for (i = 0; i < 390000; ++i) printf \".%c%04d_%02d.spt.0123456789abcdef\\t%c%04d_%02d.spt\\n\", "
       "66 + int(i / 1000000), int(i / 100) % 10000, i % 100, 66 + int(i / 1000000), int(i / 100) % 10000, i % 100 }' "
       ">> .morvane-tool-commit && cp ../new/A0000_00.spt .A0000_00.spt.0123456789abcdef && printf "
       "'.A0000_00.spt.0123456789abcdef\\tA0000_00.spt\\n' >> .morvane-tool-commit",
       "larger than any commit writes"},
  };
  for (const auto& record : records) {
    SCOPED_TRACE(record.what);
    Shell("rm -rf out && cp -r old out && cd out && " + std::string(kHeader) + record.make);
    const Snapshot before = Take();
    const Result r = Tool("script assemble -o out new.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("out/.morvane-tool-commit records"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(record.told), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing in the folder is changed"), std::string::npos) << r.err;
    ExpectKept(before, Take());
  }
}

}  // namespace
