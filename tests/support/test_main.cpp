// The test executables' entry point. The application object and the window layer live once per
// process, so every test runs in a process of its own: ctest starts one per test, and an
// executable started by hand on several tests starts itself again for each, one after another,
// and sums up at the end. A single test, the list of tests and death tests' inner runs go straight
// to the tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/screen_table.h"
#include "tests/support/command_run.h"

namespace {

constexpr char kChildVariable[] = "MORVANE_TEST_CHILD";

std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The tests the arguments select, as "Suite.Name", from the executable's own list.
std::vector<std::string> SelectedTests(const std::string& self, const std::string& arguments) {
  std::vector<std::string> tests;
  const testing_support::CommandResult list = testing_support::RunCommand(
      std::string(kChildVariable) + "=1 " + self + arguments + " --gtest_list_tests", false);
  if (list.status != 0) return tests;
  std::string suite;
  size_t start = 0;
  while (start < list.output.size()) {
    size_t end = list.output.find('\n', start);
    if (end == std::string::npos) end = list.output.size();
    std::string line = list.output.substr(start, end - start);
    start = end + 1;
    const size_t comment = line.find("  #");
    if (comment != std::string::npos) line.erase(comment);
    if (line.empty()) continue;
    if (line[0] != ' ') {
      suite = line;  // "Suite." as listed
    } else {
      tests.push_back(suite + line.substr(line.find_first_not_of(' ')));
    }
  }
  return tests;
}

}  // namespace

int main(int argc, char** argv) {
  InstallGameScreens();
  bool direct = std::getenv(kChildVariable) != nullptr;
  std::string arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--gtest_list_tests", 0) == 0 || arg.rfind("--gtest_internal", 0) == 0) direct = true;
    // One test named in full, as ctest names it.
    if (arg.rfind("--gtest_filter=", 0) == 0 && arg.find_first_of("*?:-", 15) == std::string::npos) direct = true;
    arguments += " " + Quoted(arg);
  }
  if (!direct) {
    const std::string self = Quoted(argv[0]);
    const std::vector<std::string> tests = SelectedTests(self, arguments);
    if (tests.size() > 1) {
      std::vector<std::string> failed;
      for (const std::string& test : tests) {
        std::fflush(stdout);
        const int status = std::system(
            (std::string(kChildVariable) + "=1 " + self + arguments + " --gtest_filter=" + Quoted(test)).c_str());
        if (status != 0) failed.push_back(test);
      }
      std::printf("\n%zu tests, each in a process of its own: %zu passed, %zu failed\n", tests.size(),
                  tests.size() - failed.size(), failed.size());
      for (const std::string& test : failed) std::printf("  FAILED %s\n", test.c_str());
      return failed.empty() ? 0 : 1;
    }
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
