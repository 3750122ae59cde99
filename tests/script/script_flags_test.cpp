// Script flags, the register, operands and the marks kept in the persistent cells.
#include "engine/script/script_flags.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/system/codepage.h"

namespace {

class ScriptFlagsTest : public ::testing::Test {
 protected:
  std::unique_ptr<PersistentCells> cells_ = std::make_unique<PersistentCells>();
  std::vector<std::string> boxes_;
  // cells_ is declared before flags_ so that it already exists when flags_ is built from
  // cells_.get(). Error boxes arrive as CP932 text and are kept in boxes_ as UTF-8, so they can be
  // compared with the literals below.
  ScriptFlags flags_{cells_.get(), [this](const char* t) { boxes_.push_back(plat::Cp932ToUtf8Lenient(t)); }};
};

TEST_F(ScriptFlagsTest, GameWideFlagsLiveInTheMaskedCells) {
  for (int flag = 0; flag < 20; ++flag) {
    flags_.SetFlagValue(flag, 1000 + flag);
    // Flags 0..19 are backed by the cell at kFlagBase + flag, so a write reaches the cell.
    EXPECT_EQ(cells_->Get(PersistentCells::kFlagBase + flag), 1000 + flag) << flag;
    // Reads come from the cell.
    cells_->Set(PersistentCells::kFlagBase + flag, -flag);
    EXPECT_EQ(flags_.GetFlagValue(flag), -flag) << flag;
    // Values() still holds the written 1000 + flag after the cell changed, so reading a flag does
    // not refresh the local table.
    EXPECT_EQ(flags_.Values()[flag], 1000 + flag) << flag;
  }
  // Flag 20 lies past the cell-backed range but still round-trips. The next loop shows that no
  // write landed in the cells below kFlagBase.
  flags_.SetFlagValue(20, 5);
  EXPECT_EQ(flags_.GetFlagValue(20), 5);
  for (int i = 0; i < PersistentCells::kFlagBase; ++i) ASSERT_EQ(cells_->Get(i), 0) << i;
  // 999 is the highest index accepted; 1000 is reported in the next test.
  flags_.SetFlagValue(999, 7);
  EXPECT_EQ(flags_.GetFlagValue(999), 7);
  EXPECT_TRUE(boxes_.empty());
  // A new game keeps 0..19 from the cells and clears the rest.
  flags_.StartNewGame();
  // Flag 3 becomes the cell's -3, not the 1003 written earlier.
  EXPECT_EQ(flags_.Values()[3], -3);
  EXPECT_EQ(flags_.GetFlagValue(999), 0);
}

TEST_F(ScriptFlagsTest, OutOfRangeFlagsAreReported) {
  EXPECT_EQ(flags_.GetFlagValue(1000), -1);
  EXPECT_EQ(flags_.GetFlagValue(-1), -1);
  flags_.SetFlagValue(1000, 4);
  flags_.SetFlagValue(INT32_MIN, 4);
  // Each of the four out-of-range calls adds one box. Boxes 1 and 3 belong to -1 and INT32_MIN.
  ASSERT_EQ(boxes_.size(), 4u);
  EXPECT_EQ(boxes_[0], "SPTGetFlagValue: フラグの範囲が正しくありません\n\tiFlag = 1000");
  EXPECT_EQ(boxes_[2], "SPTSetFlagValue: フラグの範囲が正しくありません\n\tiFlag = 1000\n\tiValue = 4");
}

TEST_F(ScriptFlagsTest, Operands) {
  flags_.SetResultRegister(77);
  flags_.SetFlagValue(500, 9);
  struct Case {
    int kind, value;
    bool ok;
    int out;
    const char* box;
  };
  // Kind 0 reads a flag, and -1 there means the result register (77). Kind 1 passes the value
  // through. Flag 1000 and kind 2 fail with their own boxes and set out to 0. -2 succeeds because
  // GetFlagValue reports the error and yields -1.
  const Case cases[] = {
      {0, -1, true, 77, nullptr},
      {0, 500, true, 9, nullptr},
      {1, -123, true, -123, nullptr},
      {0, 1000, false, 0, "フラグ範囲指定エラー(1000)"},
      {0, -2, true, -1, "SPTGetFlagValue: フラグの範囲が正しくありません\n\tiFlag = -2"},
      {2, 5, false, 0, "フラグ種類エラー(2)"},
  };
  for (const Case& c : cases) {
    boxes_.clear();
    // 12345 shows that out is written even when the call fails.
    int32_t out = 12345;
    EXPECT_EQ(flags_.GetOperand(c.kind, c.value, &out), c.ok) << c.kind << "," << c.value;
    EXPECT_EQ(out, c.out) << c.kind << "," << c.value;
    if (c.box == nullptr) {
      EXPECT_TRUE(boxes_.empty());
    } else {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0], c.box);
    }
  }
}

TEST_F(ScriptFlagsTest, TransitionTimeFromFlag44) {
  // With the flag at 0 the time is 30. The test expects 10 to give 1 and the flag to read 0
  // afterwards, 1000 to give 60, and INT32_MAX to give value * 60 / 1000 computed in 64 bits,
  // where the product would overflow int32.
  EXPECT_EQ(flags_.GetTransitionTime(), 30);
  flags_.SetFlagValue(FLAG_CHARACTER_TIME, 10);
  EXPECT_EQ(flags_.GetTransitionTime(), 1);
  EXPECT_EQ(flags_.GetFlagValue(FLAG_CHARACTER_TIME), 0);
  flags_.SetFlagValue(FLAG_CHARACTER_TIME, 1000);
  EXPECT_EQ(flags_.GetTransitionTime(), 60);
  flags_.SetFlagValue(FLAG_CHARACTER_TIME, INT32_MAX);
  EXPECT_EQ(flags_.GetTransitionTime(), static_cast<int32_t>(int64_t{INT32_MAX} * 60 / 1000));
}

TEST_F(ScriptFlagsTest, MarksAndAutoChoices) {
  // Marks 0..8 alone leave the register at 0; the tenth mark makes CheckAllEndings set the
  // register and FLAG_ALL_ENDINGS to 1.
  for (int i = 0; i < 9; ++i) flags_.SetEndingMark(i, 1);
  flags_.CheckAllEndings();
  EXPECT_EQ(flags_.GetResultRegister(), 0);
  flags_.SetEndingMark(9, 1);
  flags_.CheckAllEndings();
  EXPECT_EQ(flags_.GetResultRegister(), 1);
  EXPECT_EQ(flags_.GetFlagValue(FLAG_ALL_ENDINGS), 1);
  EXPECT_EQ(cells_->Get(PersistentCells::kEndingBase + 9), 1);
  // Indices outside the tables write nothing.
  flags_.SetEndingMark(200, 1);
  flags_.SetEndingMark(-1, 1);
  // The read-mark table ends at 4999, so 5000 writes nothing.
  flags_.SetReadMark(5000, 3);
  EXPECT_EQ(cells_->Get(PersistentCells::kReadMarkBase + 5000), 0);
  flags_.SetReadMark(4999, 3);
  EXPECT_EQ(flags_.GetReadMark(4999), 3);

  flags_.ClearAutoChoices();
  flags_.SetAutoChoice(1, 2);
  flags_.SetAutoChoice(8, 4);
  // Choices come out by index from 0: index 0 was unset (-1) and index 1 gives 2. The loop
  // consumes 2..7, and the ninth call is still expected to give -1 although index 8 was set.
  EXPECT_EQ(flags_.NextAutoChoice(), -1);
  EXPECT_EQ(flags_.NextAutoChoice(), 2);
  for (int i = 2; i < 8; ++i) flags_.NextAutoChoice();
  EXPECT_EQ(flags_.NextAutoChoice(), -1);
}

}  // namespace
