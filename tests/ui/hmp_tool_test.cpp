// morvane-tool hmp: the hit map of a context made from its table reads back through the engine's
// own map, its picture shows each id in its colour, and damaged maps are refused with a reason.
#include <gtest/gtest.h>

#include <string>

#include "base/hit_test_map.h"
#include "platform/image/image_file.h"
#include "platform/system/file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"
#include "tools/hit_map_file.h"

namespace {

using testing_support::RunTool;

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

TEST(HmpTool, MakeWritesTheContextsMapAndShowDrawsIt) {
  testing_support::TempDir dir;
  int code = -1;
  RunTool("hmp make SAVELOAD " + Quoted(dir.File("slmask.hmp")), &code);
  ASSERT_EQ(code, 0);
  CHitTestMap map;
  ASSERT_TRUE(map.Load(dir.File("slmask.hmp").c_str(), ""));
  struct Case {
    int32_t x, y, id;
  };
  // Back, page tabs 0 and 1 (the second one lower), the title, slots 0 and 9, and nothing.
  const Case cases[] = {{700, 560, 1}, {495, 10, 2},   {525, 50, 3},  {200, 50, 12},
                        {10, 100, 13}, {799, 540, 22}, {300, 570, 0}, {800, 10, -1}};
  for (const Case& c : cases) EXPECT_EQ(map.HitTest(c.x, c.y), c.id) << c.x << "," << c.y;

  RunTool("hmp show " + Quoted(dir.File("slmask.hmp")) + " " + Quoted(dir.File("slmask.png")), &code);
  ASSERT_EQ(code, 0);
  std::string png;
  ASSERT_TRUE(testing_support::ReadFile(dir.File("slmask.png").c_str(), &png));
  plat::DecodedImage image;
  ASSERT_EQ(plat::DecodeImageFromMemory(png.data(), png.size(), &image), plat::kGfxOk);
  ASSERT_EQ(image.info.width, 800);
  ASSERT_EQ(image.info.height, 600);
  EXPECT_EQ(image.pixels[560 * 800 + 700], hit_map_file::IdColour(1));
  EXPECT_EQ(image.pixels[570 * 800 + 300], 0xFF000000u);
  // Neighbouring ids are told apart.
  for (int id = 1; id < 255; ++id) EXPECT_NE(hit_map_file::IdColour(id), hit_map_file::IdColour(id + 1)) << id;
}

TEST(HmpTool, HelpListsTheContextsAndBadInputIsRefused) {
  testing_support::TempDir dir;
  int code = -1;
  const std::string help = RunTool("hmp --help", &code);
  EXPECT_EQ(code, 0);
  for (const char* name : {"Message", "SAVELOAD", "ReminiscenceMode", "VoiceMessage", "meswindow.hmp"}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
  std::string out = RunTool("hmp make Nowhere " + Quoted(dir.File("x.hmp")), &code, true);
  EXPECT_EQ(code, 2);  // a context the tool does not know is a usage error
  EXPECT_NE(out.find("no button context is named 'Nowhere'"), std::string::npos) << out;
  EXPECT_FALSE(plat::FileExists(dir.File("x.hmp").c_str()));

  struct Case {
    std::string bytes, reason;
  };
  const std::string header_3x2 = std::string("\x03\0\0\0\x02\0\0\0", 8);
  const Case cases[] = {
      {"\x03\0\0", "shorter than its 8-byte header"},
      {header_3x2 + "abcde", "holds 5 cells where 3 x 2 needs 6"},
      {std::string("\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F", 8), "is not a picture's"},
      {std::string("\0\0\0\0\x01\0\0\0", 8), "is not a picture's"},
      {std::string("\xFE\xFF\xFF\xFF\x01\0\0\0", 8), "is not a picture's"},
  };
  for (const Case& c : cases) {
    const std::string in = dir.Write("bad.hmp", c.bytes);
    out = RunTool("hmp show " + Quoted(in) + " " + Quoted(dir.File("bad.png")), &code, true);
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    EXPECT_FALSE(plat::FileExists(dir.File("bad.png").c_str()));
  }
  RunTool("hmp show " + Quoted(dir.File("absent.hmp")) + " " + Quoted(dir.File("bad.png")), &code);
  EXPECT_EQ(code, 1);
  RunTool("hmp make", &code);
  EXPECT_EQ(code, 2);
}

}  // namespace
