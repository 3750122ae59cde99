// The crash report: faults forced in a child process append reports in the report's layout to one
// file, the crash box is started as its own program, and the process ends with a failure status;
// an install folder that cannot take the file sends it to the save folder.
#include "engine/app/crash_report.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/build_dirs.h"
#include "tests/support/frame_harness.h"
#include "tests/support/temp_dir.h"

using testing_support::FrameHarness;
using testing_support::TempDir;

namespace {

// The sanitizer build would report these faults itself and end the process before the signal.
#if defined(__clang__)
__attribute__((no_sanitize("null", "address")))
#endif
__attribute__((noinline)) void
NullWrite() {
  int* volatile target = nullptr;
  *target = 1;
}

#if defined(__clang__)
__attribute__((no_sanitize("integer-divide-by-zero")))
#endif
__attribute__((noinline)) void
DivideByZero() {
  // Both operands are read at run time, so no compiler folds the division away.
  volatile int dividend = 7;
  volatile int zero = 0;
  volatile int result = dividend / zero;
  (void)result;
}

__attribute__((noinline)) void Abort() {
  std::abort();
}

__attribute__((noinline)) void CrashWith(void (*fault)(), const char* const* box) {
  InstallCrashReport(box);
  fault();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file cut into reports, each a list of lines without their CR LF. A report ends with the
// blank line after the frames and the two of the closing.
std::vector<std::vector<std::string>> Reports(const std::string& text) {
  std::vector<std::vector<std::string>> reports;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF: " << text.substr(at);
      break;
    }
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    if (line.rfind("=============================", 0) == 0) reports.emplace_back();
    if (reports.empty()) {
      ADD_FAILURE() << "text before the first separator: " << line;
      continue;
    }
    reports.back().push_back(line);
  }
  return reports;
}

// Checks one report's layout; answers the number of frame lines.
int CheckReport(const std::vector<std::string>& lines) {
  const std::string hex16 = "[0-9A-F]{16}";
  const std::regex header(
      "={29} \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\S+ "
      "\\x82\\xC6\\x82\\xD1\\x82\\xE9\\x82\\xC8 ver 1\\.1\\.1\\.3");
  std::string registers;
  for (const char* name : plat::kCrashRegisterNames) {
    registers += (registers.empty() ? "" : " ") + std::string(name) + "=" + hex16;
  }
  const std::regex stack_line(hex16 + "( " + hex16 + "){7}");
  const std::regex frame_line("(" + hex16 + " ){12}([0-9A-F]{2}( [0-9A-F]{2}){7})?");
  const std::string frame_title =
      "FramePtr ReturnAd Param#01 Param#02 Param#03 Param#04 Param#05 Param#06 Param#07 Param#08 "
      "Param#09 Param#10 MachineCode";

  size_t i = 0;
  auto next = [&]() -> std::string { return i < lines.size() ? lines[i++] : std::string("<missing>"); };
  EXPECT_TRUE(std::regex_match(next(), header)) << lines[0];
  const std::string reg = next();
  EXPECT_TRUE(std::regex_match(reg, std::regex(registers))) << reg;
  EXPECT_EQ(next(), "Stack Dump");
  int stack_lines = 0;
  while (i < lines.size() && std::regex_match(lines[i], stack_line)) ++i, ++stack_lines;
  EXPECT_GE(stack_lines, 1);
  EXPECT_LE(stack_lines, 8);
  EXPECT_EQ(next(), frame_title);
  int frames = 0;
  while (i < lines.size() && std::regex_match(lines[i], frame_line)) ++i, ++frames;
  EXPECT_LE(frames, 80);
  EXPECT_EQ(lines.size() - i, 3u) << "the blank line after the frames and the two of the closing";
  for (; i < lines.size(); ++i) EXPECT_EQ(lines[i], "");
  return frames;
}

}  // namespace

TEST(CrashReport, EachFaultAppendsAReportStartsTheBoxAndEndsWithAFailureStatus) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDir dir;
  SetCrashDumpFolders(dir.path().c_str(), nullptr);
  const std::string marker = dir.File("box-shown");
  const std::string said = dir.File("box-said");
  // The real crash box where no display can be opened, as a player who started the game from a
  // terminal without one meets it: its caption and text on standard error; then a mark that it ran
  // to its end.
  const std::string script =
      std::string("env -u MORVANE_HEADLESS -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=none ") + "\"$0\" " +
      kCrashBoxSwitch + " 2>> '" + said + "' && echo shown >> '" + marker + "'";
  const std::string program = std::string(testing_support::BinaryDir()) + "/morvane";
  const char* const box[] = {"/bin/sh", "-c", script.c_str(), program.c_str(), nullptr};

  struct Case {
    const char* name;
    void (*fault)();
    int signal;
  } cases[] = {
      {"null write", NullWrite, SIGSEGV},
      {"division by zero", DivideByZero, SIGFPE},
      {"abort", Abort, SIGABRT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(CrashWith(c.fault, box), testing::ExitedWithCode(128 + c.signal), "");
  }

  const std::vector<std::vector<std::string>> reports = Reports(ReadFile(dir.File("tobidump.txt")));
  ASSERT_EQ(reports.size(), 3u);
  for (size_t r = 0; r < reports.size(); ++r) {
    SCOPED_TRACE(cases[r].name);
    const int frames = CheckReport(reports[r]);
    // The fault's own function, CrashWith and the test's callers: the chain of saved frame
    // pointers reaches well past the faulting function.
    EXPECT_GE(frames, 3);
  }
  EXPECT_EQ(ReadFile(marker), "shown\nshown\nshown\n");
  const std::string box_text =
      "例外処理: 異常エラーが発生しましたので「とびるな」は終了します\n\n"
      "異常終了の情報は「tobidump."
      "txt」に出力されていますので、サポートに問い合わせる場合は、メールに添付してください\n";
  const std::string text = ReadFile(said);
  EXPECT_EQ(text.rfind(box_text, 0), 0u) << text;
  size_t boxes = 0;
  for (size_t at = text.find(box_text); at != std::string::npos; at = text.find(box_text, at + 1)) ++boxes;
  EXPECT_EQ(boxes, 3u) << text;
}

TEST(CrashReport, AnInstallFolderThatCannotTakeTheReportSendsItToTheSaveFolder) {
  GTEST_FLAG_SET(death_test_style, "fast");
  FrameHarness h;
  ASSERT_TRUE(h.Start());
  namespace fs = std::filesystem;
  fs::permissions(h.InstallFolder(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // The superuser writes through permission bits: a folder in the report's place refuses it too.
  std::error_code ignored;
  fs::permissions(h.InstallFolder(), fs::perms::owner_write, fs::perm_options::add, ignored);
  fs::create_directory(h.InstallFolder() + "/tobidump.txt");
  fs::permissions(h.InstallFolder(), fs::perms::owner_write, fs::perm_options::remove, ignored);

  EXPECT_EXIT(CrashWith(NullWrite, nullptr), testing::ExitedWithCode(128 + SIGSEGV), "");

  fs::permissions(h.InstallFolder(), fs::perms::owner_write, fs::perm_options::add, ignored);
  const std::string saved = h.DataHome() + "/HOLLYWICK/TOBIRUNA/tobidump.txt";
  const std::vector<std::vector<std::string>> reports = Reports(ReadFile(saved));
  ASSERT_EQ(reports.size(), 1u);
  CheckReport(reports[0]);
}
