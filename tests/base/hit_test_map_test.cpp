/*
 * Tests CHitTestMap, which loads a map of an 8-byte header holding little-endian signed width and
 * height, followed by width times height bytes in row order. The map comes either from a plain
 * file or from a member of an fpk archive. Load takes a name and an archive path; an empty or null
 * archive means the name is a file path. HitTest answers the byte under a pixel as 0 to 255, or -1
 * outside the grid or when nothing is loaded. Several tests load a good map before a bad one to
 * show that a failed Load leaves the map empty.
 */
#include "base/hit_test_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/file.h"
#include "tests/base/stored_archive.h"
#include "tests/support/temp_dir.h"
#include "tools/fpk_writer.h"

namespace {

// Casting to unsigned first makes the shifts logical, so -3 gives the bytes FD FF FF FF, lowest
// first.
std::string LittleEndian(int32_t value) {
  auto u = static_cast<uint32_t>(value);
  return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8 & 0xFF), static_cast<char>(u >> 16 & 0xFF),
          static_cast<char>(u >> 24)};
}

// Does no checking, so tests can write headers that disagree with the bytes that follow.
std::string Hmp(int32_t width, int32_t height, const std::string& grid) {
  return LittleEndian(width) + LittleEndian(height) + grid;
}

// Read in row order: row 0 is 1, 2, 3 and row 1 is 4, 5, 0xFF. For example, (1,1) is index
// 1*3+1=4, which holds 5.
const std::string kGrid3x2 = std::string("\x01\x02\x03\x04\x05\xFF", 6);

TEST(HitTestMap, AnswersTheByteUnderEachPixel) {
  testing_support::TempDir temp;
  std::string path = temp.Write("cgmode.hmp", Hmp(3, 2, kGrid3x2));
  CHitTestMap map;
  EXPECT_EQ(map.HitTest(0, 0), -1);  // nothing loaded yet
  ASSERT_TRUE(map.Load(path.c_str(), ""));
  struct Case {
    int32_t x, y, expected;
  };
  const Case cases[] = {
      {0, 0, 1},  {2, 0, 3},  {0, 1, 4},   {1, 1, 5},   {2, 1, 255},  // 0xFF reads 255, not -1
      {3, 0, -1}, {0, 2, -1}, {-1, 0, -1}, {0, -1, -1}, {-2147483647 - 1, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(map.HitTest(c.x, c.y), c.expected) << c.x << "," << c.y;
  map.Free();
  EXPECT_EQ(map.HitTest(0, 0), -1);
}

TEST(HitTestMap, FindsItsMemberWithoutRegardToCase) {
  testing_support::TempDir temp;
  temp.Write("data/cfggenm.hmp", Hmp(1, 1, "\x07"));
  CHitTestMap map;
  // Upper-case folder and file names with backslashes still reach data/cfggenm.hmp, and a null
  // archive acts like an empty one.
  ASSERT_TRUE(map.Load((temp.path() + "\\DATA\\CFGGenM.hmp").c_str(), nullptr));
  EXPECT_EQ(map.HitTest(0, 0), 7);
}

TEST(HitTestMap, BytesAfterTheGridAreIgnored) {
  testing_support::TempDir temp;
  // Four grid bytes for a 2x1 map. Only the first two are used, so x=2 is still outside.
  std::string path = temp.Write("extra.hmp", Hmp(2, 1, "\x09\x0A\x0B\x0C"));
  CHitTestMap map;
  ASSERT_TRUE(map.Load(path.c_str(), ""));
  EXPECT_EQ(map.HitTest(1, 0), 10);
  EXPECT_EQ(map.HitTest(2, 0), -1);
}

// Damaged or hostile maps are refused whole, and the map that was loaded before is gone.
TEST(HitTestMap, RefusesMapsWhoseHeaderDoesNotMatchTheData) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each header disagrees with its data or has a negative side. In the both-negative case the
  // product, 6, equals the data length, and in the wrap cases the product overflows 32 bits, so a
  // bare width*height check would accept them.
  const Case cases[] = {
      {"empty file", ""},
      {"half a header", LittleEndian(3)},
      {"seven header bytes", Hmp(3, 2, "").substr(0, 7)},
      {"header only", Hmp(3, 2, "")},
      {"one byte short", Hmp(3, 2, kGrid3x2.substr(0, 5))},
      {"negative width", Hmp(-3, 2, kGrid3x2)},
      {"negative height", Hmp(3, -2, kGrid3x2)},
      {"both negative, product fits the data", Hmp(-3, -2, kGrid3x2)},
      {"product wraps to zero in 32 bits", Hmp(65536, 65536, "")},
      {"product wraps to six in 32 bits", Hmp(524291, 1431306242, kGrid3x2)},
      {"largest sizes", Hmp(0x7FFFFFFF, 0x7FFFFFFF, kGrid3x2)},
      {"smallest sizes", Hmp(-2147483647 - 1, -2147483647 - 1, kGrid3x2)},
      {"larger than the member", Hmp(1000, 1000, kGrid3x2)},
  };
  testing_support::TempDir temp;
  std::string good = temp.Write("good.hmp", Hmp(3, 2, kGrid3x2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = temp.Write("bad.hmp", c.bytes);
    CHitTestMap map;
    ASSERT_TRUE(map.Load(good.c_str(), ""));
    EXPECT_FALSE(map.Load(bad.c_str(), ""));
    // Probes x from -1 to 3 and y from -1 to 2, covering every pixel of the old 3x2 map and its
    // border; every probe must be -1.
    for (int32_t y = -1; y <= 2; ++y) {
      for (int32_t x = -1; x <= 3; ++x) EXPECT_EQ(map.HitTest(x, y), -1);
    }
  }
}

TEST(HitTestMap, MissingMembersAndFailingReadsLeaveAnEmptyMap) {
  testing_support::TempDir temp;
  std::string good = temp.Write("good.hmp", Hmp(3, 2, kGrid3x2));
  CHitTestMap map;
  ASSERT_TRUE(map.Load(good.c_str(), ""));
  EXPECT_FALSE(map.Load(temp.File("missing.hmp").c_str(), ""));
  EXPECT_EQ(map.HitTest(0, 0), -1);
  EXPECT_FALSE(map.Load(good.c_str(), temp.File("missing.fpk").c_str()));
  EXPECT_EQ(map.HitTest(0, 0), -1);

  // The hook reports true for every read, making reads fail until it is removed. It is removed
  // before the check so that later tests read normally.
  plat::SetFileFaultHook([](plat::FileOp op, const char*, void*) { return op == plat::FileOp::kRead; }, nullptr);
  EXPECT_FALSE(map.Load(good.c_str(), ""));
  plat::SetFileFaultHook(nullptr, nullptr);
  EXPECT_EQ(map.HitTest(0, 0), -1);
}

TEST(HitTestMap, LoadsPackedMembersOfAHashedArchive) {
  // Each pixel holds x/100 + (y/100)*8. For example, (150,250) gives 1 + 2*8 = 17 and (799,599)
  // gives 7 + 5*8 = 47.
  std::string grid(800 * 600, '\0');
  for (int32_t y = 0; y < 600; ++y) {
    for (int32_t x = 0; x < 800; ++x)
      grid[static_cast<size_t>(y) * 800 + x] = static_cast<char>(x / 100 + (y / 100) * 8);
  }
  // One member is packed with ZLC2 and the other with RLE0, so Load must unpack both before
  // reading the header.
  std::vector<fpk::MemberInput> members = {{"meswindow.hmp", Hmp(800, 600, grid), fpk::Packing::kZlc2},
                                           {"popup.hmp", Hmp(800, 600, grid), fpk::Packing::kRle0}};
  std::string bytes;
  std::string error;
  ASSERT_TRUE(fpk::BuildArchive(members, fpk::WriteOptions{}, &bytes, nullptr, &error)) << error;
  testing_support::TempDir temp;
  std::string archive = temp.Write("sys.fpk", bytes);
  for (const char* member : {"meswindow.hmp", "POPUP.HMP"}) {
    SCOPED_TRACE(member);
    CHitTestMap map;
    ASSERT_TRUE(map.Load(member, archive.c_str()));
    EXPECT_EQ(map.HitTest(0, 0), 0);
    EXPECT_EQ(map.HitTest(799, 0), 7);
    EXPECT_EQ(map.HitTest(150, 250), 17);
    EXPECT_EQ(map.HitTest(799, 599), 47);
    EXPECT_EQ(map.HitTest(800, 599), -1);
  }
}

TEST(HitTestMap, LoadsFromAnArchiveAndRefusesDamagedMembers) {
  const std::string map = Hmp(3, 2, kGrid3x2);
  const auto size = static_cast<uint32_t>(map.size());
  testing_support::TempDir temp;
  // The third field of each entry is the size recorded for the member. The map is 14 bytes (8
  // header + 6 grid); 0x80000000 is negative when read as signed, 0xFFFFFFF0 is far past the file,
  // and cut.hmp holds only 10 of its 14 bytes.
  std::string archive =
      temp.Write("data.fpk", stored_archive::Build({
                                 {"good.hmp", map, size},
                                 {"negative.hmp", map, 0x80000000u},
                                 {"huge.hmp", map, 0xFFFFFFF0u},
                                 {"cut.hmp", map.substr(0, 10), size},  // last member: the archive ends early
                             }));
  CHitTestMap hit;
  ASSERT_TRUE(hit.Load("GOOD.HMP", archive.c_str()));
  EXPECT_EQ(hit.HitTest(2, 1), 255);
  for (const char* member : {"cut.hmp", "negative.hmp", "huge.hmp", "absent.hmp"}) {
    SCOPED_TRACE(member);
    // The good map is reloaded each time, so every refusal is seen to clear a loaded map.
    ASSERT_TRUE(hit.Load("good.hmp", archive.c_str()));
    EXPECT_FALSE(hit.Load(member, archive.c_str()));
    EXPECT_EQ(hit.HitTest(0, 0), -1);
  }
}

TEST(HitTestMap, AMapWithoutPixelsLoadsAndAnswersNothing) {
  testing_support::TempDir temp;
  // A width of 0 means zero pixels, so an empty grid is accepted, yet no pixel can be hit.
  std::string path = temp.Write("zero.hmp", Hmp(0, 600, ""));
  CHitTestMap map;
  EXPECT_TRUE(map.Load(path.c_str(), ""));
  EXPECT_EQ(map.HitTest(0, 0), -1);
}

}  // namespace
