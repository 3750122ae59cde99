// The check that keeps costly tests out of the quick loop (scripts/test_times.py --slow-check)
// judges a test by what it costs, its processor time as the test recorded it (or, for a test that
// waits, its waiting), and not by the wall time, which a crowded machine stretches unevenly: a correct tree passes it
// on a busy machine as on an idle one, and a costly test without the `slow` label fails it on both.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/build_dirs.h"
#include "tests/support/command_run.h"
#include "tests/support/temp_dir.h"

namespace {

struct Planted {
  std::string name;  // as ctest lists it, a table row's parameter after "  # "
  double processor;  // what the test recorded; below zero: it recorded nothing (it died)
  double wall;       // what ctest measured
  bool slow = false;
  std::string own = "";  // the test's own name where ctest names a row by its value: ctest's command
                         // gives it (--gtest_filter), and the test records its cost under it
};

// A build folder as ctest and ./test leave it: the tests and their labels (CTestTestfile.cmake,
// which `ctest --show-only` reads), ctest's output and the costs the tests recorded.
std::string PlantBuild(const testing_support::TempDir& dir, const std::vector<Planted>& tests) {
  std::string testfile, log, costs;
  int number = 0;
  for (const Planted& t : tests) {
    ++number;
    const std::string shown = t.own.empty() ? t.name.substr(0, t.name.find("  # ")) : t.own;
    testfile += "add_test([=[" + t.name + "]=] \"/bin/true\" \"--gtest_filter=" + shown + "\")\n";
    if (t.slow) testfile += "set_tests_properties([=[" + t.name + "]=] PROPERTIES LABELS \"slow\")\n";
    char line[512];
    std::snprintf(line, sizeof line, "%3d/%d Test #%d: %s ......   Passed   %.2f sec\n", number,
                  static_cast<int>(tests.size()), number, t.name.c_str(), t.wall);
    log += line;
    if (t.processor >= 0) {
      std::snprintf(line, sizeof line, "%s\t%.3f\t%.3f\n", shown.c_str(), t.processor, t.wall);
      costs += line;
    }
  }
  dir.Write("build/CTestTestfile.cmake", testfile);
  dir.Write("build/Testing/ctest-output.log", log);
  dir.Write("build/Testing/test-costs.tsv", costs);
  return dir.File("build");
}

// The quick loop's many short tests, which an old form of the check took its measure of a busy
// machine from: crowded, they barely stretch.
std::vector<Planted> QuickLoop(double stretch) {
  std::vector<Planted> tests;
  for (int i = 0; i < 400; ++i) tests.push_back({"Quick" + std::to_string(i) + ".Test", 0.3, 0.45 * stretch});
  return tests;
}

testing_support::CommandResult SlowCheck(const std::string& build) {
  return testing_support::RunCommand("'" + std::string(testing_support::SourceDir()) +
                                     "/scripts/test_times.py' --slow-check '" + build + "'");
}

TEST(SlowCheck, JudgesEachTestByItsProcessorTimeOnIdleAndCrowdedMachines) {
  std::vector<Planted> table;
  for (int row = 0; row < 16; ++row) {
    table.push_back(
        {"Table/Rows.EachRow/" + std::to_string(row) + "  # GetParam() = " + std::to_string(row), 4.2, 4.4});
  }
  // A table whose rows ctest names by their values.
  std::vector<Planted> valued;
  for (int row = 0; row < 9; ++row) {
    valued.push_back({"Valued/Rows.EachRow/\"v" + std::to_string(row) + "\"", 7.5, 7.6, false,
                      "Valued/Rows.EachRow/" + std::to_string(row)});
  }
  std::vector<Planted> crowded_table = table;
  for (Planted& t : crowded_table) t.processor = 4.6, t.wall = 10.5;
  const struct Case {
    const char* what;
    double quick_stretch;
    std::vector<Planted> tests;
    std::vector<std::string> flagged;  // empty: the check passes
  } cases[] = {
      {"a test that computes for 19 s, idle",
       1.0,
       {{"Planted.NineteenSeconds", 19.2, 19.4}},
       {"Planted.NineteenSeconds"}},
      {"the same on a crowded machine", 1.09, {{"Planted.NineteenSeconds", 21.0, 44.0}}, {"Planted.NineteenSeconds"}},
      {"a table of 16 rows of four seconds, idle", 1.0, table, {"the 16 tests of Table/Rows"}},
      {"the same table crowded", 1.09, crowded_table, {"the 16 tests of Table/Rows"}},
      {"rows that ctest names by their values", 1.0, valued, {"the 9 tests of Valued/Rows"}},
      // Six seconds of work that a crowded machine stretched to twice and more.
      {"tests of six seconds stretched past the old bound",
       1.09,
       {{"Route.ToTheLogo", 6.1, 14.54}, {"Census.WhatTheScreensName", 5.9, 12.23}},
       {}},
      // Beside two busy loops a core: the work waited for a processor up to four times its length.
      {"a few seconds of work on a crowded processor",
       1.5,
       {{"Route.ToTheLogo", 5.05, 24.3}, {"Screens.OfTheTitle", 3.9, 13.3}, {"Census.OfTheScreens", 3.38, 13.1}},
       {}},
      // A test that waits costs its waiting: wall time that no crowding of its work explains.
      {"a test that waits 19 s, idle",
       1.0,
       {{"Planted.WaitsNineteenSeconds", 0.05, 19.1}},
       {"Planted.WaitsNineteenSeconds"}},
      {"the same crowded", 1.09, {{"Planted.WaitsNineteenSeconds", 0.07, 19.9}}, {"Planted.WaitsNineteenSeconds"}},
      {"a costly test that carries `slow`", 1.0, {{"Heavy.Labelled", 30.0, 31.0, true}}, {}},
      {"a test that died before it recorded its cost", 1.0, {{"Died.Early", -1, 25.0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    std::vector<Planted> tests = QuickLoop(c.quick_stretch);
    tests.insert(tests.end(), c.tests.begin(), c.tests.end());
    const testing_support::CommandResult r = SlowCheck(PlantBuild(dir, tests));
    EXPECT_EQ(r.status, c.flagged.empty() ? 0 : 1) << r.output;
    for (const std::string& name : c.flagged) {
      EXPECT_NE(r.output.find("SLOW WITHOUT THE `slow` LABEL: " + name), std::string::npos) << r.output;
    }
    if (c.flagged.empty()) {
      EXPECT_EQ(r.output.find("SLOW WITHOUT"), std::string::npos) << r.output;
    }
  }
}

TEST(SlowCheck, ARunWithoutRecordedCostsFailsAndSaysWhy) {
  testing_support::TempDir dir;
  const std::string build = PlantBuild(dir, QuickLoop(1.0));
  for (const char* costs : {"", "gone"}) {
    SCOPED_TRACE(*costs ? "no file" : "an empty file");
    if (*costs) {
      std::remove((build + "/Testing/test-costs.tsv").c_str());
    } else {
      dir.Write("build/Testing/test-costs.tsv", "");
    }
    const testing_support::CommandResult r = SlowCheck(build);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("test-costs.tsv"), std::string::npos) << r.output;
  }
}

// Started by the test below in a process of its own: half a second of work in a program it starts
// and waits for.
TEST(SlowCheck, DISABLED_PlantedWorkInAProgram) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    timespec spent{};
    volatile unsigned sink = 0;
    do {
      for (int i = 0; i < 100000; ++i) sink = sink + static_cast<unsigned>(i);
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
    } while (spent.tv_sec == 0 && spent.tv_nsec < 500'000'000);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
}

TEST(SlowCheck, EachTestRecordsTheProcessorTimeOfTheProgramsItStarts) {
  testing_support::TempDir dir;
  const std::string costs = dir.File("costs.tsv");
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  self[length] = '\0';
  const testing_support::CommandResult r = testing_support::RunCommand(
      "MORVANE_TEST_COSTS='" + costs + "' '" + self +
      "' --gtest_also_run_disabled_tests --gtest_filter=SlowCheck.DISABLED_PlantedWorkInAProgram");
  ASSERT_EQ(r.status, 0) << r.output;
  std::string recorded;
  ASSERT_TRUE(testing_support::ReadFile(costs, &recorded)) << "no costs recorded";
  char name[256];
  double processor = 0, wall = 0;
  ASSERT_EQ(std::sscanf(recorded.c_str(), "%255[^\t]\t%lf\t%lf\n", name, &processor, &wall), 3) << recorded;
  EXPECT_STREQ(name, "SlowCheck.DISABLED_PlantedWorkInAProgram");
  EXPECT_GE(processor, 0.45) << recorded;
  EXPECT_GE(wall, processor * 0.9) << recorded;  // one thread of work: its wall time at least its work
}

}  // namespace
