// "Morvane.ini" [general]: the settings-file rules and the values each key takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/app/morvane.h"
#include "platform/system/file.h"
#include "platform/system/profile_file.h"
#include "tests/support/frame_harness.h"

using testing_support::FrameHarness;
using testing_support::TempDir;

TEST(Settings, BooleansAreTrueOnlyForTheWordTrueInAnyCase) {
  // Traced from the rows: "true" in any case counts, with spaces around the key and value and
  // single or double quotes around the value; anything else written for window gives false, while
  // a commented line, a different key or an empty file leave the default true.
  struct Case {
    const char* line;  // the [general] line for window (default true) and ddemu (default false)
    bool window;
  } cases[] = {
      {"window=true", true},    {"window=TRUE", true},     {"window=tRuE", true},
      {"window = true ", true}, {"window=\"true\"", true}, {"window='true'", true},
      {"WINDOW=true", true},    {"window=1", false},       {"window=yes", false},
      {"window=", false},       {"window=false", false},   {"window=truex", false},
      {";window=false", true},  {"windows=false", true},   {"", true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // The header is written "[General]" with CRLF line ends while the lookup asks for "general",
    // so section names match in any case.
    std::string file = dir.Write("Morvane.ini", std::string("[General]\r\n") + c.line + "\r\n");
    EXPECT_EQ(ReadIniBool("general", "window", true, file.c_str()), c.window) << c.line;
  }
}

TEST(Settings, PrivateProfileRules) {
  TempDir dir;
  // The file begins with a byte-order mark, the section name is padded with spaces and written
  // again in lower case, and ok appears twice.
  std::string file = dir.Write("a.ini",
                               "\xEF\xBB\xBF[other]\nkey=no\n"
                               "[ Keyboard ]\n  ok = 28  \nok=99\ncancel=-5\nmenu=12abc\nup=abc\ndown=\n"
                               "boss=4294967297\n[keyboard]\nleft=7\n");
  const char* f = file.c_str();
  struct Case {
    const char* key;
    int default_value;
    uint32_t expected;
  } ints[] = {
      {"ok", 0, 28},   {"cancel", 0, static_cast<uint32_t>(-5)},
      {"menu", 0, 12}, {"up", 3, 0},
      {"down", 3, 3},  {"missing", 3, 3},
      {"boss", 0, 1},  {"LEFT", 0, 7},
  };
  for (const Case& c : ints)
    EXPECT_EQ(plat::GetPrivateProfileInt("keyboard", c.key, c.default_value, f), c.expected) << c.key;

  char buf[8];
  // The count is the characters copied, without the terminator.
  EXPECT_EQ(plat::GetPrivateProfileString("OTHER", "KEY", "d", buf, sizeof buf, f), 2u);
  EXPECT_STREQ(buf, "no");
  // Trailing spaces of the default are dropped, leaving the four characters of "dflt".
  EXPECT_EQ(plat::GetPrivateProfileString("missing", "key", "dflt  ", buf, sizeof buf, f), 4u);
  EXPECT_STREQ(buf, "dflt");
  // A null default gives an empty string and 0.
  EXPECT_EQ(plat::GetPrivateProfileString("keyboard", "missing", nullptr, buf, sizeof buf, f), 0u);
  EXPECT_STREQ(buf, "");
  // Cut to the buffer, always terminated.
  EXPECT_EQ(plat::GetPrivateProfileString("missing", "key", "0123456789", buf, 4, f), 3u);
  EXPECT_STREQ(buf, "012");
  // A file that does not exist gives the default.
  EXPECT_EQ(plat::GetPrivateProfileInt("keyboard", "ok", 5, dir.File("none.ini").c_str()), 5u);
}

TEST(Settings, HexAndAdapterIdentifiers) {
  // An empty string gives 0 and a non-hex digit gives -1; "FFFFFFFF" also gives -1, and the GUID
  // below that starts with it is refused.
  EXPECT_EQ(ParseHex(""), 0);
  EXPECT_EQ(ParseHex("1aF"), 0x1AF);
  EXPECT_EQ(ParseHex("12g"), -1);
  EXPECT_EQ(ParseHex("FFFFFFFF"), -1);
  EXPECT_EQ(HexDigitValue('G'), -1);

  Guid g;
  // Groups of 8, 4, 4, 4 and 12 hex digits in any case; the last two groups fill data4 byte by
  // byte in order.
  ASSERT_NE(ParseGuid("01234567-89ab-CDEF-0123-456789abcdef", &g), nullptr);
  EXPECT_EQ(g.data1, 0x01234567u);
  EXPECT_EQ(g.data2, 0x89AB);
  EXPECT_EQ(g.data3, 0xCDEF);
  const uint8_t d4[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g.data4[i], d4[i]) << i;

  for (const char* bad :
       {"{01234567-89ab-cdef-0123-456789abcdef}", "01234567-89ab-cdef-0123456789abcdef",
        "01234567-89ab-cdef-0123-456789abcdeg", "FFFFFFFF-89ab-cdef-0123-456789abcdef", "1-2-3-4-5-6"}) {
    EXPECT_EQ(ParseGuid(bad, &g), nullptr) << bad;
  }
  // A null output pointer gives null even for a well-formed GUID.
  EXPECT_EQ(ParseGuid("01234567-89ab-cdef-0123-456789abcdef", nullptr), nullptr);
}

TEST(Settings, TheGeneralSectionSteersTheStartUpRecord) {
  FrameHarness h;
  // ddemu=TRUE shows up as hardware_device false, so that key is read inverted.
  h.WriteSettings(
      "[general]\nwindow=false\nddemu=TRUE\nuse3d=false\nhicolor=true\nsingletex=true\nsinglelayer=true\n"
      "dsemu=false\neconomy=true\npool=false\nmovelimit=true\nd3dxfont=false\nvmr9=true\nuseima=true\n"
      "quenlis=false\ncopymethod=1\nddguid=00000001-0002-0003-0405-060708090a0b\n");
  ASSERT_TRUE(h.Start());
  const IniConfig& c = h.App().Scenario().ini_config;
  EXPECT_FALSE(c.window);
  EXPECT_FALSE(c.hardware_device);
  EXPECT_FALSE(c.use3d);
  EXPECT_TRUE(c.hicolor);
  EXPECT_TRUE(c.singletex);
  EXPECT_TRUE(c.singlelayer);
  EXPECT_FALSE(c.dsemu);
  EXPECT_TRUE(c.economy);
  EXPECT_FALSE(c.pool);
  EXPECT_TRUE(c.movelimit);
  EXPECT_FALSE(c.d3dxfont);
  EXPECT_TRUE(c.vmr9);
  EXPECT_TRUE(c.useima);
  EXPECT_FALSE(c.quenlis);
  EXPECT_EQ(c.copymethod, 1);
  EXPECT_TRUE(c.adapter_given);
  EXPECT_EQ(c.adapter_identifier.data1, 1u);
  // The last group "060708090a0b" ends in 0x0B.
  EXPECT_EQ(c.adapter_identifier.data4[7], 0x0B);
  // The size stays 800x600 whatever these keys say.
  EXPECT_EQ(c.screen_width, 800);
  EXPECT_EQ(c.screen_height, 600);
}

TEST(Settings, AMissingFileOrAMalformedAdapterLeavesTheDefaults) {
  // The empty entry writes no file at all; the other two carry a ddguid that ParseGuid refuses.
  for (const char* ini : {"", "[general]\nddguid=not-a-guid\n", "[general]\nddguid=!\n"}) {
    FrameHarness h;
    if (*ini != 0) h.WriteSettings(ini);
    ASSERT_TRUE(h.Start());
    const IniConfig& c = h.App().Scenario().ini_config;
    const IniConfig d;
    EXPECT_EQ(c.window, d.window);
    EXPECT_EQ(c.hardware_device, d.hardware_device);
    EXPECT_EQ(c.dsemu, d.dsemu);
    EXPECT_EQ(c.pool, d.pool);
    EXPECT_EQ(c.d3dxfont, d.d3dxfont);
    EXPECT_EQ(c.quenlis, d.quenlis);
    // A refused ddguid leaves adapter_given false and shows no message box.
    EXPECT_FALSE(c.adapter_given);
    EXPECT_TRUE(h.Boxes().empty());
    // Each round has its own harness, so the window is destroyed and the instance exited before
    // the next one starts.
    h.App().GetMainWnd().DestroyWindow();
    h.App().CApp::ExitInstance();
  }
}

// The files passed over are named on standard error; past the 64 the list keeps, each further file
// is counted once (however often it was read) and the count is told, so none goes unmentioned.
TEST(Settings, FilesPassedOverBeyondTheListAreCountedAndTold) {
  const struct {
    int files;
    const char* more;  // the line after the named ones, or none
  } rows[] = {{64, nullptr}, {65, "morvane: 1 more file passed over"}, {70, "morvane: 6 more files passed over"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.files) + " files");
    // Drains any faults left from earlier tests or rows, so only this row's are reported.
    plat::TakeReadFault(nullptr);
    // The file count is part of each name, so names from an earlier row cannot be confused with
    // this row's.
    const std::string base = "/nowhere/passed-over-" + std::to_string(row.files) + "-";
    // Each name is noted three times but counted once, so 70 files leave 6 beyond the 64 named,
    // not 18.
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < row.files; ++i) plat::NoteReadFault(base + std::to_string(i), "it is a FIFO");
    }
    testing::internal::CaptureStderr();
    ReportPassedOverFile();
    const std::string said = testing::internal::GetCapturedStderr();
    size_t named = 0;
    // Every named file puts " passed over: " on standard error once, so counting it counts the
    // names.
    for (size_t at = said.find(" passed over: "); at != std::string::npos; at = said.find(" passed over: ", at + 1)) {
      ++named;
    }
    EXPECT_EQ(named, std::min(row.files, 64)) << said;
    // Name 63 is the 64th and last one the list keeps.
    EXPECT_NE(said.find(base + "63 passed over: it is a FIFO"), std::string::npos) << said;
    if (row.more != nullptr) {
      EXPECT_NE(said.find(row.more), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find(" more "), std::string::npos) << said;
    }
    // After the report nothing is left to take.
    EXPECT_FALSE(plat::TakeReadFault(nullptr)) << "all taken";
  }
}
