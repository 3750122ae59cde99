// The screen-part rectangle table: lines of ten numbers, comments, the table's growth, and lines
// that do not read (skipped, never stored outside the table); start-up reads "data\chip.def".
#include "engine/ui/rect_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/app/morvane.h"
#include "tests/support/frame_harness.h"
#include "tests/support/temp_dir.h"

namespace {

class RectManagerTest : public ::testing::Test {
 protected:
  bool LoadText(const std::string& text) { return table_.Load(dir_.Write("chip.def", text).c_str(), nullptr); }
  testing_support::TempDir dir_;
  CRectManager table_;
};

void ExpectRecord(const ChipRect& r, int32_t id, std::initializer_list<int32_t> values, SpriteRect rect) {
  EXPECT_EQ(r.id, id);
  int i = 0;
  for (int32_t v : values) EXPECT_EQ(r.values[i++], v) << "value " << i - 1;
  EXPECT_EQ(r.rect, rect);
}

TEST_F(RectManagerTest, ReadsNumbersCommentsAndGrowsByAHundred) {
  ASSERT_TRUE(
      LoadText("5,1,2,3,4,6,10,20,110,40, ; a part\r\n"
               "# a comment line\n"
               "/ another\r\n"
               "\n"
               "2, -1,  -2,\t3,4,5,6,7,8,9\n"            // blanks before numbers, no final comma
               "7,1,1,1,1,1,1,1,1,1,1,1,2,3 trailing\n"  // more than ten: the rest is ignored
               "5,9,9,9,9,9,0,0,1,1\n"));                // a later line replaces an earlier one
  EXPECT_EQ(table_.GetSize(), 106) << "id 5 made room up to 105; ids 2 and 7 needed none";
  ExpectRecord(table_.GetChipRect(5), 5, {9, 9, 9, 9, 9}, {0, 0, 1, 1});
  ExpectRecord(table_.GetChipRect(2), 2, {-1, -2, 3, 4, 5}, {6, 7, 8, 9});
  ExpectRecord(table_.GetChipRect(7), 7, {1, 1, 1, 1, 1}, {1, 1, 1, 1});
  // Ids no line named, and ids outside the table, give the empty record.
  for (int32_t id : {3, 105, 106, -1, 1 << 30}) ExpectRecord(table_.GetChipRect(id), -1, {-1, 0, 0, 0, 0}, {});
}

TEST_F(RectManagerTest, LinesThatDoNotReadAreSkipped) {
  ASSERT_TRUE(
      LoadText("1,2,3\n"                          // three numbers
               "-1,1,2,3,4,5,6,7,8,9\n"           // negative id
               "100000,1,2,3,4,5,6,7,8,9\n"       // beyond the largest id kept
               "2147483647,1,2,3,4,5,6,7,8,9\n"   // would overflow the growth
               "3,1,2,3,4,5,6,7,8,99999999999\n"  // a number beyond 32 bits
               "4,1,2,3,4/5,6,7,8,9\n"            // a slash ends the line among the numbers
               "5 ,1,2,3,4,5,6,7,8,9\n"           // the comma must follow the number directly
               "6,1,2,3,4,5,6,7,8,\n"             // truncated
               "   \n"                            // blanks only
               "x,1,2,3,4,5,6,7,8,9\n"
               "9,1,2,3,4,5,6,7,8,9"));  // the last line needs no line end
  EXPECT_EQ(table_.GetSize(), 110);
  ExpectRecord(table_.GetChipRect(9), 9, {1, 2, 3, 4, 5}, {6, 7, 8, 9});
  for (int32_t id : {1, 2, 3, 4, 5, 6}) EXPECT_EQ(table_.GetChipRect(id).id, -1) << id;
}

TEST_F(RectManagerTest, MissingOrEmptyFileLeavesTheTableEmpty) {
  ASSERT_TRUE(LoadText("5,1,2,3,4,6,10,20,110,40\n"));
  EXPECT_FALSE(table_.Load(dir_.File("absent.def").c_str(), nullptr));
  EXPECT_EQ(table_.GetSize(), 0);
  EXPECT_FALSE(LoadText(""));
  EXPECT_FALSE(LoadText(std::string("\0\n5,1,2,3,4,6,10,20,110,40\n", 28))) << "a zero byte ends the text";
  EXPECT_EQ(table_.GetChipRect(5).id, -1);
}

TEST(RectManagerStartUp, StartUpReadsChipDefFromTheInstallFolder) {
  testing_support::FrameHarness h;
  h.WriteInstallFile("data/chip.def", "12,0,0,0,0,0,100,200,300,400\n");
  ASSERT_TRUE(h.Start());
  ExpectRecord(h.App().Ui().rect_manager.GetChipRect(12), 12, {0, 0, 0, 0, 0}, {100, 200, 300, 400});
  h.App().DestroyObjects();
}

TEST(RectManagerStartUp, StartUpGoesOnWithoutChipDef) {
  testing_support::FrameHarness h;
  ASSERT_TRUE(h.Start());
  EXPECT_EQ(h.App().Ui().rect_manager.GetSize(), 0);
  EXPECT_TRUE(h.Boxes().empty());
  h.App().DestroyObjects();
}

}  // namespace
