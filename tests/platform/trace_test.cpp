// The development trace: nothing on standard error unless MORVANE_TRACE asks for it, and then every
// line in UTF-8, whether its text was Shift-JIS, UTF-8 or both.
#include "platform/system/trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "base/debug_trace.h"
#include "tests/support/trace_capture.h"

namespace {

using testing_support::StandardErrorOf;

TEST(Trace, TextsOfEitherEncodingComeOutInUtf8) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"ASCII", "INFO: LoadBGM  3 A.OGG", "INFO: LoadBGM  3 A.OGG"},
      {"Shift-JIS", "CG\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD", "CGの読み込み"},
      {"UTF-8", "失敗：CFPK::Open", "失敗：CFPK::Open"},
      {"a UTF-8 format with a Shift-JIS name", "警告：CFPK::_SearchFile [\x94\x77\x8C\x69.bmp] (cg.fpk)",
       "警告：CFPK::_SearchFile [背景.bmp] (cg.fpk)"},
      {"half-width katakana", "\xB1\xB2 ok", "ｱｲ ok"},
      {"a lead byte cut off at the end", "name \x82", "name ?"},
      {"a lead byte before a line feed", "\x82\nnext", "?\nnext"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::TraceTextToUtf8(c.in), c.out) << c.name;
  }
}

TEST(Trace, LinesReachStandardErrorOnlyWhenAskedFor) {
  auto work = [] {
    DebugTrace("\x8E\xB8\x94s\x81\x46%s (%s)\n", "BG01.BMP", "cg.fpk");  // "失敗："
    // A line in two pieces, the second from another thread's line.
    DebugTrace("INFO: CScript::LoadSpt %s ", "A0000_00.spt");
    std::thread([] { DebugTrace("%s\n", std::string(3000, 'x').c_str()); }).join();
    DebugTrace("%s", "\x90\xAC\x8C\xF7\n");  // "成功"
    plat::WriteTrace("no line feed");
  };
  EXPECT_EQ(StandardErrorOf(false, work), "");
  EXPECT_EQ(StandardErrorOf(true, work), "失敗：BG01.BMP (cg.fpk)\n" + std::string(3000, 'x') +
                                             "\nINFO: CScript::LoadSpt A0000_00.spt 成功\nno line feed\n");
}

// A piece whose line feed never came is not lost when its thread ends, nor when the program does.
TEST(Trace, APieceWithoutItsLineFeedIsWrittenWhenItsThreadOrTheProgramEnds) {
  auto work = [] {
    std::thread([] { DebugTrace("INFO: CScript::LoadSpt %s ", "A0000_00.spt"); }).join();
    DebugTrace("%s\n", "next");
  };
  EXPECT_EQ(StandardErrorOf(false, work), "");
  EXPECT_EQ(StandardErrorOf(true, work), "INFO: CScript::LoadSpt A0000_00.spt \nnext\n");
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        ::setenv("MORVANE_TRACE", "1", 1);
        plat::ClearTraceChoice();
        DebugTrace("INFO: the last words %d", 7);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "INFO: the last words 7");
}

}  // namespace
