// The status screen: its level marks and item labels read from the flags for a table of pages and
// values, the fifth grid row by the page's sex, the page tabs and the way back.
#include <string>

#include "tests/screens/peripheral_fixture.h"

namespace peripheral_test {
namespace {

constexpr int32_t kTabX[11] = {301, 347, 395, 449, 496, 535, 575, 615, 655, 695, 742};

SpriteRect Mark(int32_t k, bool lit) {
  const int32_t top = lit ? 80 : 54;
  return {638 + 41 * k, top, 679 + 41 * k, top + 26};
}
// Item labels of items 5..9: base labels at cells first + 0..13, level labels at first + 14..18;
// cells of 140 x 28 in columns of thirty from (0, 108).
SpriteRect Cell(int32_t cell) {
  const int32_t x = cell / 30 * 140, y = 108 + cell % 30 * 28;
  return {x, y, x + 140, y + 28};
}
constexpr int32_t kFirstCell[10] = {0, -1, 11, 22, 33, 37, 56, 75, 94, 113};

class StatusTest : public PeripheralTest {
 protected:
  void Open() { OpenOverPage(GAMESTAGE_STATUS, 100); }
  void ToPage(int32_t page) {
    ClickAt(kTabX[page] + 29, 66);
    ASSERT_TRUE(Until(GAMESTAGE_STATUS, 100, 2));
  }
  // The lit mark of grid row j (1..5), 0 none, -1 when the row is not built.
  int32_t LitMark(int32_t row) {
    int32_t lit = 0, built = 0;
    for (int32_t k = 0; k < 5; ++k) {
      const SpriteSlot* s = SpriteAt(0, 504 + 61 * k, 396 + 30 * row);
      if (s == nullptr) continue;
      ++built;
      if (s->source == Mark(k, true))
        lit = k + 1;
      else
        EXPECT_EQ(s->source, Mark(k, false));
    }
    return built == 0 ? -1 : lit;
  }
  SpriteRect ItemLabel(int32_t item) {
    const SpriteSlot* s = SpriteAt(0, 500, 93 + 30 * item);
    return s != nullptr ? s->source : SpriteRect{};
  }
};

struct MarkCase {
  int32_t page;
  int32_t flag_offset;  // of flag 100 + page * 10
  int32_t value;
  int32_t row;
  int32_t lit;  // the mark lit in that row, 0 none
};

TEST_F(StatusTest, LevelMarksFollowTheFlagsOfEachPage) {
  Open();
  const MarkCase cases[] = {
      {3, 5, 2, 0, 2}, {3, 5, 0, 0, 0},  {3, 5, 7, 0, 0}, {3, 5, 5, 0, 5},  {3, 9, 1, 4, 1},
      {1, 6, 3, 1, 3}, {10, 8, 4, 3, 4}, {0, 5, 1, 0, 1}, {8, 7, -1, 2, 0},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " flag +" << c.flag_offset << " = " << c.value);
    App().SPTSetFlagValue(100 + c.page * 10 + c.flag_offset, c.value);
    // Another page first, so the wanted one is built anew.
    ToPage(c.page == 0 ? 1 : 0);
    ToPage(c.page);
    EXPECT_EQ(LitMark(c.row), c.lit);
    App().SPTSetFlagValue(100 + c.page * 10 + c.flag_offset, 0);
  }
}

TEST_F(StatusTest, TheFifthRowBelongsToThePagesOfTheSecondSex) {
  Open();
  // Page 0 (field 1 = 0) has four rows, page 1 five, page 8 four.
  EXPECT_EQ(LitMark(3), 0);
  EXPECT_EQ(LitMark(4), -1);
  ToPage(1);
  EXPECT_EQ(LitMark(4), 0);
  ToPage(8);
  EXPECT_EQ(LitMark(4), -1);
  // The page's tab is no button, the others are.
  CButtonManager& buttons = App().Ui().button_manager;
  EXPECT_EQ(buttons.FindButton(10).id, -1);
  for (int32_t id : {1, 2, 9, 11, 12}) EXPECT_EQ(buttons.FindButton(id).id, id);
}

TEST_F(StatusTest, ItemLabelsFollowTheStoryLevels) {
  Open();
  ToPage(2);
  // Page 2's row: 2, 1, 2, 2, 1, 5, 6, 0, 0, 6.
  EXPECT_EQ(ItemLabel(0), Cell(kFirstCell[0] + 2));
  EXPECT_EQ(ItemLabel(1), (SpriteRect{843, 54, 894, 88}));
  EXPECT_EQ(ItemLabel(4), Cell(kFirstCell[4] + 1));
  EXPECT_EQ(ItemLabel(6), Cell(kFirstCell[6] + 6));
  // Flag 121 (page 2, item 6's level) at 2: level label 2; past the five levels: the base label.
  for (const auto& [level, cell] : {std::pair{2, 15}, std::pair{5, 18}, std::pair{6, 6}, std::pair{-3, 6}}) {
    App().SPTSetFlagValue(121, level);
    ToPage(3);
    ToPage(2);
    EXPECT_EQ(ItemLabel(6), Cell(kFirstCell[6] + cell)) << level;
  }
  // Page 0 takes no levels: its items 5..9 keep their base labels.
  App().SPTSetFlagValue(100, 3);
  ToPage(0);
  EXPECT_EQ(ItemLabel(5), Cell(kFirstCell[5] + 1));
  EXPECT_EQ(ItemLabel(1), (SpriteRect{894, 54, 945, 88}));
}

TEST_F(StatusTest, ThePictureZoomsInAndTheRightButtonLeaves) {
  Open();
  const SpriteSlot* picture = nullptr;
  for (const SpriteSlot* s : SpritesInUse(0)) picture = s->texture == 14 ? s : picture;
  ASSERT_NE(picture, nullptr);
  // Page 0: (693, 0, 819, 514) settling with its top-left at (117, 86), from four times its size.
  EXPECT_EQ(picture->source, (SpriteRect{693, 0, 819, 514}));
  EXPECT_EQ(picture->x, 117 + 63);
  EXPECT_EQ(picture->y, 86 + 257);
  EXPECT_EQ(picture->pivot_x, 63);
  EXPECT_EQ(picture->pivot_y, 257);
  EXPECT_EQ(picture->width, 4 * 126);
  EXPECT_EQ(picture->width_end, 126);
  EXPECT_EQ(picture->height_end, 514);
  EXPECT_EQ(picture->motion_flags, kMotionWidth | kMotionHeight | kMotionAlpha);
  EXPECT_EQ(picture->motion_end - picture->motion_start, 30u);
  EXPECT_EQ(ContextName(), "STATUS");

  Press(INPUT_MOUSE1);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 3));
  EXPECT_TRUE(SpritesInUse(0).empty());
  EXPECT_EQ(ContextName(), "Message");
  EXPECT_EQ(h_.SubState(GAMESTAGE_STATUS), 0);
  for (int32_t slot : {8, 14}) EXPECT_TRUE(App().GetTexture(slot)->GetTiles().empty());
}

}  // namespace
}  // namespace peripheral_test
