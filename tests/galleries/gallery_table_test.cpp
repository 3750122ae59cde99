// The gallery table read from "CG.DEF": places, pages and categories, and the refusal of lines and
// files the table cannot hold.
#include "screens/gallery_table.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/system/codepage.h"

namespace gallery_test {
namespace {

// Pairs the table read from a text with the messages its error callback gave, already turned from
// CP932 into UTF-8.
struct Parsed {
  GalleryTable table;
  std::vector<std::string> errors;
};

// Names "A".."Z" are picture ids 0, 10, 20, ...; "LAST" is 7990.
Parsed Parse(const std::string& text) {
  Parsed p;
  // The resolver maps "LAST" to 7990 and one letter to ten times its place in the alphabet, and
  // anything else to -1. The expectations show that names arrive trimmed and upper-cased: " c "
  // and "a" resolve to 20 and 0.
  ParseGalleryTable(
      text,
      [](const std::string& name) -> int32_t {
        if (name == "LAST") return 7990;
        if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return 10 * (name[0] - 'A');
        return -1;
      },
      [&](const char* message) { p.errors.push_back(plat::Cp932ToUtf8Lenient(message)); }, &p.table);
  return p;
}

std::string Entries(int n, const char* entry = "a,1") {
  std::string out;
  for (int i = 0; i < n; ++i) out += std::string(entry) + "\n";
  return out;
}

TEST(GalleryTable, PlacesPagesAndCategories) {
  // Lines starting with ";" or "/" and blank lines pass without an error, and the third field of "
  // c , 3 ,x" is ignored. A page holds eight places, so the ninth entry of category 1 lands on
  // page 1, place 0.
  const Parsed p =
      Parse("; comment\r\n  A,2 \r\nB,0\r\n\r\n/ more\r\nzz,4\r\n c , 3 ,x\n*\n" + Entries(9) + "*\n" + Entries(3));
  EXPECT_TRUE(p.errors.empty());
  const auto& c0 = p.table.cells[0][0];
  EXPECT_EQ(c0[0].index, 0);
  EXPECT_EQ(c0[0].count, 2);
  EXPECT_TRUE(c0[1].IsEmpty()) << "a count of 0 leaves the place empty but used";
  EXPECT_TRUE(c0[2].IsEmpty()) << "an unknown name too";
  EXPECT_EQ(c0[3].index, 20);
  EXPECT_EQ(c0[3].count, 3);
  EXPECT_EQ(p.table.pages[0], 1);
  EXPECT_EQ(p.table.pages[1], 2) << "nine entries make two pages";
  EXPECT_EQ(p.table.cells[1][1][0].index, 0);
  EXPECT_EQ(p.table.pages[2], 1) << "a category without its star keeps one page";
  EXPECT_EQ(p.table.cells[2][0][2].count, 1);
}

struct BadCase {
  const char* name;
  std::string text;
  std::vector<std::string> errors;
  friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class GalleryTableRefusal : public testing::TestWithParam<BadCase> {};

TEST_P(GalleryTableRefusal, TellsAndStoresNothingOutside) {
  const BadCase& c = GetParam();
  const Parsed p = Parse(c.text);
  EXPECT_EQ(p.errors, c.errors);
  // Whatever was refused, every stored cell names pictures inside the table.
  for (const auto& category : p.table.cells) {
    for (const auto& page : category) {
      for (const CGTableEntry& cell : page) {
        if (cell.IsEmpty()) continue;
        EXPECT_GE(cell.index, 0);
        // The sum is taken in int64_t, so a huge stored count cannot wrap the bound of 8000.
        EXPECT_LE(cell.index + int64_t{cell.count}, 8000);
      }
    }
  }
}

const std::string kPageError = "MakeCGTable:Error ページの最大数を超えています\n";
const std::string kCategoryError = "MakeCGTable:Error カテゴリの最大数を超えています\n";

// LAST,11 reaches 8001 and is refused, while LAST,10 ends exactly at 8000 and is kept. The 73rd
// entry passes the 72 places of nine pages, and the seventh star opens an eighth category. A
// refused line is echoed back, cut to 400 characters in the Garbage case.
INSTANTIATE_TEST_SUITE_P(
    Cases, GalleryTableRefusal,
    testing::Values(BadCase{"NoCount",
                            "A\nB,\n,3\n",
                            {"MakeCGTable:Error: A\n", "MakeCGTable:Error: B,\n", "MakeCGTable:Error: ,3\n"}},
                    BadCase{"CountNotANumber", "A,x3\n", {"MakeCGTable:Error: A,x3\n"}},
                    BadCase{"NegativeCount", "A,-5\n", {"MakeCGTable:Error: A,-5\n"}},
                    BadCase{"CountPastTheTable", "LAST,11\nLAST,10\n", {"MakeCGTable:Error: LAST,11\n"}},
                    BadCase{"CountOverflowing", "A,99999999999\n", {"MakeCGTable:Error: A,99999999999\n"}},
                    BadCase{"SeventyThreeEntries", Entries(73) + "*\nB,1\n", {kPageError}},
                    BadCase{"EighthCategory", "*\n*\n*\n*\n*\n*\n*\nA,1\nB,1\n", {kCategoryError}},
                    BadCase{"Garbage",
                            std::string("\xff\xfe\x00,\x01\n", 6) + std::string(3000, ','),
                            {"MakeCGTable:Error: \xff\xfe\n", "MakeCGTable:Error: " + std::string(400, ',') + "\n"}}),
    [](const testing::TestParamInfo<BadCase>& param_info) { return param_info.param.name; });

TEST(GalleryTable, LimitsKeepWhatFits) {
  // The page error stops the reading, so neither the B line nor a star is ever read.
  const Parsed full = Parse(Entries(73) + "*\nB,1\n");
  EXPECT_EQ(full.table.cells[0][8][7].index, 0) << "the 72nd entry is kept";
  EXPECT_TRUE(full.table.cells[1][0][0].IsEmpty()) << "the reading ended at the next entry";
  EXPECT_EQ(full.table.pages[0], 1) << "the category never reached its star";

  std::string eight;
  for (int g = 0; g < 7; ++g) eight += "B,1\n*\n";
  // Seven categories of one B each fit; the C line would open the eighth and causes the only
  // error.
  const Parsed clipped = Parse(eight + "C,1\n*\n");
  for (int g = 0; g < 7; ++g) EXPECT_EQ(clipped.table.cells[g][0][0].index, 10) << g;
  EXPECT_EQ(clipped.errors, std::vector<std::string>{kCategoryError});
}

TEST(GalleryTable, CompletionCountsSeenPicturesOfEveryCell) {
  // Category 0 holds ids 0..2 and 10..11 and category 1 holds id 20, six pictures in all. With 0,
  // 2 and 20 seen, 3 of 6 gives 50 %, and the A cell alone counts 0 and 2.
  const Parsed p = Parse("A,3\nB,2\n*\nC,1\n");
  PersistentCells cells;
  cells.Clear();
  GalleryCompletion c = ComputeGalleryCompletion(cells, p.table);
  EXPECT_EQ(c.total, 6);
  EXPECT_EQ(c.percent, 0);
  for (int id : {0, 2, 20}) cells.Set(id, 1);
  cells.Set(1, 2);  // only a mark of exactly 1 counts
  c = ComputeGalleryCompletion(cells, p.table);
  EXPECT_EQ(c.seen, 3);
  EXPECT_EQ(c.percent, 50);
  EXPECT_EQ(CountSeenPictures(cells, p.table.cells[0][0][0]), 2);
  EXPECT_EQ(ComputeGalleryCompletion(cells, GalleryTable()).percent, 0) << "an empty table is 0 %";
}

}  // namespace
}  // namespace gallery_test
