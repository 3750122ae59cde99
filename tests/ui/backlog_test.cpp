// The message history: the cap, the read cursor and its ends.
#include "engine/ui/backlog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

BacklogEntry Entry(int n) {
  BacklogEntry e;
  e.name = CQVString(("name" + std::to_string(n)).c_str());
  e.line[0] = CQVString(("line" + std::to_string(n)).c_str());
  e.size_class[2] = 2;
  e.voice_character = n;
  e.voice_number = n * 10;
  return e;
}

// With a cap of 100, the 101st push drops entry 0, so index 0 is the newest (n = 100, voice_number
// 100 * 10 = 1000) and index 99 is entry 1.
TEST(Backlog, PushDropsTheOldestAtTheCapAndCopiesEveryField) {
  CBacklog log;
  for (int i = 0; i < 101; ++i) {
    BacklogEntry e = Entry(i);
    ASSERT_TRUE(log.Push(&e));
  }
  EXPECT_EQ(log.GetCount(), 100);
  // Each push sets the read cursor back to 0, the newest entry.
  EXPECT_EQ(log.GetCursorIndex(), 0);
  const BacklogEntry* newest = log.GetEntry(0);
  ASSERT_NE(newest, nullptr);
  EXPECT_STREQ(newest->name.GetString(), "name100");
  EXPECT_STREQ(newest->line[0].GetString(), "line100");
  EXPECT_EQ(newest->size_class[2], 2);
  EXPECT_EQ(newest->voice_number, 1000);
  EXPECT_EQ(log.GetEntry(99)->voice_character, 1);  // entry 0 was dropped
  // Push refuses a null entry and reports false.
  EXPECT_FALSE(log.Push(nullptr));
}

// An empty log has no entry 0, a cursor of -1 and nothing for GetNext to return.
TEST(Backlog, CursorWalksFromNewestToOldestAndStops) {
  CBacklog log;
  EXPECT_EQ(log.GetEntry(0), nullptr);
  EXPECT_EQ(log.GetCursorIndex(), -1);
  EXPECT_EQ(log.GetNext(), nullptr);
  for (int i = 0; i < 5; ++i) {
    BacklogEntry e = Entry(i);
    log.Push(&e);
  }
  // An index past the count returns null and leaves the cursor at -1, so GetNext still has nothing
  // to walk from.
  EXPECT_EQ(log.GetEntry(5), nullptr);
  EXPECT_EQ(log.GetCursorIndex(), -1);
  EXPECT_EQ(log.GetNext(), nullptr);
  // GetEntry(1) sets the cursor to 1; each GetNext then steps one entry older (indexes 2, 3, 4),
  // and the step past the oldest returns null and resets the cursor to -1.
  ASSERT_NE(log.GetEntry(1), nullptr);
  EXPECT_EQ(log.GetNext()->voice_character, 2);
  EXPECT_EQ(log.GetNext()->voice_character, 1);
  EXPECT_EQ(log.GetNext()->voice_character, 0);
  EXPECT_EQ(log.GetCursorIndex(), 4);
  EXPECT_EQ(log.GetNext(), nullptr);
  EXPECT_EQ(log.GetCursorIndex(), -1);
  EXPECT_EQ(log.GetNext(), nullptr);
}

TEST(Backlog, SetMaxKeepsTheNewest) {
  CBacklog log;
  for (int i = 0; i < 50; ++i) {
    BacklogEntry e = Entry(i);
    log.Push(&e);
  }
  // Cutting 50 entries to 10 keeps entries 40..49, with 40 the oldest at index 9.
  log.SetMax(10);
  EXPECT_EQ(log.GetCount(), 10);
  EXPECT_EQ(log.GetCursorIndex(), 0);
  EXPECT_EQ(log.GetEntry(9)->voice_character, 40);
  BacklogEntry e = Entry(50);
  log.Push(&e);
  EXPECT_EQ(log.GetCount(), 10);
  log.Clear();
  EXPECT_EQ(log.GetCount(), 0);
  EXPECT_EQ(log.GetCursorIndex(), -1);
  // With the cap at 0, a push stores nothing and the count stays 0.
  log.SetMax(0);
  log.Push(&e);
  EXPECT_EQ(log.GetCount(), 0);
}

}  // namespace
