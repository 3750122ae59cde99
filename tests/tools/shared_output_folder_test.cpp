// Two script assemble runs of different acts writing into one output folder at once: the second
// waits for the first to be done with the folder, so each replaces its own act whole and neither
// moves the other's files or loses its record.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/tools/tool_fixture.h"

namespace {

namespace fs = std::filesystem;
using tool_test::Result;
using tool_test::Snapshot;

class SharedOutputFolder : public tool_test::ToolTest {
 protected:
  void SetUp() override {
    for (const char act : {'A', 'B'}) {
      std::string source = std::string("act ") + act + "\ntext: the text of act " + act + "\n";
      for (int scene = 0; scene < 20; ++scene) {
        source += "scene " + std::to_string(scene) + "/0 title=\"" + act + "\"\n  wait 1\n";
      }
      Write(std::string(1, act) + ".txt", source);
    }
    // What the two runs make one after the other.
    ASSERT_EQ(Tool("script assemble -o alone A.txt").status, 0);
    ASSERT_EQ(Tool("script assemble -o alone B.txt").status, 0);
    expected_ = Folder("alone");
    ASSERT_EQ(expected_.size(), 44u);
  }

  Snapshot Folder(const std::string& folder) const {
    Snapshot s;
    for (const auto& [name, content] : Take()) {
      if (name.rfind(folder + "/", 0) == 0) s[name.substr(folder.size() + 1)] = content;
    }
    return s;
  }

  static bool Traceable() { return std::system("strace -f -o /dev/null true 2>/dev/null") == 0; }

  Snapshot expected_;
};

// The first run's renames are slowed (a slow disk) and the second starts while they go on.
TEST_F(SharedOutputFolder, ASecondAssembleWaitsForTheFirstAndBothActsAreWhole) {
  if (!Traceable()) GTEST_SKIP() << "strace cannot trace here";
  const std::string first_err = File("first-stderr"), first_status = File("first-status");
  const std::string command = "cd '" + dir_.path() +
                              "' && (ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" timeout 60 strace "
                              "-f -o /dev/null -e trace=rename -e inject=rename:delay_exit=100000 '" +
                              testing_support::MorvaneToolPath() + "' script assemble -o out A.txt >/dev/null 2>'" +
                              first_err + "'; echo $? >'" + first_status + "') &";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The first run is in its renames once its record is there.
  const auto started = std::chrono::steady_clock::now();
  while (!fs::exists(File("out/.morvane-tool-commit")) && !fs::exists(first_status) &&
         std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(fs::exists(first_status)) << "the first run ended before its renames: " << Slurp("first-stderr");
  ASSERT_TRUE(fs::exists(File("out/.morvane-tool-commit"))) << "the first run never reached its renames";

  const Result second = Tool("script assemble -o out B.txt");
  while (!fs::exists(first_status) && std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(first_status)) << "the first run did not end";
  EXPECT_EQ(Slurp("first-status"), "0\n") << Slurp("first-stderr");
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.err.find("waiting for"), std::string::npos) << second.err;
  // Both acts whole and nothing else: no record, no temporary, no lock left behind.
  const Snapshot out = Folder("out");
  for (const auto& [name, bytes] : out) {
    EXPECT_TRUE(expected_.count(name) != 0 && expected_.at(name) == bytes) << name;
  }
  EXPECT_EQ(out.size(), expected_.size());
}

// Where the folder cannot be locked (locks refused, as on a network share without them; a link or
// a folder in the lock's place) the run still writes its act, says that it does not wait for
// others, and leaves the folder as it found it but for its files: nothing is made through a link.
TEST_F(SharedOutputFolder, AFolderThatCannotBeLockedIsWrittenAllTheSameAndSaysSo) {
  if (!Traceable()) GTEST_SKIP() << "strace cannot trace here";
  struct Row {
    const char* name;
    const char* setup;   // shell, in the scratch folder
    const char* prefix;  // before the tool
    const char* left;    // what is at the lock's name afterwards: "" nothing, "link", "folder"
  };
  // LeakSanitizer cannot work under a tracer: a sanitizer's build leaves it out there.
  const std::string tracer =
      "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -o /dev/null -e trace=flock -e "
      "inject=flock:error=EBADF ";
  const Row rows[] = {
      {"locks refused", "mkdir -p out", tracer.c_str(), ""},
      {"a link in the lock's place", "mkdir -p out && ln -s ../elsewhere out/.morvane-tool.lock", "", "link"},
      {"a folder in the lock's place", "mkdir -p out/.morvane-tool.lock", "", "folder"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Shell(std::string("rm -rf out elsewhere && ") + row.setup);
    const std::string command = "cd '" + dir_.path() + "' && " + row.prefix + "'" + testing_support::MorvaneToolPath() +
                                "' script assemble -o out A.txt 2>'" + File("err") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << Slurp("err");
    EXPECT_NE(Slurp("err").find("cannot lock out/.morvane-tool.lock: "), std::string::npos) << Slurp("err");
    EXPECT_NE(Slurp("err").find("this run does not wait for another one writing in out"), std::string::npos);
    EXPECT_FALSE(fs::exists(File("elsewhere"))) << "made through the link";
    Snapshot out = Folder("out");
    const std::string lock = ".morvane-tool.lock";
    if (std::string(row.left).empty()) {
      EXPECT_EQ(out.count(lock), 0u);
    } else {
      EXPECT_EQ(out[lock], std::string(row.left) == "link" ? "-> ../elsewhere" : "<dir>");
    }
    out.erase(lock);
    // Act A's scene table, texts and 20 scripts, as a run alone makes them.
    for (const auto& [name, bytes] : out) {
      EXPECT_TRUE(expected_.count(name) != 0 && expected_.at(name) == bytes) << name;
    }
    EXPECT_EQ(out.count("ACT_A.DAT"), 1u);
    EXPECT_EQ(out.size(), 22u);
  }
}

}  // namespace
