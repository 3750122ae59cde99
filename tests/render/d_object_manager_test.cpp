/*
 * Checks CDObjectManager as a list of records. Records are read back through GetFirst and GetNext
 * in the order they were added, each is stored as its own copy when added, and Clear resets both
 * the contents and the read position.
 */
#include "engine/render/d_object_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills the twelve values with first through first + 11, so Record(100, ...) ends with values[11]
// = 111, the number the loop below checks.
DObjectRecord Record(int32_t first, const char* text) {
  DObjectRecord r;
  for (int32_t i = 0; i < 12; ++i) r.values[i] = first + i;
  r.text = text;
  return r;
}

// Records come back in the order they were added, each copied whole with its own text; the read
// position runs to the end and GetFirst starts it again.
TEST(DObjectManager, ReadsTheRecordsBackInOrderAndStartsAgainFromTheFirst) {
  CDObjectManager list;
  DObjectRecord out = Record(-5, "untouched");
  // On an empty list both reads fail and leave out as it was, which the -5 below proves.
  EXPECT_FALSE(list.GetFirst(&out));
  EXPECT_FALSE(list.GetNext(&out));
  EXPECT_EQ(out.values[0], -5);

  DObjectRecord added = Record(100, "first");
  list.Add(added);
  // Changing the caller's record after Add must not reach the stored one, so the first text still
  // reads "first".
  added.text = "changed after adding";
  list.Add(Record(200, "second"));
  list.Add(Record(300, "third"));

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    std::vector<std::string> texts;
    ASSERT_TRUE(list.GetFirst(&out));
    EXPECT_EQ(out.values[0], 100);
    EXPECT_EQ(out.values[11], 111);
    texts.push_back(out.text.GetString());
    while (list.GetNext(&out)) texts.push_back(out.text.GetString());
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(out.values[0], 300);
    EXPECT_FALSE(list.GetNext(&out));
  }
  // Past the last record a null output pointer also just yields false.
  EXPECT_FALSE(list.GetNext(nullptr));

  list.Clear();
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_FALSE(list.GetFirst(&out));
  list.Add(Record(7, "again"));
  // After Clear and a new Add, GetNext alone returns the new first record, with no GetFirst
  // needed.
  ASSERT_TRUE(list.GetNext(&out)) << "the read position starts over with the new list";
  EXPECT_STREQ(out.text.GetString(), "again");
}

}  // namespace
